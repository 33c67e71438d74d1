#include "CaseName.h"
#include "SupplierRow.h"
#include "TestDb.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <functional>

#include <gtest/gtest.h>

using data::DataSet;
using data::DataSetState;
using data::DbError;
using data::FieldType;
using data::Query;

namespace {

const QStringList kSupplierFields{"SIFRA", "HOST", "PORT", "NAZIV", "ZALOGA_NASTAVITEV", "PARTNER_RABAT"};

class DataSetTest : public ::testing::Test {
protected:
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet ds{conn};
    QStringList events;

    void SetUp() override {
        QObject::connect(&ds, &DataSet::stateChanged, [this] { events << QStringLiteral("state"); });
        QObject::connect(&ds, &DataSet::newRecord, [this] { events << QStringLiteral("new"); });
        QObject::connect(&ds, &DataSet::rowsReset, [this] { events << QStringLiteral("reset"); });
        QObject::connect(&ds, &DataSet::currentChanged, [this] { events << QStringLiteral("current"); });
        QObject::connect(&ds, &DataSet::rowChanged, [this](int r) { events << QStringLiteral("row%1").arg(r); });
        QObject::connect(&ds, &DataSet::rowInserted, [this](int r) { events << QStringLiteral("inserted%1").arg(r); });
        QObject::connect(&ds, &DataSet::rowRemoved, [this](int r) { events << QStringLiteral("removed%1").arg(r); });
    }

    void exec(const QString& sql) {
        Query q(conn, sql);
        q.execSQL();
    }
    void addSupplier(int sifra, const QString& naziv) {
        testdb::SupplierRow{.sifra = sifra,
                            .host = QStringLiteral("h%1").arg(sifra),
                            .naziv = naziv,
                            .casZadnjeOsvezitve = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))}
            .insert(conn);
    }
    // The stored row of a supplier, column by column; empty when there is none.
    QVariantList stored(int sifra, const QStringList& columns) {
        Query q(conn, QStringLiteral("SELECT %1 FROM DOBAVITELJ WHERE SIFRA = %2").arg(columns.join(','), QString::number(sifra)));
        q.open();
        QVariantList out;
        if (!q.isEmpty())
            for (int c = 0; c < columns.size(); ++c)
                out << q.value(0, c);
        return out;
    }
    void openSuppliers() {
        ds.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
        ds.open();
        events.clear();
    }
};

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

TEST_F(DataSetTest, AppendFillsTheNewRowThenPostInsertsEveryField) {
    openSuppliers();
    QObject::connect(&ds, &DataSet::newRecord, [this] {
        EXPECT_EQ(ds.state(), DataSetState::Insert);
        ds.setFieldValue(QStringLiteral("SIFRA"), 42);
    });
    ds.append();
    EXPECT_EQ(events, (QStringList{"new", "inserted0", "current", "state"}));
    EXPECT_FALSE(ds.isModified());
    EXPECT_EQ(ds.recordCount(), 1);
    ds.setFieldValue(QStringLiteral("HOST"), QStringLiteral("strežnik.si"));
    ds.setFieldValue(QStringLiteral("PORT"), QStringLiteral(" 211 "));
    EXPECT_TRUE(ds.isModified());
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // Every field is written, so a column left empty is NULL, not its default.
    EXPECT_EQ(stored(42, {"HOST", "PORT", "NAZIV", "ZALOGA_NASTAVITEV"}),
              (QVariantList{QStringLiteral("strežnik.si"), 211, QVariant(), QVariant()}));
}

TEST_F(DataSetTest, PostUpdatesEveryFieldOfTheRowFoundByItsOldKey) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    // Changed behind the dataset's back: the post writes the dataset's value over it.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET NAZIV = 'drugje' WHERE SIFRA = 1"));
    ds.edit();
    ds.setFieldValue(QStringLiteral("SIFRA"), 5);
    ds.setFieldValue(QStringLiteral("PORT"), 8080);
    ds.post();
    EXPECT_TRUE(stored(1, {"SIFRA"}).isEmpty());
    // Columns the dataset does not hold are left as they were.
    EXPECT_EQ(stored(5, {"NAZIV", "PORT", "CAS_ZADNJE_OSVEZITVE"}),
              (QVariantList{QStringLiteral("Prvi"), 8080, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))}));
    // The new key locates the row from now on.
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Peti"));
    ds.post();
    EXPECT_EQ(stored(5, {"NAZIV"}), (QVariantList{QStringLiteral("Peti")}));
}

