// Derived fields: order lines that look up their article and compute their value.

#include "CaseName.h"
#include "DataSetTest.h"

using namespace datasettest;

namespace {

// Order lines (lines) look up their article in a second dataset (articles) on the same connection.
// Each line also gets a computed value and a 1-based row number.
class DerivedFields : public DataSetTest {
protected:
    DataSet articles{conn};
    DataSet lines{conn};
    // The reset and rowN signals of lines, recorded only after the fixture has opened it.
    QStringList lineEvents;
    // The calculation callback appends its row here, so the tests can tell which rows were
    // computed and in which order.
    QList<int> computed; // the rows whose calculated fields were computed, in order

    // Articles: A1 Vijak at 2.5, B2 Matica at 4, both under supplier 1. Lines: 1 is A1 × 3, and 2
    // is X9 × 2, with no such article. The derived fields and the callback are set before
    // lines.open, so opening fills them for every row.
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
        // NAZIV_ART takes NAZIV from the articles row whose SIFRA equals the line's SIFRA. With
        // duplicates, the first such row is taken, as a later test shows.
        lines.addLookupField({"NAZIV_ART", FieldType::String, 40}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QStringLiteral("NAZIV"));
        lines.addLookupField({"prodajna_cena", FieldType::Float, 0}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QStringLiteral("PRODAJNA_CENA"));
        lines.addCalculatedField({"prodajna_vrednost", FieldType::Float, 0});
        lines.addCalculatedField({"RecNo", FieldType::Integer, 0});
        // prodajna_vrednost = KOLICINA × prodajna_cena. With no article the price reads NULL, and
        // asFloat gives 0, so the value is 0.
        lines.setCalcFields([this](data::CalcRow& r) {
            computed << r.row();
            r.setValue(QStringLiteral("prodajna_vrednost"), r.fieldByName(QStringLiteral("KOLICINA")).asFloat() *
                                                              r.fieldByName(QStringLiteral("prodajna_cena")).asFloat());
            r.setValue(QStringLiteral("RecNo"), r.row() + 1);
        });
        lines.open();
        // The signals are connected after open, so the reset from opening is not in lineEvents.
        QObject::connect(&lines, &DataSet::rowsReset, [this] { lineEvents << QStringLiteral("reset"); });
        QObject::connect(&lines, &DataSet::rowChanged, [this](int r) { lineEvents << QStringLiteral("row%1").arg(r); });
    }
    // Reads the buffered value of any row by field name, without moving the cursor.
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

// The four data fields come first, at 0 to 3, and the four derived ones follow from index 4. Row
// 0: 3 × 2.5 = 7.5.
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

// Changing row 1 to B2 gives 2 × 4 = 8.0 and a single row1 signal, and a quantity of 5 gives 20.0.
// Derived fields refuse writes. After post and reopen, 20.0 comes back from the stored quantity,
// and cancelling a later edit restores it.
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

// The newRecord handler fills every data field, so the appended row is already computed: 1 × 2.5 =
// 2.5, with RecNo 3.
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

// The database change stays unseen until articles reopens. The reopen then recomputes lines (3 × 3
// = 9.0) and emits rowsReset on lines.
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

// Renaming A1 to X9 takes the article from rows 0 and 3 and gives it to row 1. Those three rows
// are recomputed in row order.
TEST_F(DerivedFields, FollowAKeyThatMovesToAnotherLookupRow) {
    fourLines();
    changeArticle(0, "SIFRA", QStringLiteral("X9")); // A1 becomes X9
    EXPECT_EQ(computed, (QList<int>{0, 1, 3}));
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QVariant(), QStringLiteral("Vijak"), QStringLiteral("Matica"), QVariant()}));
    articles.cancel();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QVariant(), QStringLiteral("Matica"), QStringLiteral("Vijak")}));
}

// The second A1, from supplier 2, sorts after (1, B2). Vijak wins while (1, A1) keeps its code;
// once that row is renamed to Z0, the first match is (2, A1).
TEST_F(DerivedFields, TheFirstOfTheLookupRowsWithTheKeyIsTaken) {
    exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'A1', 'Drugi vijak')"));
    articles.open(); // (1, A1), (1, B2), (2, A1)
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Vijak"));
    changeArticle(0, "SIFRA", QStringLiteral("Z0"));
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Drugi vijak"));
    articles.cancel();
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Vijak"));
}

// Row 1 of articles is B2, and refreshRecord rereads it by both key parameters with the new price
// 5. Only line row 2 (B2 × 1) is recomputed, giving 5.0. Row 3 (A1 × 2) shows 5.0 as before.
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
    // The guard holds articles quiet until the end of the test.
    data::ControlsDisabled quiet(articles);
    articles.open(); // B2 is now the first row
    // Row 0 of lines is edited, and each SIFRA write redoes the lookup against the rows articles
    // holds now.
    lines.edit();
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("B2"));
    EXPECT_EQ(at(0, "NAZIV_ART"), QStringLiteral("Matica"));
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("A1"));
    EXPECT_TRUE(at(0, "NAZIV_ART").isNull());
    lines.cancel();
}

// The inserted article row serves lookups while it is still unposted, and cancel takes it away
// again.
TEST_F(DerivedFields, FollowRowsInsertedIntoAndRemovedFromTheLookupDataSet) {
    articles.insertAt(0);
    articles.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("X9"));
    articles.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Podložka"));
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QStringLiteral("Podložka")}));
    articles.cancel();
    EXPECT_EQ(column("NAZIV_ART"), (QVariantList{QStringLiteral("Vijak"), QVariant()}));
}

TEST_F(DerivedFields, OnlyCalculatedFieldsTakeCalculatedValues) {
    // Only calculated fields take calculated values, and NAZIV_ART is a lookup field. open
    // therefore throws, leaving lines inactive and without rows.
    lines.setCalcFields([](data::CalcRow& r) { r.setValue(QStringLiteral("NAZIV_ART"), QStringLiteral("x")); });
    EXPECT_THROW(lines.open(), data::DbError);
    EXPECT_FALSE(lines.isActive());
    EXPECT_EQ(lines.recordCount(), 0);
}

TEST_F(DerivedFields, FindEveryKeyOfALargeLookupDataSetAndTheFirstRowOfEach) {
    // Enough articles that the index outgrows its first size; each code under two suppliers.
    for (int supplier : {2, 3})
        for (int i = 0; i < 40; ++i)
            exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (%1, 'K%2', 'Artikel %2/%1')")
                     .arg(supplier)
                     .arg(i));
    // The fixture's two lines come first: A1, then X9 with no article.
    QVariantList expected{QStringLiteral("Vijak"), QVariant()};
    // Lines K0, K4, … K40, eleven in all. Each K code below 40 exists under suppliers 2 and 3, and
    // supplier 2 sorts first, so the expected name is "Artikel i/2".
    for (int i = 0; i <= 40; i += 4) {
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (%1, 9, 'K%2', 1)")
                 .arg(10 + i)
                 .arg(i));
        expected << (i < 40 ? QVariant(QStringLiteral("Artikel %1/2").arg(i)) : QVariant()); // K40 is no article
    }
    articles.open();
    lines.open();
    EXPECT_EQ(column("NAZIV_ART"), expected);
}

} // namespace
