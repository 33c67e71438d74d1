// The dataset: its fields and rows, the cursor, editing states, new rows, the read-only switch, locate and its data source.

#include "CaseName.h"
#include "DataSetTest.h"

#include <functional>

using namespace datasettest;

namespace {

// The suppliers are added as 3, 1, 2 but read back as Prvi, Drugi, Tretji, so setTable gives the
// rows in ascending SIFRA. Opening emits reset, current and state in that order, then stands on
// row 0 in Browse state.
TEST_F(DataSetTest, ATableGivesItsFieldsInKeyOrder) {
    addSupplier(3, QStringLiteral("Tretji"));
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    ds.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
    ds.open();
    EXPECT_EQ(events, (QStringList{"reset", "current", "state"}));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ASSERT_EQ(ds.fieldCount(), kSupplierFields.size());
    EXPECT_EQ(ds.fieldDef(1).name, QStringLiteral("HOST"));
    EXPECT_EQ(ds.fieldDef(1).type, FieldType::String);
    EXPECT_EQ(ds.fieldDef(1).size, 100);
    EXPECT_EQ(ds.fieldDef(2).type, FieldType::Integer);
    EXPECT_EQ(ds.fieldDef(5).type, FieldType::Float);
    // fieldIndex answers -1 for a name the dataset does not hold. fieldByName throws DbError for
    // such a name instead, as the next test shows.
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("CAS_ZADNJE_OSVEZITVE")), -1);
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 0);
    QStringList names;
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.moveTo(r);
        names << ds.fieldByName(QStringLiteral("NAZIV")).asString();
    }
    EXPECT_EQ(names, (QStringList{"Prvi", "Drugi", "Tretji"}));
}

// With no rows, a known field still answers: it reads NULL, and as an integer it reads 0. An
// unknown name throws. edit and deleteRecord need a current row, so both throw here.
TEST_F(DataSetTest, AnEmptyTableHasNoCurrentRowAndItsFieldsReadNull) {
    openSuppliers();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_FALSE(ds.hasCurrentRow());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("HOST")).isNull());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).asInteger(), 0);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NI_TAKEGA")), DbError);
    EXPECT_THROW(ds.edit(), DbError);
    EXPECT_THROW(ds.deleteRecord(), DbError);
}

TEST_F(DataSetTest, CancelGivesBackTheStoredRow) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("spremenjen"));
    // The events are cleared so that only the signals of cancel are compared: a row change for row
    // 0 first, then the state change.
    events.clear();
    ds.cancel();
    EXPECT_EQ(events, (QStringList{"row0", "state"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Prvi"));
    // The table never saw the edit, so cancel only restores the buffered row. The stored NAZIV of
    // supplier 1 stays Prvi.
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi")}));
}

// open leaves the cursor on row 0, and append adds the new row after the last one. cancel drops
// that row and goes back to row 0, not to the row just above the new one. Key 3 never reaches the
// table.
TEST_F(DataSetTest, CancellingANewRowRemovesItAndReturnsToTheRowBefore) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.append();
    ds.setFieldValue(QStringLiteral("SIFRA"), 3);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_TRUE(stored(3, {"SIFRA"}).isEmpty());
}

// The new row carries SIFRA 1, the same key as the stored supplier. Deleting it only discards the
// unposted row, so the stored supplier 1 survives and the count stays 1.
TEST_F(DataSetTest, DeleteOfANewRowOnlyCancelsIt) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.append();
    ds.setFieldValue(QStringLiteral("SIFRA"), 1);
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi")}));
}

// next posts the pending edit on its own, with no explicit post. A new row with no field set is
// dropped by first, so the count stays 2 and the cursor lands on row 0.
TEST_F(DataSetTest, LeavingAChangedRowPostsItAndAnUnchangedNewRowIsDropped) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Novi prvi"));
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Novi prvi")}));
    ds.append();
    ds.first();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.recNo(), 0);
}