TEST_F(DataSetTest, NothingIsReadBackAfterAPost) {
    data::DataSet orders(conn);
    orders.setQuery(QStringLiteral("SELECT * FROM ZJ_NAR_KUPCI WHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ"),
                    QStringLiteral("ZJ_NAR_KUPCI"), {"ID_ZJ_NAR_KUPCI", "SIFRA_DOBAVITELJ"});
    orders.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 7);
    orders.open();
    orders.append();
    orders.setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), 0);
    orders.setFieldValue(QStringLiteral("SIFRA_DOBAVITELJ"), 7);
    orders.setFieldValue(QStringLiteral("BESEDILO"), QStringLiteral("Opomba čšž"));
    orders.post();
    // The trigger gave the stored row a key of its own; the dataset still shows what it wrote.
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger(), 0);
    orders.open();
    ASSERT_EQ(orders.recordCount(), 1);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger(), 1);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("BESEDILO")).asString(), QStringLiteral("Opomba čšž"));
}

TEST_F(DataSetTest, CancelGivesBackTheStoredRow) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("spremenjen"));
    events.clear();
    ds.cancel();
    EXPECT_EQ(events, (QStringList{"row0", "state"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Prvi"));
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi")}));
}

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

TEST_F(DataSetTest, DeleteRemovesTheRowFromTheDatabase) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.last();
    events.clear();
    ds.deleteRecord();
    EXPECT_EQ(events, (QStringList{"removed1", "current", "state"}));
    EXPECT_TRUE(stored(2, {"SIFRA"}).isEmpty());
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.recNo(), 0);
    ds.deleteRecord();
    EXPECT_FALSE(ds.hasCurrentRow());
    EXPECT_TRUE(stored(1, {"SIFRA"}).isEmpty());
}

TEST_F(DataSetTest, DeleteOfANewRowOnlyCancelsIt) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.append();
    ds.setFieldValue(QStringLiteral("SIFRA"), 1);
    ds.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi")}));
}

TEST_F(DataSetTest, AFailedPostKeepsTheRowInItsStateWithTheEnginesMessage) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.append();
    ds.setFieldValue(QStringLiteral("SIFRA"), 1);
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("dvojnik"));
    try {
        ds.post();
        FAIL() << "a duplicate key was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_DOBAVITELJ"))) << qPrintable(e.message());
    }
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("dvojnik"));
    ds.setFieldValue(QStringLiteral("SIFRA"), 2);
    ds.post();
    EXPECT_EQ(stored(2, {"NAZIV"}), (QVariantList{QStringLiteral("dvojnik")}));
}

TEST_F(DataSetTest, AWriteThatFindsNoRowIsReportedNotTakenForStored) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    exec(QStringLiteral("DELETE FROM DOBAVITELJ"));
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("izgubljen"));
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    EXPECT_THROW(ds.deleteRecord(), DbError);
    EXPECT_EQ(ds.recordCount(), 1);
}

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

TEST_F(DataSetTest, DisabledControlsHearOnceWhenEnabled) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    {
        data::ControlsDisabled frozen(ds);
        ds.edit();
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("x"));
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(events, (QStringList{"state", "row0"}));
    events.clear();
    {
        data::ControlsDisabled frozen(ds);
        ds.cancel();
        ds.edit();
    }
    // The state is the one it was at disabling: no state change.
    EXPECT_EQ(events, (QStringList{"row0"}));
}

// What a few steps with the controls disabled add up to, when they are enabled again.
struct HeldCase {
    const char* name;
    std::function<void(DataSet&)> steps;
    QStringList heard;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldBack : public DataSetTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldBack, ComeAsTheRowChangesTheyAddUpTo) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    {
        data::ControlsDisabled frozen(ds);
        GetParam().steps(ds);
        events.removeAll(QStringLiteral("new")); // a dataset event, not one for controls
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(events, GetParam().heard);
}

