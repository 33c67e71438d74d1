// Master and detail: suppliers with their orders and their own record.

#include "CaseName.h"
#include "DataSetTest.h"

using namespace datasettest;

namespace {

// suppliers is the master, seen through dsSuppliers. orders fills its :SIFRA_DOBAVITELJ parameter
// from the master's current SIFRA. record selects the whole table and is limited to the master's
// current supplier.
class MasterDetail : public DataSetTest {
protected:
    DataSet suppliers{conn};
    data::DataSource dsSuppliers{&suppliers};
    DataSet orders{conn};
    DataSet record{conn};
    QStringList orderEvents;

    // Orders 11 and 12 belong to supplier 1, 21 to supplier 2, and supplier 3 has none. The
    // signals are connected before orders.open, so the first open and scroll are recorded too.
    void SetUp() override {
        DataSetTest::SetUp();
        addSupplier(1, QStringLiteral("Prvi"));
        addSupplier(2, QStringLiteral("Drugi"));
        addSupplier(3, QStringLiteral("Tretji"));
        for (const auto& [id, supplier] : {std::pair{11, 1}, {12, 1}, {21, 2}})
            exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (%1, %2, 0)")
                     .arg(id)
                     .arg(supplier));
        suppliers.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
        suppliers.open();
        // The parameter is named like the detail field.
        orders.setQuery(QStringLiteral("select * from ZJ_NAR_KUPCI\nWHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\n"
                                       "order by ID_ZJ_NAR_KUPCI desc"),
                        QStringLiteral("ZJ_NAR_KUPCI"), {"ID_ZJ_NAR_KUPCI", "SIFRA_DOBAVITELJ"});
        // The master field SIFRA pairs with the detail field SIFRA_DOBAVITELJ, which the parameter
        // is named after.
        orders.setMasterSource(&dsSuppliers, {"SIFRA"}, {"SIFRA_DOBAVITELJ"});
        record.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
        record.setMasterSource(&dsSuppliers, {"SIFRA"}, {"SIFRA"});
        QObject::connect(&orders, &DataSet::afterOpen, [this] { orderEvents << QStringLiteral("open"); });
        QObject::connect(&orders, &DataSet::afterScroll, [this] {
            orderEvents << QStringLiteral("scroll%1").arg(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger());
        });
        orders.open();
        record.open();
    }
    QList<int> orderKeys() const {
        QList<int> keys;
        for (int r = 0; r < orders.recordCount(); ++r)
            keys << orders.value(r, orders.fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"))).toInt();
        return keys;
    }
    QString recordName() const {
        // Shows "(n rows)" unless record holds exactly one row.
        return record.recordCount() == 1 ? record.fieldByName(QStringLiteral("NAZIV")).asString() : QStringLiteral("(%1 rows)").arg(record.recordCount());
    }
};

// Each master move reopens the detail and scrolls to its first row, which is key 12 under
// descending order. A detail with no rows emits open but no scroll.
TEST_F(MasterDetail, DetailsHoldTheRowsOfTheMastersCurrentRow) {
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    EXPECT_EQ(recordName(), QStringLiteral("Prvi"));
    EXPECT_EQ(orderEvents, (QStringList{"open", "scroll12"}));
    orderEvents.clear();
    suppliers.next();
    EXPECT_EQ(orderKeys(), (QList<int>{21}));
    EXPECT_EQ(recordName(), QStringLiteral("Drugi"));
    EXPECT_EQ(orderEvents, (QStringList{"open", "scroll21"}));
    orderEvents.clear();
    // A supplier without orders: opened, but no row became current.
    suppliers.next();
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_EQ(recordName(), QStringLiteral("Tretji"));
    EXPECT_EQ(orderEvents, (QStringList{"open"}));
}

// Writing SIFRA re-selects both details before any post, and cancel re-selects back. Changing
// NAZIV leaves the key unchanged, so no reopen happens.
TEST_F(MasterDetail, AValueWrittenIntoTheMasterFieldReselectsAtOnce) {
    suppliers.edit();
    suppliers.setFieldValue(QStringLiteral("SIFRA"), 2);
    EXPECT_EQ(orderKeys(), (QList<int>{21}));
    EXPECT_EQ(recordName(), QStringLiteral("Drugi"));
    suppliers.cancel();
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    // The same value again re-selects nothing.
    orderEvents.clear();
    suppliers.edit();
    suppliers.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Prvi*"));
    EXPECT_TRUE(orderEvents.isEmpty());
}

// With the master closed, the details stay active but empty, and reopening the master fills them
// again.
TEST_F(MasterDetail, WithoutAMasterRowTheDetailsHaveNoRows) {
    suppliers.close();
    EXPECT_TRUE(orders.isActive());
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_TRUE(record.isEmpty());
    suppliers.open();
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
}

// While frozen, the details stay on supplier 1. On leaving the scope they follow to Tretji, who
// has no orders.
TEST_F(MasterDetail, WhileTheMastersControlsAreDisabledTheDetailsFollowAfterwards) {
    {
        data::ControlsDisabled frozen(suppliers);
        suppliers.last();
        EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    }
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_EQ(recordName(), QStringLiteral("Tretji"));
}

// The new detail row takes SIFRA_DOBAVITELJ 2 from the master, and the handler posts it. The only
// signal is scroll30, with no reopen, and the table holds the row under supplier 2.
TEST_F(MasterDetail, ANewDetailRowTakesTheMastersValueAndAHandlerMayStoreIt) {
    suppliers.next();
    QObject::connect(&orders, &DataSet::newRecord, [this] {
        orders.setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), 30);
        orders.setFieldValue(QStringLiteral("STATUS"), 0);
        orders.post();
    });
    orderEvents.clear();
    orders.insertAt(0);
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    EXPECT_EQ(orderKeys(), (QList<int>{30, 21}));
    EXPECT_EQ(orders.recNo(), 0);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).asInteger(), 2);
    EXPECT_EQ(orderEvents, (QStringList{"scroll30"}));
    Query q(conn, QStringLiteral("SELECT SIFRA_DOBAVITELJ FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 30"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.value(0, 0), 2);
}

// Moving the master posts the edited detail row before the detail re-selects, so status 1 is
// stored for order 12.
TEST_F(MasterDetail, AnEditedDetailRowIsStoredBeforeTheDetailFollows) {
    orders.edit();
    orders.setFieldValue(QStringLiteral("STATUS"), 1);
    suppliers.next();
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    Query q(conn, QStringLiteral("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 12"));
    q.open();
    EXPECT_EQ(q.value(0, 0), 1);
}

// Without the parameter, the detail keeps only the rows whose SIFRA_DOBAVITELJ matches the master:
// 2 for supplier 1, then 1 for supplier 2. Unbinding the master shows all 3.
TEST_F(MasterDetail, AQueryWithoutTheParameterKeepsTheRowsOfTheMaster) {
    DataSet all(conn);
    all.setQuery(QStringLiteral("SELECT * FROM ZJ_NAR_KUPCI ORDER BY ID_ZJ_NAR_KUPCI"));
    all.setMasterSource(&dsSuppliers, {"SIFRA"}, {"SIFRA_DOBAVITELJ"});
    all.open();
    EXPECT_EQ(all.recordCount(), 2);
    suppliers.next();
    EXPECT_EQ(all.recordCount(), 1);
    all.setMasterSource(nullptr, {}, {});
    EXPECT_EQ(all.recordCount(), 3);
}

} // namespace
