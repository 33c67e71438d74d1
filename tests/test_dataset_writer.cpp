// Writing a dataset's rows back: INSERT, UPDATE by the old key, DELETE, and the writes refused.

#include "CaseName.h"
#include "DataSetTest.h"

using namespace datasettest;

namespace {

TEST_F(DataSetTest, AppendFillsTheNewRowThenPostInsertsEveryField) {
    openSuppliers();
    // newRecord fires with the dataset already in Insert, so the handler can fill fields; values
    // set there leave the row unmodified.
    QObject::connect(&ds, &DataSet::newRecord, [this] {
        EXPECT_EQ(ds.state(), DataSetState::Insert);
        ds.setFieldValue(QStringLiteral("SIFRA"), 42);
    });
    ds.append();
    // The new row appears at 0 and becomes current before the state change is reported.
    EXPECT_EQ(events, (QStringList{"new", "inserted0", "current", "state"}));
    EXPECT_FALSE(ds.isModified());
    EXPECT_EQ(ds.recordCount(), 1);
    ds.setFieldValue(QStringLiteral("HOST"), QStringLiteral("strežnik.si"));
    // PORT takes the text " 211 " and stores the integer 211: the field converts text, blanks
    // included.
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
    // The key may change; the UPDATE finds the row by the key read from the database (1), and the
    // row is then stored under 5.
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
    // Only rows for supplier 7 are read, and the appended row belongs to it.
    orders.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 7);
    orders.open();
    orders.append();
    orders.setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), 0);
    orders.setFieldValue(QStringLiteral("SIFRA_DOBAVITELJ"), 7);
    orders.setFieldValue(QStringLiteral("BESEDILO"), QStringLiteral("Opomba čšž"));
    orders.post();
    // The trigger gave the stored row a key of its own; the dataset still shows what it wrote.
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger(), 0);
    // Opening again runs the query anew: it shows the key the database gave (1) and the text with
    // its non-ASCII letters intact.
    orders.open();
    ASSERT_EQ(orders.recordCount(), 1);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).asInteger(), 1);
    EXPECT_EQ(orders.fieldByName(QStringLiteral("BESEDILO")).asString(), QStringLiteral("Opomba čšž"));
}

TEST_F(DataSetTest, DeleteRemovesTheRowFromTheDatabase) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    ds.last();
    events.clear();
    ds.deleteRecord();
    // Removing row 1 makes row 0 current, then the state change is reported.
    EXPECT_EQ(events, (QStringList{"removed1", "current", "state"}));
    EXPECT_TRUE(stored(2, {"SIFRA"}).isEmpty());
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.recNo(), 0);
    // The second delete empties the dataset, so there is no current row.
    ds.deleteRecord();
    EXPECT_FALSE(ds.hasCurrentRow());
    EXPECT_TRUE(stored(1, {"SIFRA"}).isEmpty());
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
        // Only the constraint name is checked, since the rest of the message comes from the
        // database engine.
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_DOBAVITELJ"))) << qPrintable(e.message());
    }
    // A failed insert stays in Insert with its typed values, so the key can be corrected and the
    // post repeated.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("dvojnik"));
    ds.setFieldValue(QStringLiteral("SIFRA"), 2);
    ds.post();
    EXPECT_EQ(stored(2, {"NAZIV"}), (QVariantList{QStringLiteral("dvojnik")}));
}

TEST_F(DataSetTest, AWriteThatFindsNoRowIsReportedNotTakenForStored) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    // With every row gone behind the dataset, its UPDATE and DELETE match nothing, and both throw
    // instead of counting as done.
    exec(QStringLiteral("DELETE FROM DOBAVITELJ"));
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("izgubljen"));
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    EXPECT_THROW(ds.deleteRecord(), DbError);
    // The failed delete keeps the row in the dataset.
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DataSetTest, AKeyFieldTheRowsLackRefusesEveryWriteAlike) {
    addSupplier(1, QStringLiteral("Prvi"));
    ds.setQuery(QStringLiteral("SELECT SIFRA, NAZIV FROM DOBAVITELJ"), QStringLiteral("DOBAVITELJ"),
                {"SIFRA", "KLJUC"});
    ds.open();
    // The second attempt must not locate the row by the part of the key found the first time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ds.edit();
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("spremenjen"));
        try {
            ds.post();
            ADD_FAILURE() << "attempt " << attempt << " wrote the row";
        } catch (const DbError& e) {
            // Both attempts must give the same message, naming KLJUC.
            EXPECT_EQ(e.message(), QStringLiteral("Ključnega polja 'KLJUC' ni med polji podatkovnega niza."));
        }
        ds.cancel();
    }
    // Neither attempt changed the stored row.
    EXPECT_EQ(stored(1, {"NAZIV"}), (QVariantList{QStringLiteral("Prvi")}));
}

} // namespace