void postNew(DataSet& ds, int sifra) {
    ds.setFieldValue(QStringLiteral("SIFRA"), sifra);
    ds.post();
}

void rename(DataSet& ds, int row, const QString& naziv) {
    ds.moveTo(row);
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), naziv);
    ds.post();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HeldBack,
    ::testing::Values(
        HeldCase{"EditAndPost", [](DataSet& ds) { rename(ds, 0, QStringLiteral("x")); }, {"row0"}},
        HeldCase{"MoveOnly", [](DataSet& ds) { ds.last(); }, {"current"}},
        HeldCase{"AppendAndPost",
                 [](DataSet& ds) {
                     ds.append();
                     postNew(ds, 9);
                 },
                 {"inserted2", "row2", "current"}},
        HeldCase{"ChangeThenInsertAboveIt",
                 [](DataSet& ds) {
                     rename(ds, 1, QStringLiteral("x"));
                     ds.insertAt(0);
                     postNew(ds, 9);
                 },
                 {"inserted0", "row2", "row0", "current"}},
        HeldCase{"InsertedAndCancelled",
                 [](DataSet& ds) {
                     ds.insertAt(0);
                     ds.cancel();
                 },
                 {"current"}},
        HeldCase{"DeleteThenChangeTheNext",
                 [](DataSet& ds) {
                     rename(ds, 1, QStringLiteral("x"));
                     ds.first();
                     ds.deleteRecord();
                     rename(ds, 0, QStringLiteral("y"));
                 },
                 {"removed0", "row0", "current"}},
        HeldCase{"TwoNewRows",
                 [](DataSet& ds) {
                     ds.append();
                     postNew(ds, 8);
                     ds.append();
                     postNew(ds, 9);
                 },
                 {"reset", "current"}},
        HeldCase{"Reopened", [](DataSet& ds) { ds.open(); }, {"reset", "current"}},
        HeldCase{"RowReRead",
                 [](DataSet& ds) {
                     ds.setRowFetchSql(QStringLiteral("SELECT NAZIV FROM DOBAVITELJ WHERE SIFRA = :SIFRA"));
                     ds.refreshRecord();
                 },
                 {"row0"}}),
    CaseName());

// Where a new row stands, by the way it was asked for; supplier 2 is current before.
struct PlaceCase {
    const char* name;
    std::function<void(DataSet&)> place;
    int row;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class NewRowPlace : public DataSetTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NewRowPlace, IsWhereTheCallerPutsIt) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.last();
    events.clear();
    GetParam().place(ds);
    const int row = GetParam().row;
    EXPECT_EQ(ds.recNo(), row);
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

INSTANTIATE_TEST_SUITE_P(Ways, NewRowPlace,
                         ::testing::Values(PlaceCase{"Append", [](DataSet& ds) { ds.append(); }, 2},
                                           PlaceCase{"InsertAtTheCurrentRow", [](DataSet& ds) { ds.insert(); }, 1},
                                           PlaceCase{"InsertAtTheTop", [](DataSet& ds) { ds.insertAt(0); }, 0}),
                         CaseName());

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

TEST_F(DataSetTest, LeavingAnUnchangedNewRowOnTopLandsOnTheRowAskedFor) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.insertAt(0);
    ds.moveTo(2); // "Drugi", below the new row
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi"));
}

TEST_F(DataSetTest, RefreshReadsTheRowsAgainAndKeepsTheCurrentRowByItsKey) {
    addSupplier(2, QStringLiteral("Drugi"));
    addSupplier(4, QStringLiteral("Četrti"));
    openSuppliers();
    ds.last();
    QObject::connect(&ds, &DataSet::beforeRefresh, [this] { events << QStringLiteral("before"); });
    addSupplier(1, QStringLiteral("Prvi"));
    exec(QStringLiteral("UPDATE DOBAVITELJ SET NAZIV = 'Četrti d.o.o.' WHERE SIFRA = 4"));
    events.clear();
    ds.refresh();
    EXPECT_EQ(events, (QStringList{"before", "reset", "current"}));
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Četrti d.o.o."));
    // The current row gone: the same position, or the last row when the rows are fewer.
    exec(QStringLiteral("DELETE FROM DOBAVITELJ WHERE SIFRA = 4"));
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SIFRA")).asInteger(), 2);
}