// setFieldValue throws in Browse state. In Edit state, PORT refuses non-numeric text and a value
// as large as 1 << 40. An empty string stores NULL, and the text "12.5" converts to the float
// 12.5.
TEST_F(DataSetTest, FieldsChangeOnlyWhileEditingAndOnlyToValuesOfTheirType) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("x")), DbError);
    ds.edit();
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("PORT"), QStringLiteral("abc")), DbError);
    EXPECT_THROW(ds.setFieldValue(QStringLiteral("PORT"), qint64(1) << 40), DbError);
    ds.setFieldValue(QStringLiteral("PORT"), QStringLiteral(""));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("PORT")).isNull());
    ds.setFieldValue(QStringLiteral("PARTNER_RABAT"), QStringLiteral("12.5"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PARTNER_RABAT")).asFloat(), 12.5);
}

// Where a new row stands, by the way it was asked for; supplier 2 is current before.
struct PlaceCase {
    // This is the case name that PrintTo and CaseName show.
    const char* name;
    // Makes the new-row call under test on the given dataset.
    std::function<void(DataSet&)> place;
    // The index the new row is expected to take among three rows, counted after it is placed.
    int row;
};

// gtest prints this name instead of the struct's bytes when a case fails.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class NewRowPlace : public DataSetTest, public ::testing::WithParamInterface<PlaceCase> {};

// From the last of two rows (index 1), append puts the new row at 2, insert puts it at 1 in front
// of the current row, and insertAt(0) puts it at 0. After postNew the row keeps its index. In the
// second half the cursor starts at index 2: insert at 2 pushes the old row to 3, and cancel
// removes the new row and returns to 2.
TEST_P(NewRowPlace, IsWhereTheCallerPutsIt) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.last();
    events.clear();
    GetParam().place(ds);
    const int row = GetParam().row;
    EXPECT_EQ(ds.recNo(), row);
    // Each way of placing emits the same four signals, and only the inserted index differs.
    EXPECT_EQ(events, (QStringList{"new", QStringLiteral("inserted%1").arg(row), "current", "state"}));
    postNew(ds, 9);
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.value(row, 0), 9);
    EXPECT_EQ(ds.recNo(), row);
    EXPECT_EQ(stored(9, {"SIFRA"}), (QVariantList{9}));
    // A new row given up returns to the row that was current, wherever it stood.
    ds.last();
    GetParam().place(ds);
    ds.cancel();
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 3);
}

// CaseName() is passed as the name generator, so each instantiation is named after its PlaceCase.
INSTANTIATE_TEST_SUITE_P(Ways, NewRowPlace,
                         ::testing::Values(PlaceCase{"Append", [](DataSet& ds) { ds.append(); }, 2},
                                           PlaceCase{"InsertAtTheCurrentRow", [](DataSet& ds) { ds.insert(); }, 1},
                                           PlaceCase{"InsertAtTheTop", [](DataSet& ds) { ds.insertAt(0); }, 0}),
                         CaseName());

// The newRecord handler fills the row and posts it from inside insertAt. insertAt still finishes
// with the same four signals, ends in Browse state on row 0, and the row is stored under key 7.
TEST_F(DataSetTest, ANewRecordHandlerThatPostsTheRowLeavesBrowseState) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    QObject::connect(&ds, &DataSet::newRecord, [this] {
        ds.setFieldValue(QStringLiteral("SIFRA"), 7);
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Nov"));
        ds.post();
    });
    ds.insertAt(0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(events, (QStringList{"new", "inserted0", "current", "state"}));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Nov"));
    EXPECT_EQ(stored(7, {"NAZIV"}), (QVariantList{QStringLiteral("Nov")}));
    // Stored: moving away keeps it.
    ds.last();
    EXPECT_EQ(ds.recordCount(), 2);
}

// insertAt(0) pushes Drugi from index 1 down to 2, so moveTo(2) names Drugi as counted with the
// new row present. The unchanged new row is dropped on the way, and the cursor still ends on
// Drugi, which now stands at index 1.
TEST_F(DataSetTest, LeavingAnUnchangedNewRowOnTopLandsOnTheRowAskedFor) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.insertAt(0);
    ds.moveTo(2); // "Drugi", below the new row
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi"));
}

// Binding the source emits one stateChanged. edit adds another state, and setFieldValue adds
// rowChanged(0). Once unbound with nullptr, cancel reaches the source's listeners no more.
TEST_F(DataSetTest, ADataSourcePassesOnTheSignalsOfTheDataSetItIsBoundTo) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    data::DataSource source;
    QStringList heard;
    QObject::connect(&source, &data::DataSource::stateChanged, [&] { heard << QStringLiteral("state"); });
    QObject::connect(&source, &data::DataSource::rowChanged, [&](int r) { heard << QStringLiteral("row%1").arg(r); });
    source.setDataSet(&ds);
    EXPECT_EQ(heard, (QStringList{"state"}));
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("x"));
    EXPECT_EQ(heard, (QStringList{"state", "state", "row0"}));
    source.setDataSet(nullptr);
    heard.clear();
    ds.cancel();
    EXPECT_TRUE(heard.isEmpty());
}

