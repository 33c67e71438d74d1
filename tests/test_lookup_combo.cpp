/*
 * Tests a LookupComboBox that is bound to SIFRA_DOBAVITELJ of the orders data set and takes its
 * entries from the SIFRA and NAZIV fields of the suppliers data set. The fixture builds a fresh
 * temporary database for each test and fills it with four suppliers and two orders. It then opens
 * both data sets, and ShownPicker puts the picker on screen so that popups, clicks and keys reach
 * it. The tests cover the order of the entries, and how the shown text follows the bound row and
 * edits to the list. They check that a user's choice is written only after pending events run, and
 * they cover empty, edited, read-only and memory-table bound data sets.
 */
#include "SupplierRow.h"
#include "TestDb.h"

#include "platform/data/MemTable.h"
#include "platform/ui/LookupComboBox.h"
#include "qt_test_support.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

using data::DataSet;
using data::DataSetState;

namespace {

using testsupport::PrintTo;

// Suppliers 1 "Prvi", 2 "Drugi", 3 "Tretji" and 10 "Deseti", listed by name; orders of suppliers
// 2 and 3 with the picker bound to the order's supplier code.
class LookupCombo : public ::testing::Test {
protected:
    // Members are built in declaration order, so the database exists before conn reads its params,
    // and conn exists before the data sets that use it.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet suppliers{conn};
    data::DataSource suppliersSource{&suppliers};
    DataSet orders{conn};
    data::DataSource ordersSource{&orders};

    // The tests assume that the opened orders data set stands on order 1, whose supplier is 2, so
    // that a fresh picker shows "Drugi".
    void SetUp() override {
        // Code 10 makes name order differ from code order: by name the list reads Deseti, Drugi,
        // Prvi, Tretji, while by code it reads 1, 2, 3, 10.
        for (const auto& [sifra, naziv] : {std::pair{1, "Prvi"}, {2, "Drugi"}, {3, "Tretji"}, {10, "Deseti"}})
            testdb::SupplierRow{.sifra = sifra, .naziv = QString::fromUtf8(naziv)}.insert(conn);
        for (const char* sql : {"INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ) VALUES (1, 2)",
                                "INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ) VALUES (2, 3)"})
            exec(sql);
        // Listed by name, so the list's order is not the code order.
        suppliers.setQuery(QStringLiteral("SELECT SIFRA, NAZIV FROM DOBAVITELJ ORDER BY NAZIV"),
                           QStringLiteral("DOBAVITELJ"), {QStringLiteral("SIFRA")});
        suppliers.open();
        orders.setTable(QStringLiteral("ZJ_NAR_KUPCI"), {QStringLiteral("ID_ZJ_NAR_KUPCI"), QStringLiteral("SIFRA_DOBAVITELJ")});
        orders.open();
    }
    // Runs a statement straight on the connection, past the data sets; tests reopen a data set
    // afterwards so that it reads the change.
    void exec(const char* sql) {
        data::Query q(conn, QString::fromUtf8(sql));
        q.execSQL();
    }
    // Reads the stored column from the table itself, so it shows what was posted rather than what
    // is in the data set's buffer; an order that does not exist gives an invalid QVariant.
    QVariant storedSupplier(int order) {
        data::Query q(conn, QStringLiteral("SELECT SIFRA_DOBAVITELJ FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = %1").arg(order));
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
    QStringList entries(const QComboBox& c) {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
    // Finds the suppliers row of a code in the name-ordered list, for example code 2 ("Drugi") is
    // row 1; it returns -1 when no row has the code.
    int supplierRow(int sifra) {
        for (int row = 0; row < suppliers.recordCount(); ++row)
            if (suppliers.value(row, suppliers.fieldIndex(QStringLiteral("SIFRA"))).toInt() == sifra)
                return row;
        return -1;
    }
};

// A picker on screen, so that its list can be opened and clicked.
struct ShownPicker {
    // Keys come from SIFRA and shown text from NAZIV of the list. EXPECT is used rather than
    // ASSERT because gtest's fatal assertions need a void-returning function, which a constructor
    // is not.
    ShownPicker(data::DataSource* bound, data::DataSource* list)
        : picker(bound, QStringLiteral("SIFRA_DOBAVITELJ"), list, QStringLiteral("SIFRA"), QStringLiteral("NAZIV")) {
        picker.resize(220, 30);
        picker.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
    }
    ui::LookupComboBox picker;
};

// Entries appear as Prvi, Drugi, Tretji, Deseti (codes 1, 2, 3, 10), although the list data set is
// ordered by name.
TEST_F(LookupCombo, ListsTheEntriesInCodeOrderAndShowsTheBoundValue) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    EXPECT_EQ(entries(p), (QStringList{"Prvi", "Drugi", "Tretji", "Deseti"}));
    EXPECT_EQ(p.currentText(), QStringLiteral("Drugi"));
    EXPECT_EQ(p.keyValue(), 2);
    // The list's move to the shown supplier happens only once queued events run.
    QCoreApplication::processEvents();
    EXPECT_EQ(suppliers.recNo(), supplierRow(2)); // the list stands on the supplier shown
}

// Moving to order 2 shows supplier 3; code 99 then matches no entry, so after reopening on order 1
// the picker selects nothing and has no key; closing the bound set keeps it empty.
TEST_F(LookupCombo, FollowsTheBoundRowAndShowsNothingForACodeNoEntryHas) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    orders.next();
    EXPECT_EQ(p.currentText(), QStringLiteral("Tretji"));
    QCoreApplication::processEvents();
    EXPECT_EQ(suppliers.recNo(), supplierRow(3));