TEST_F(DataSetTest, RefreshPostsAChangedRowFirst) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Prvi d.d."));
    ds.refresh();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi d.d.")}));
}

TEST_F(DataSetTest, ARowReReadTakesTheValuesTheRowFetchStatementGives) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    // The statement returns some of the fields, one of them under another letter case.
    ds.setRowFetchSql(QStringLiteral("SELECT NAZIV, PORT AS \"port\", 'x' AS DRUGO FROM DOBAVITELJ WHERE SIFRA = :SIFRA"));
    exec(QStringLiteral("UPDATE DOBAVITELJ SET NAZIV = 'Drugi d.o.o.', PORT = 211, HOST = 'drugje' WHERE SIFRA = 2"));
    ds.last();
    events.clear();
    EXPECT_TRUE(ds.refreshRecord());
    EXPECT_EQ(events, (QStringList{"row1"}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi d.o.o."));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).value(), 211);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("HOST")).asString(), QStringLiteral("h2")); // not returned: kept
    // The row is as stored: nothing to post, and a cancel keeps the values read.
    ds.edit();
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi d.o.o."));
    // A row the statement does not find stays as it was.
    exec(QStringLiteral("DELETE FROM DOBAVITELJ WHERE SIFRA = 2"));
    events.clear();
    EXPECT_FALSE(ds.refreshRecord());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi d.o.o."));
}

struct RowFetchRefusal {
    const char* name;
    const char* sql;  // the row-fetch statement; empty for none
    bool editing;
};

class RowFetchRefusals : public DataSetTest, public ::testing::WithParamInterface<RowFetchRefusal> {};

TEST_P(RowFetchRefusals, LeaveTheRowAsItWas) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    ds.setRowFetchSql(QString::fromUtf8(GetParam().sql));
    if (GetParam().editing)
        ds.edit();
    events.clear();
    EXPECT_THROW(ds.refreshRecord(), DbError);
    EXPECT_FALSE(events.contains(QStringLiteral("row0")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Prvi"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowFetchRefusals,
    ::testing::Values(RowFetchRefusal{"NoStatement", "", false},
                      RowFetchRefusal{"WhileEditing", "SELECT NAZIV FROM DOBAVITELJ WHERE SIFRA = :SIFRA", true},
                      RowFetchRefusal{"ParameterNoFieldGives", "SELECT NAZIV FROM DOBAVITELJ WHERE SIFRA = :KLJUC", false},
                      RowFetchRefusal{"ValueThatDoesNotConvert",
                                      "SELECT 'novo' AS NAZIV, 'ni število' AS PORT FROM DOBAVITELJ WHERE SIFRA = :SIFRA",
                                      false}),
    CaseName());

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

// --- master and detail: suppliers with their orders and their own record

class MasterDetail : public DataSetTest {
protected:
    DataSet suppliers{conn};
    data::DataSource dsSuppliers{&suppliers};
    DataSet orders{conn};
    DataSet record{conn};
    QStringList orderEvents;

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
        return record.recordCount() == 1 ? record.fieldByName(QStringLiteral("NAZIV")).asString() : QStringLiteral("(%1 rows)").arg(record.recordCount());
    }
};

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

TEST_F(MasterDetail, WithoutAMasterRowTheDetailsHaveNoRows) {
    suppliers.close();
    EXPECT_TRUE(orders.isActive());
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_TRUE(record.isEmpty());
    suppliers.open();
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
}

TEST_F(MasterDetail, WhileTheMastersControlsAreDisabledTheDetailsFollowAfterwards) {
    {
        data::ControlsDisabled frozen(suppliers);
        suppliers.last();
        EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    }
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_EQ(recordName(), QStringLiteral("Tretji"));
}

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

TEST_F(MasterDetail, AnEditedDetailRowIsStoredBeforeTheDetailFollows) {
    orders.edit();
    orders.setFieldValue(QStringLiteral("STATUS"), 1);
    suppliers.next();
    EXPECT_EQ(orders.state(), DataSetState::Browse);
    Query q(conn, QStringLiteral("SELECT STATUS FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 12"));
    q.open();
    EXPECT_EQ(q.value(0, 0), 1);
}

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

// --- filter and read-only switch: orders of one supplier in every status

class Orders : public DataSetTest {
protected:
    DataSet orders{conn};
    int opened = 0;

    void SetUp() override {
        DataSetTest::SetUp();
        addSupplier(1, QStringLiteral("Prvi"));
        int id = 1;
        for (const char* status : {"0", "1", "10", "20", "30", "NULL"})
            exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (%1, 1, %2)")
                     .arg(id++)
                     .arg(QLatin1String(status)));
        orders.setQuery(QStringLiteral("select * from ZJ_NAR_KUPCI order by ID_ZJ_NAR_KUPCI desc"),
                        QStringLiteral("ZJ_NAR_KUPCI"), {"ID_ZJ_NAR_KUPCI", "SIFRA_DOBAVITELJ"});
        QObject::connect(&orders, &DataSet::afterOpen, [this] { ++opened; });
    }
    QList<int> keys() const {
        QList<int> out;
        for (int r = 0; r < orders.recordCount(); ++r)
            out << orders.value(r, orders.fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"))).toInt();
        return out;
    }
};

struct FilterCase {
    const char* name;
    QString text;
    QList<int> keys; // of the orders with status 0, 1, 10, 20, 30, NULL: keys 1 to 6
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class Filters : public Orders, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, KeepTheRowsThatPass) {
    orders.setFilter(GetParam().text);
    orders.setFiltered(true);
    orders.open();
    EXPECT_EQ(keys(), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Filters,
    ::testing::Values(FilterCase{"OpenAndMarked", QStringLiteral(" STATUS <= 1"), {2, 1}},
                      FilterCase{"SentConfirmedClosed", QStringLiteral(" STATUS >= 10"), {5, 4, 3}},
                      FilterCase{"Equal", QStringLiteral("STATUS=20"), {4}},
                      FilterCase{"NotEqual", QStringLiteral("STATUS <> 0"), {5, 4, 3, 2}},
                      FilterCase{"Below", QStringLiteral("status < 1"), {1}},
                      FilterCase{"Above", QStringLiteral("STATUS > 20"), {5}},
                      FilterCase{"Fraction", QStringLiteral("STATUS >= 0.5"), {5, 4, 3, 2}},
                      FilterCase{"Negative", QStringLiteral("STATUS > -1"), {5, 4, 3, 2, 1}},
                      FilterCase{"Empty", QString(), {6, 5, 4, 3, 2, 1}}),
    CaseName());

TEST_F(Orders, AFilterHoldsWhileOnAndSurvivesReopenings) {
    orders.open();
    opened = 0;
    orders.setFilter(QStringLiteral(" STATUS <= 1"));
    EXPECT_EQ(keys().size(), 6); // not on yet
    orders.setFiltered(true);
    EXPECT_EQ(keys(), (QList<int>{2, 1}));
    EXPECT_EQ(opened, 1);
    orders.close();
    orders.open();
    EXPECT_EQ(keys(), (QList<int>{2, 1}));
    orders.setFilter(QStringLiteral(" STATUS >= 10"));
    EXPECT_EQ(keys(), (QList<int>{5, 4, 3}));
    orders.setFiltered(false);
    EXPECT_EQ(keys().size(), 6);
    EXPECT_EQ(orders.filter(), QStringLiteral(" STATUS >= 10"));
}

TEST_F(Orders, ChangingTheFilterWithControlsDisabledTellsThemOnce) {
    orders.setFilter(QStringLiteral(" STATUS <= 1"));
    orders.setFiltered(true);
    orders.open();
    QStringList heard;
    QObject::connect(&orders, &DataSet::rowsReset, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(&orders, &DataSet::currentChanged, [&] { heard << QStringLiteral("current"); });
    {
        data::ControlsDisabled frozen(orders);
        orders.setFilter(QString());
        orders.setFilter(QStringLiteral(" STATUS >= 10"));
        orders.setFiltered(true);
    }
    EXPECT_EQ(heard, (QStringList{"reset", "current"}));
    EXPECT_EQ(keys(), (QList<int>{5, 4, 3}));
}

TEST_F(Orders, AFilterItCannotReadIsRefusedWithAClearMessage) {
    for (const char* text : {"STATUS LIKE 1", "STATUS <= x", "STATUS <= 1 OR 1 = 1", "<= 1"}) {
        try {
            orders.setFilter(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Filter '"))) << qPrintable(e.message());
        }
    }
    orders.setFilter(QStringLiteral("NI_POLJA <= 1"));
    orders.setFiltered(true);
    EXPECT_THROW(orders.open(), DbError);
}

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
    orders.setReadOnly(true);
    orders.post();
    EXPECT_EQ(orders.fieldByName(QStringLiteral("STATUS")).asInteger(), 1);
}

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
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PORT = NULL WHERE SIFRA = 2"));
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PORT = 22 WHERE SIFRA <> 2"));
    openSuppliers();
    int scrolls = 0;
    QObject::connect(&ds, &DataSet::afterScroll, [&] { ++scrolls; });
    EXPECT_TRUE(ds.locate(QStringLiteral("SIFRA"), 3));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(ds.locate(QStringLiteral("sifra"), QStringLiteral("2")));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.locate(QStringLiteral("SIFRA"), 4));
    EXPECT_EQ(ds.recNo(), 0);
    ds.last();
    EXPECT_FALSE(ds.locate(QStringLiteral("SIFRA"), QStringLiteral("ni število")));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.locate(QStringLiteral("PORT"), QVariant()));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_THROW(ds.locate(QStringLiteral("NI_TAKEGA"), 1), DbError);
}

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