// The Orders fixture holds six rows. edit, append, insertAt and deleteRecord each throw DbError
// with the read-only message, and none of them changes the count or the state.
TEST_F(Orders, AReadOnlyListRefusesChangesWithItsOwnMessage) {
    orders.open();
    orders.setReadOnly(true);
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { orders.edit(); }, [&] { orders.append(); }, [&] { orders.insertAt(0); }, [&] { orders.deleteRecord(); }}) {
        try {
            change();
            ADD_FAILURE() << "a read-only list changed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Podatkov ni mogoče spreminjati: seznam je samo za branje."));
        }
    }
    EXPECT_EQ(orders.recordCount(), 6);
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    // Switched off for one change and back on, as the status actions do.
    orders.setReadOnly(false);
    orders.edit();
    orders.setFieldValue(QStringLiteral("STATUS"), 1);
    // Read-only is set again before post, and post still stores the change. The switch guards
    // starting a change, not finishing one already begun.
    orders.setReadOnly(true);
    orders.post();
    EXPECT_EQ(orders.fieldByName(QStringLiteral("STATUS")).asInteger(), 1);
}

// No status is above 100, so the filtered list opens empty. edit and deleteRecord throw a message
// of their own, different from the read-only one.
TEST_F(Orders, AnEmptyListRefusesEditAndDeleteWithItsOwnMessage) {
    orders.setFilter(QStringLiteral("STATUS > 100"));
    orders.setFiltered(true);
    orders.open();
    ASSERT_TRUE(orders.isEmpty());
    for (const auto& change : std::initializer_list<std::function<void()>>{[&] { orders.edit(); }, [&] { orders.deleteRecord(); }}) {
        try {
            change();
            ADD_FAILURE() << "an empty list changed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Seznam je prazen."));
        }
    }
}

TEST_F(DataSetTest, LocateFindsAnExactKeyOrStandsOnTheFirstRow) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    addSupplier(3, QStringLiteral("Tretji"));
    // Only supplier 2 has a NULL PORT, so a search for a NULL PORT can match one row alone.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PORT = NULL WHERE SIFRA = 2"));
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PORT = 22 WHERE SIFRA <> 2"));
    openSuppliers();
    int scrolls = 0;
    // Counts afterScroll; the first locate that moves the cursor emits it exactly once.
    QObject::connect(&ds, &DataSet::afterScroll, [&] { ++scrolls; });
    EXPECT_TRUE(ds.locate(QStringLiteral("SIFRA"), 3));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(scrolls, 1);
    // The field name matches without regard to case, and the text "2" converts to the key's type,
    // so supplier 2 is found at row 1.
    EXPECT_TRUE(ds.locate(QStringLiteral("sifra"), QStringLiteral("2")));
    EXPECT_EQ(ds.recNo(), 1);
    // A key that is absent returns false and leaves the cursor on row 0, not where it stood. The
    // same holds from the last row for a value that cannot convert to a number.
    EXPECT_FALSE(ds.locate(QStringLiteral("SIFRA"), 4));
    EXPECT_EQ(ds.recNo(), 0);
    ds.last();
    EXPECT_FALSE(ds.locate(QStringLiteral("SIFRA"), QStringLiteral("ni število")));
    EXPECT_EQ(ds.recNo(), 0);
    // An invalid QVariant matches the NULL PORT of supplier 2, at row 1.
    EXPECT_TRUE(ds.locate(QStringLiteral("PORT"), QVariant()));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_THROW(ds.locate(QStringLiteral("NI_TAKEGA"), 1), DbError);
}

// fieldChanged reports the field's own upper-case name, NAZIV, even when the value is written as
// "naziv". It fires once for each write, in the order of the writes.
TEST_F(DataSetTest, AWrittenValueIsAFieldChange) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    QStringList changed;
    QObject::connect(&ds, &DataSet::fieldChanged, [&](const QString& f) { changed << f; });
    ds.edit();
    ds.setFieldValue(QStringLiteral("naziv"), QStringLiteral("x"));
    ds.setFieldValue(QStringLiteral("PORT"), 1);
    EXPECT_EQ(changed, (QStringList{"NAZIV", "PORT"}));
}

} // namespace