    exec("UPDATE ZJ_NAR_KUPCI SET SIFRA_DOBAVITELJ = 99 WHERE ID_ZJ_NAR_KUPCI = 1");
    orders.open();
    EXPECT_EQ(p.currentIndex(), -1);
    EXPECT_EQ(p.currentText(), QString());
    EXPECT_FALSE(p.keyValue().isValid());

    orders.close();
    EXPECT_EQ(p.currentIndex(), -1);
}

// A name posted through the list updates its entry in place; a supplier inserted behind the list
// appears only after the reopen, placed by code between 3 and 10.
TEST_F(LookupCombo, FollowsTheListsRows) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    suppliers.moveTo(supplierRow(2));
    suppliers.edit();
    suppliers.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Drugi d.o.o."));
    suppliers.post();
    EXPECT_EQ(entries(p), (QStringList{"Prvi", "Drugi d.o.o.", "Tretji", "Deseti"}));
    EXPECT_EQ(p.currentText(), QStringLiteral("Drugi d.o.o."));

    testdb::SupplierRow{.sifra = 5, .naziv = QStringLiteral("Peti")}.insert(conn);
    suppliers.open();
    EXPECT_EQ(entries(p), (QStringList{"Prvi", "Drugi d.o.o.", "Tretji", "Peti", "Deseti"}));
    EXPECT_EQ(p.currentText(), QStringLiteral("Drugi d.o.o."));
    QCoreApplication::processEvents();
    // After the reopen the name order is Deseti, Drugi d.o.o., Peti, Prvi, Tretji, so supplier 2
    // is still row 1.
    EXPECT_EQ(suppliers.recNo(), supplierRow(2)); // the reopened list is moved to the entry shown
}

// A way the user chooses the entry of supplier 10.
struct ChoiceCase {
    const char* name;
    std::function<void(ui::LookupComboBox&)> choose;
};

class Choosing : public LookupCombo, public ::testing::WithParamInterface<ChoiceCase> {};

// Each of the three ways ends on code 10: item 3 is the last entry in code order, End moves to the
// last entry, and "De" matches only "Deseti".
const ChoiceCase kChoices[] = {
    {"ClickInTheOpenList",
     [](ui::LookupComboBox& p) {
         p.showPopup();
         QAbstractItemView* view = p.view();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
         // Row 3 of the popup's model is the fourth entry, "Deseti".
         const QRect item = view->visualRect(view->model()->index(3, 0));
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
     }},
    {"KeyEnd", [](ui::LookupComboBox& p) { QTest::keyClick(&p, Qt::Key_End); }},
    {"TypedName", [](ui::LookupComboBox& p) { QTest::keyClicks(&p, QStringLiteral("De")); }},
};

// The choice is applied and posted only after queued events run, so right after the user action
// the field still holds 2 and nothing has been stored.
TEST_P(Choosing, WritesTheKeyOnceTheEventHasFinishedAndStoresIt) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    p.setFocus();
    GetParam().choose(p);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 2); // not yet
    QCoreApplication::processEvents();
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 10);
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    EXPECT_EQ(storedSupplier(1), 10);
    EXPECT_EQ(p.currentText(), QStringLiteral("Deseti"));
    // The list's position is checked only after a further round of event processing.
    QCoreApplication::processEvents();
    EXPECT_EQ(suppliers.recNo(), supplierRow(10));
}