// --- derived fields: order lines that look up their article and compute their value

class DerivedFields : public DataSetTest {
protected:
    DataSet articles{conn};
    DataSet lines{conn};
    QStringList lineEvents;
    QList<int> computed; // the rows whose calculated fields were computed, in order

    void SetUp() override {
        exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA) VALUES (1, 'A1', 'Vijak', 2.5)"));
        exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA) VALUES (1, 'B2', 'Matica', 4)"));
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (1, 9, 'A1', 3)"));
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (2, 9, 'X9', 2)"));
        articles.setQuery(QStringLiteral("SELECT SIFRA, NAZIV, PRODAJNA_CENA, SIFRA_DOBAVITELJ FROM ZJ_ARTIKEL "
                                         "ORDER BY SIFRA_DOBAVITELJ, SIFRA"));
        articles.open();
        lines.setQuery(QStringLiteral("SELECT AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA FROM ZJ_NAR_KUPCI_KNJ ORDER BY AUTO_ID"),
                       QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {"AUTO_ID"});
        lines.addLookupField({"NAZIV_ART", FieldType::String, 40}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QStringLiteral("NAZIV"));
        lines.addLookupField({"prodajna_cena", FieldType::Float, 0}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QStringLiteral("PRODAJNA_CENA"));
        lines.addCalculatedField({"prodajna_vrednost", FieldType::Float, 0});
        lines.addCalculatedField({"RecNo", FieldType::Integer, 0});
        lines.setCalcFields([this](data::CalcRow& r) {
            computed << r.row();
            r.setValue(QStringLiteral("prodajna_vrednost"), r.fieldByName(QStringLiteral("KOLICINA")).asFloat() *
                                                              r.fieldByName(QStringLiteral("prodajna_cena")).asFloat());
            r.setValue(QStringLiteral("RecNo"), r.row() + 1);
        });
        lines.open();
        QObject::connect(&lines, &DataSet::rowsReset, [this] { lineEvents << QStringLiteral("reset"); });
        QObject::connect(&lines, &DataSet::rowChanged, [this](int r) { lineEvents << QStringLiteral("row%1").arg(r); });
    }
    QVariant at(int row, const char* field) const { return lines.value(row, lines.fieldIndex(QLatin1String(field))); }
    QVariantList column(const char* field) const {
        QVariantList out;
        for (int r = 0; r < lines.recordCount(); ++r)
            out << at(r, field);
        return out;
    }
    // Lines 3 "B2" × 1 and 4 "A1" × 2 besides the fixture's two; the lines read again.
    void fourLines() {
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (3, 9, 'B2', 1)"));
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (4, 9, 'A1', 2)"));
        lines.open();
        computed.clear();
        lineEvents.clear();
    }
    // The article at row (in code order) in edit state with a new value of field.
    void changeArticle(int row, const char* field, const QVariant& value) {
        articles.moveTo(row);
        articles.edit();
        articles.setFieldValue(QLatin1String(field), value);
    }
};

