// Re-reading a dataset: every row keeping the current one, and one row through the row-fetch statement.

#include "CaseName.h"
#include "DataSetTest.h"

using namespace datasettest;

namespace {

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

} // namespace