INSTANTIATE_TEST_SUITE_P(Ways, Choosing, ::testing::ValuesIn(kChoices), testsupport::CaseName());

// With no order rows the picker starts with no entry selected; Home picks the first entry, code 1,
// which appends a row and posts it, leaving the data set in Browse.
TEST_F(LookupCombo, TheFirstChoiceAddsTheRowToAnEmptyDataSet) {
    exec("DELETE FROM ZJ_NAR_KUPCI");
    orders.open();
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    EXPECT_EQ(p.currentIndex(), -1);
    QTest::keyClick(&p, Qt::Key_Home);
    QCoreApplication::processEvents();
    ASSERT_EQ(orders.recordCount(), 1);
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 1);
    EXPECT_EQ(p.currentText(), QStringLiteral("Prvi"));
}

// When the bound row is already in Edit, a choice only sets the field; the table keeps 2 until the
// explicit post.
TEST_F(LookupCombo, AChoiceIntoARowBeingEditedStaysInTheEdit) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    orders.edit();
    QTest::keyClick(&shown.picker, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(orders.state(), DataSetState::Edit);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 10);
    EXPECT_EQ(storedSupplier(1), 2);
    orders.post();
    EXPECT_EQ(storedSupplier(1), 10);
}

// On a read-only bound set the refusal appears as a modal message only once events run, not inside
// the key press; afterwards the field, the shown text and the stored value are all back at
// supplier 2.
TEST_F(LookupCombo, ARefusedChoiceIsShownAndThePickerShowsTheFieldAgain) {
    ShownPicker shown(&ordersSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    orders.setReadOnly(true);
    ModalAnswerer answerer;
    QTest::keyClick(&p, Qt::Key_End);
    EXPECT_TRUE(answerer.texts.isEmpty()); // nothing inside the picker's own key handling
    QCoreApplication::processEvents();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(), QStringLiteral("Podatkov ni mogoče spreminjati: seznam je samo za branje."));
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 2);
    EXPECT_EQ(p.currentText(), QStringLiteral("Drugi"));
    EXPECT_EQ(storedSupplier(1), 2);
}

// Entries in code order put code 3 at item 2, so the click stores 3 in a new memory row, emits one
// fieldChanged, and limits the detail orders to order 2.
TEST_F(LookupCombo, PicksTheCodeOfAMemoryTableThatDrivesItsDetails) {
    // The current code: a memory table of one integer field, without a row at first, master of
    // the orders of that supplier.
    DataSet current(conn);
    data::DataSource currentSource(&current);
    current.setMemoryFields({{QStringLiteral("SIFRA_DOBAVITELJ"), data::FieldType::Integer}});
    current.open();
    orders.setMasterSource(&currentSource, {QStringLiteral("SIFRA_DOBAVITELJ")}, {QStringLiteral("SIFRA_DOBAVITELJ")});
    EXPECT_TRUE(orders.isEmpty());
    QStringList changes;
    // The lambda collects each changed field name, so that loading can be shown to add none.
    QObject::connect(&current, &DataSet::fieldChanged, [&](const QString& f) { changes << f; });

    ShownPicker shown(&currentSource, &suppliersSource);
    ui::LookupComboBox& p = shown.picker;
    EXPECT_EQ(p.currentIndex(), -1);
    p.showPopup();
    QAbstractItemView* view = p.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(current.recordCount(), 1);
    EXPECT_EQ(current.state(), DataSetState::Browse);
    EXPECT_EQ(current.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value(), 3);
    EXPECT_EQ(changes, QStringList{"SIFRA_DOBAVITELJ"});
    ASSERT_EQ(orders.recordCount(), 1);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).value(), 2);

    // Loaded from its storage, the table shows its code and selects the details, with no field change.
    data::MemTable saved;
    saved.addField(QStringLiteral("SIFRA_DOBAVITELJ"), data::FieldType::Integer);
    saved.appendRow({2});
    io::MemoryStream stream;
    saved.saveToStream(stream);
    // Rewinds the stream so that loading reads it from its start.
    stream.seek(0);
    current.loadFromStream(stream);
    // Loading code 2 makes the picker show "Drugi" and switches the details to order 1, yet
    // changes stays at its single entry from the click.
    EXPECT_EQ(p.currentText(), QStringLiteral("Drugi"));
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).value(), 1);
    EXPECT_EQ(changes.size(), 1);
}

} // namespace