TEST_F(DerivedFields, AreFilledForEveryRowAfterTheDataFields) {
    ASSERT_EQ(lines.fieldCount(), 8);
    EXPECT_FALSE(lines.isDerived(3));
    EXPECT_TRUE(lines.isDerived(4));
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Vijak"));
    EXPECT_EQ(at(0, "prodajna_vrednost"), 7.5);
    EXPECT_EQ(at(0, "RecNo"), 1);
    // An article that is not there: the lookups are NULL and count as 0.
    EXPECT_TRUE(at(1, "NAZIV_ART").isNull());
    EXPECT_EQ(at(1, "prodajna_vrednost"), 0.0);
    EXPECT_EQ(at(1, "RecNo"), 2);
}

TEST_F(DerivedFields, FollowChangesOfTheRowAndAreNeverWritten) {
    lines.last();
    lines.edit();
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("B2"));
    EXPECT_EQ(at(1, "NAZIV_ART"), QStringLiteral("Matica"));
    EXPECT_EQ(at(1, "prodajna_vrednost"), 8.0);
    EXPECT_EQ(lineEvents, (QStringList{"row1"}));
    lines.setFieldValue(QStringLiteral("KOLICINA"), 5);
    EXPECT_EQ(at(1, "prodajna_vrednost"), 20.0);
    EXPECT_THROW(lines.setFieldValue(QStringLiteral("NAZIV_ART"), QStringLiteral("x")), data::DbError);
    lines.post();
    lines.open();
    EXPECT_EQ(at(1, "prodajna_vrednost"), 20.0);
    lines.edit();
    lines.setFieldValue(QStringLiteral("KOLICINA"), 1);
    lines.cancel();
    EXPECT_EQ(at(1, "prodajna_vrednost"), 20.0);
}

TEST_F(DerivedFields, ANewRowIsComputedOnceFilled) {
    QObject::connect(&lines, &DataSet::newRecord, [this] {
        lines.setFieldValue(QStringLiteral("AUTO_ID"), 3);
        lines.setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), 9);
        lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("A1"));
        lines.setFieldValue(QStringLiteral("KOLICINA"), 1);
    });
    lines.append();
    EXPECT_EQ(at(2, "prodajna_vrednost"), 2.5);
    EXPECT_EQ(at(2, "RecNo"), 3);
    lines.post();
}

TEST_F(DerivedFields, FollowTheLookupDataSet) {
    exec(QStringLiteral("UPDATE ZJ_ARTIKEL SET PRODAJNA_CENA = 3 WHERE SIFRA = 'A1'"));
    EXPECT_EQ(at(0, "prodajna_vrednost"), 7.5);
    articles.open();
    EXPECT_EQ(at(0, "prodajna_vrednost"), 9.0);
    EXPECT_TRUE(lineEvents.contains(QStringLiteral("reset")));
}

TEST_F(DerivedFields, AChangedLookupRowRecomputesOnlyTheRowsThatShowItsKey) {
    fourLines();
    changeArticle(0, "PRODAJNA_CENA", 3); // A1
    EXPECT_EQ(computed, (QList<int>{0, 3}));
    EXPECT_EQ(lineEvents, (QStringList{"row0", "row3"}));
    EXPECT_EQ(column("prodajna_cena"), (QVariantList{3.0, QVariant(), 4.0, 3.0}));
    EXPECT_EQ(column("prodajna_vrednost"), (QVariantList{9.0, 0.0, 4.0, 6.0}));
    computed.clear();
    articles.cancel();
    EXPECT_EQ(computed, (QList<int>{0, 3}));
    EXPECT_EQ(column("prodajna_vrednost"), (QVariantList{7.5, 0.0, 4.0, 5.0}));
}

TEST_F(DerivedFields, FollowAKeyThatMovesToAnotherLookupRow) {
    fourLines();
    changeArticle(0, "SIFRA", QStringLiteral("X9")); // A1 becomes X9
    EXPECT_EQ(computed, (QList<int>{0, 1, 3}));
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QVariant(), QStringLiteral("Vijak"), QStringLiteral("Matica"), QVariant()}));
    articles.cancel();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QVariant(), QStringLiteral("Matica"), QStringLiteral("Vijak")}));
}

TEST_F(DerivedFields, TheFirstOfTheLookupRowsWithTheKeyIsTaken) {
    exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'A1', 'Drugi vijak')"));
    articles.open(); // (1, A1), (1, B2), (2, A1)
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Vijak"));
    changeArticle(0, "SIFRA", QStringLiteral("Z0"));
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Drugi vijak"));
    articles.cancel();
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Vijak"));
}

TEST_F(DerivedFields, ARowReReadInTheLookupDataSetRecomputesTheRowsThatShowIt) {
    fourLines();
    articles.setRowFetchSql(QStringLiteral("SELECT SIFRA, NAZIV, PRODAJNA_CENA FROM ZJ_ARTIKEL "
                                           "WHERE SIFRA = :SIFRA AND SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ"));
    exec(QStringLiteral("UPDATE ZJ_ARTIKEL SET PRODAJNA_CENA = 5 WHERE SIFRA = 'B2'"));
    articles.moveTo(1);
    ASSERT_TRUE(articles.refreshRecord());
    EXPECT_EQ(computed, (QList<int>{2}));
    EXPECT_EQ(lineEvents, (QStringList{"row2"}));
    EXPECT_EQ(column("prodajna_vrednost"), (QVariantList{7.5, 0.0, 5.0, 5.0}));
}

TEST_F(DerivedFields, FollowTheLookupDataSetThroughCloseAndOpen) {
    articles.close();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QVariant(), QVariant()}));
    EXPECT_EQ(column("prodajna_vrednost"), (QVariantList{0.0, 0.0}));
    exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA) VALUES (1, 'X9', 'Podložka', 1)"));
    articles.open();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QStringLiteral("Podložka")}));
    EXPECT_EQ(column("prodajna_vrednost"), (QVariantList{7.5, 2.0}));
}

TEST_F(DerivedFields, AreRightWhileTheLookupDataSetHoldsItsSignalsBack) {
    // The lookup rows change while nobody hears of it; a line computed meanwhile still finds its
    // article, and one whose article is gone finds none.
    exec(QStringLiteral("DELETE FROM ZJ_ARTIKEL WHERE SIFRA = 'A1'"));
    data::ControlsDisabled quiet(articles);
    articles.open(); // B2 is now the first row
    lines.edit();
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("B2"));
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Matica"));
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("A1"));
    EXPECT_TRUE(at(0, "NAZIV_ART").isNull());
    lines.cancel();
}

TEST_F(DerivedFields, FollowRowsInsertedIntoAndRemovedFromTheLookupDataSet) {
    articles.insertAt(0);
    articles.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("X9"));
    articles.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Podložka"));
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QStringLiteral("Podložka")}));
    articles.cancel();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QVariant()}));
}

TEST_F(DerivedFields, OnlyCalculatedFieldsTakeCalculatedValues) {
    lines.setCalcFields([](data::CalcRow& r) { r.setValue(QStringLiteral("NAZIV_ART"), QStringLiteral("x")); });
    EXPECT_THROW(lines.open(), data::DbError);
    EXPECT_FALSE(lines.isActive());
    EXPECT_EQ(lines.recordCount(), 0);
}
