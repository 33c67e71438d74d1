/*
 * Exercises the supplier code-list refresh PrenosSifrantov and the one-article real-price path
 * (UpdateArtikelSPravimiPodatki, getArtikelInfo) against the test server from SupplierDatabase.
 * Each test seeds the ZJ tables with exec and may steer the server's next answers with a Control
 * (refusal text, raised error, empty answer). It then calls the store and checks the result text,
 * the recorded progress and server().executions(). Failures are expected either as result texts
 * that leave local rows untouched or, for database errors, as a thrown data::DbError after which
 * the rows are as before. Rows of a supplier other than the one refreshed must stay.
 */
#include "CaseName.h"
#include "StoreFixture.h"

#include "store/StoreRules.h"
#include "testserver/SupplierDatabase.h"

namespace {

// Success is reported with this text; every other outcome comes back as a different text or as a
// thrown error.
const QString kOK = QStringLiteral("OK");
// The labels a full refresh shows, in order; a refresh stopped early shows only the first ones, as
// the warehouse test expects.
const QStringList kAllLabels = {QStringLiteral("Prenos artiklov..."), QStringLiteral("Prenos grup..."),
                                QStringLiteral("Prenos blagovnih skupin..."), QStringLiteral("Prenos zaloge ..."),
                                QStringLiteral("Prenos končan!")};

using CodeListRefresh = StoreTest;

// Stock of a demo article over warehouses 1 and 2, as the server sums it.
double demoStock(const testserver::DemoArticle& a) {
    // Both warehouses empty give 0; otherwise a missing one counts as 0, so {3, none} gives 3 and
    // {3, 4.5} gives 7.5.
    if (!a.zaloga[0] && !a.zaloga[1])
        return 0;
    return a.zaloga[0].value_or(0) + a.zaloga[1].value_or(0);
}

// Supplier 1's rows are replaced as a whole while supplier 2's rows in both tables stay; 'STARI'
// is a supplier 1 row the server does not send, so it must disappear.
TEST_F(CodeListRefresh, ReplacesArticlesGroupsAndMerchandiseGroups) {
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'STARI', 'Star artikel')");
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'DRUGI', 'Drug dobavitelj')");
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'G', 'Grupa drugega')");

    // An empty code asks for the whole list rather than one article.
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    EXPECT_EQ(progress.labels, kAllLabels);
    EXPECT_FALSE(progress.barVisible);
    // The range event shows the bar was sized to the article count before rows were written.
    EXPECT_TRUE(progress.events.contains(QStringLiteral("range 0-%1").arg(kArticles)));

    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE SIFRA = 'STARI'").toInt(), 0);
    EXPECT_GT(count("ZJ_GRUPA", 1), 0);
    EXPECT_GT(count("ZJ_BLAGOVNA", 1), 0);
    // The bar went the whole way through each table.
    EXPECT_EQ(progress.steps, kArticles + count("ZJ_GRUPA", 1) + count("ZJ_BLAGOVNA", 1));
    // The other supplier's rows stay.
    EXPECT_EQ(count("ZJ_ARTIKEL", 2), 1);
    EXPECT_EQ(count("ZJ_GRUPA", 2), 1);

    // A sample of demo articles spread over the list, each checked field by field against what the
    // test server sends for it.
    for (int i : {1, 7, 11, 22}) {
        const testserver::DemoArticle a = testserver::demoArticle(i);
        data::Query q(dm.ADConnection, QStringLiteral("SELECT * FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 AND SIFRA = :S"));
        q.setParam("S", a.sifra);
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << i;
        EXPECT_EQ(q.fieldByName("NAZIV").asString(), a.naziv);
        EXPECT_EQ(q.fieldByName("NAZIV2").asString(), a.naziv2);
        EXPECT_EQ(q.fieldByName("GRUPA").asString(), a.grupa);
        EXPECT_EQ(q.fieldByName("BLAGOVNA_SKUPINA").asInteger(), a.blagovnaSkupina);
        EXPECT_DOUBLE_EQ(q.fieldByName("PRODAJNA_CENA").asFloat(), a.prodajnaCena);
        // Stock is stored rounded by roundStock, from the sum over both warehouses.
        EXPECT_DOUBLE_EQ(q.fieldByName("ZALOGA").asFloat(), roundStock(demoStock(a))) << i;
        EXPECT_FALSE(q.fieldByName("ZALOGA").isNull());
        // A full refresh writes RABAT_ART_KUP 1 on each row; the one-article real-price path
        // writes 0 instead, as the tests below expect.
        EXPECT_EQ(q.fieldByName("RABAT_ART_KUP").asInteger(), 1);
        // Supplier 1 names no free column here, so PROSTO_C1 reads back empty.
        EXPECT_EQ(q.fieldByName("PROSTO_C1").asString(), QString());
    }
}

TEST_F(CodeListRefresh, NegativeWarehouseStopsBeforeAnythingIsAsked) {
    // A negative warehouse stops the refresh after its first label, before any server call and
    // before the old row is deleted.
    exec("UPDATE DOBAVITELJ SET SKLADISCE = -1 WHERE SIFRA = 1");
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA) VALUES (1, 'STARI')");
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, QString()), QString::fromUtf8("Skladišče ni definirano!"));
    EXPECT_EQ(progress.labels, QStringList{QStringLiteral("Prenos artiklov...")});
    EXPECT_FALSE(progress.barVisible);
    EXPECT_EQ(server().executions(), 0);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), 1);
}

TEST_F(CodeListRefresh, UnreachableServerChangesNothing) {
    // Supplier 2 is reached on deadPort, where nothing answers, so the call fails while connecting
    // and both tables keep their rows.
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA) VALUES (2, 'STARI')");
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA) VALUES (2, 'G')");
    const QString rez = dm.PrenosSifrantov(2, progress, QString());
    EXPECT_TRUE(rez.startsWith(QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik 127.0.0.1 na portu: %1. Opis napake: ").arg(deadPort))) << qPrintable(rez);
    EXPECT_EQ(count("ZJ_ARTIKEL", 2), 1);
    EXPECT_EQ(count("ZJ_GRUPA", 2), 1);
    EXPECT_FALSE(progress.barVisible);
}

TEST_F(CodeListRefresh, FailedGroupAnswerKeepsTheOldGroups) {
    // A first full refresh fills the groups that the failing step must keep.
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    const int groups = count("ZJ_GRUPA", 1);
    testserver::Control c;
    // rezText makes the server answer calls with this refusal text instead of data.
    c.rezText = QStringLiteral("Napaka na strežniku.");
    steer(c);
    EXPECT_EQ(dm.OsveziGrupe(progress), QStringLiteral("Napaka na strežniku."));
    EXPECT_EQ(count("ZJ_GRUPA", 1), groups);
    // And the whole refresh stops at the articles with that text, keeping everything.
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, QString()), QStringLiteral("Napaka na strežniku."));
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
}

TEST_F(CodeListRefresh, AnErrorHalfWayLeavesTheArticlesAsTheyWere) {
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    // Marking every row lets the end of the test see whether any of them was replaced.
    exec("UPDATE ZJ_ARTIKEL SET NAZIV = 'pred osvežitvijo' WHERE SIFRA_DOBAVITELJ = 1");
    // A local rule that refuses one of the incoming rows.
    exec("CREATE EXCEPTION E_ZAVRNJENO 'zavrnjeno'");
    // The trigger raises on article '000020', part way through inserting the incoming rows.
    exec("CREATE TRIGGER ZAVRNI FOR ZJ_ARTIKEL BEFORE INSERT AS begin if (new.SIFRA = '000020') then "
         "exception E_ZAVRNJENO; end");
    // The database error is thrown rather than returned, yet the bar is hidden and every row keeps
    // its marked name, so the delete and the inserts were undone together.
    EXPECT_THROW(dm.PrenosSifrantov(1, progress, QString()), data::DbError);
    EXPECT_FALSE(progress.barVisible);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE NAZIV <> 'pred osvežitvijo'").toInt(), 0);
}

TEST_F(CodeListRefresh, OneArticleIsReplacedWithItsRealPrice) {
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    exec("UPDATE ZJ_ARTIKEL SET NAZIV = 'ostane' WHERE SIFRA_DOBAVITELJ = 1");
    const testserver::DemoArticle a = testserver::demoArticle(10);  // has a price of its own for partner 17
    ASSERT_TRUE(a.cenaKupca17);
    // With a code only that article is refreshed, with the partner's own price and discount and
    // RABAT_ART_KUP 0; every other row keeps 'ostane', hence kArticles - 1.
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, a.sifra), kOK);
    data::Query q(dm.ADConnection, QStringLiteral("SELECT * FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 AND SIFRA = :S"));
    q.setParam("S", a.sifra);
    q.open();
    EXPECT_EQ(q.fieldByName("NAZIV").asString(), a.naziv);
    EXPECT_EQ(q.fieldByName("RABAT_ART_KUP").asInteger(), 0);
    EXPECT_DOUBLE_EQ(q.fieldByName("PRODAJNA_CENA").asFloat(), a.cenaKupca17->cena);
    EXPECT_DOUBLE_EQ(q.fieldByName("RABAT").asFloat(), a.cenaKupca17->rabat);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE NAZIV = 'ostane'").toInt(), kArticles - 1);
}

TEST_F(CodeListRefresh, FreeColumnIsReadAsTextOrRefusedWhenNotAColumnName) {
    // The blanks and upper case around the column name are accepted; each article gets the text of
    // that demo column, and one with NULL there gets an empty value.
    exec("UPDATE DOBAVITELJ SET PROSTO_C1 = ' OPOMBA ' WHERE SIFRA = 1");
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    EXPECT_EQ(scalar("SELECT PROSTO_C1 FROM ZJ_ARTIKEL WHERE SIFRA = '000001'").toString(), QStringLiteral("Opomba 1"));
    EXPECT_EQ(scalar("SELECT PROSTO_C1 FROM ZJ_ARTIKEL WHERE SIFRA = '000007'").toString(), QString());  // NULL there

    // Resetting the counter lets the check below show that the refused refresh made no call.
    server().reset();
    // A value that is more than a column name is refused with a text before the server is asked,
    // and the articles stay.
    exec("UPDATE DOBAVITELJ SET PROSTO_C1 = 'NAZIV from ZJ_ARTIKEL; --' WHERE SIFRA = 1");
    const QString rez = dm.PrenosSifrantov(1, progress, QString());
    EXPECT_TRUE(rez.startsWith(QStringLiteral("Prosta kolona"))) << qPrintable(rez);
    EXPECT_EQ(server().executions(), 0);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
}

// A code longer than its column cannot name an article: it is refused at once, whatever its size.
struct LongCodeCase {
    const char* name;
    int length;
};

class ArticleCodeTooLong : public StoreTest, public ::testing::WithParamInterface<LongCodeCase> {};

TEST_P(ArticleCodeTooLong, IsRefusedBeforeTheServerIsAsked) {
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'STARI', 'Star artikel')");
    // The expected text names the length as given, 19 or 4000000, against the limit of 18.
    const QString code(GetParam().length, QLatin1Char('\''));
    const QString expected =
        QStringLiteral("Šifra artikla ima %1 znakov, dovoljenih je največ 18.").arg(GetParam().length);
    // All three entry points refuse with the same text, none asks the server, and the old row
    // stays.
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, code), expected);
    EXPECT_EQ(dm.UpdateArtikelSPravimiPodatki(1, code), expected);
    EXPECT_EQ(dm.getArtikelInfo(1, code).rez, expected);
    EXPECT_EQ(server().executions(), 0);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), 1);
}

// 19 is one character past the 18-character column; four million checks that the size alone
// changes nothing about the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, ArticleCodeTooLong,
                         ::testing::Values(LongCodeCase{"OneOverTheColumn", 19},
                                           LongCodeCase{"MillionsOfCharacters", 4000000}),
                         CaseName());

TEST_F(CodeListRefresh, ACodeAsWideAsItsColumnIsAsked) {
    // Exactly 18 characters passes the length check: the server is asked once and answers that the
    // article does not exist.
    EXPECT_EQ(dm.getArtikelInfo(1, QString(18, QLatin1Char('9'))).rez,
              QStringLiteral("Artikel 999999999999999999 ne obstaja."));
    EXPECT_EQ(server().executions(), 1);
}

TEST_F(CodeListRefresh, ApostropheInTheArticleCodeIsSentSafely) {
    ASSERT_EQ(dm.PrenosSifrantov(1, progress, QString()), kOK);
    // The apostrophe reaches the server without breaking the request; the unknown code changes no
    // row, so the count stays.
    EXPECT_EQ(dm.PrenosSifrantov(1, progress, QStringLiteral("A'B")), kOK);
    EXPECT_EQ(count("ZJ_ARTIKEL", 1), kArticles);
}

using PriceRefresh = StoreTest;

TEST_F(PriceRefresh, WritesTheRealPriceOfOneArticleOfOneSupplier) {
    // Article 20 has a price of its own for the partner, so its real price differs from the list
    // price.
    const testserver::DemoArticle a = testserver::demoArticle(20);
    ASSERT_TRUE(a.cenaKupca17);
    // The same code under both suppliers, each with price 1 and RABAT_ART_KUP 1, so a write to the
    // wrong supplier would show.
    for (int supplier : {1, 2}) {
        data::Query q(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, PRODAJNA_CENA, "
                                                      "RABAT_ART_KUP) VALUES (:D, :S, 1, 1)"));
        q.setParam("D", supplier);
        q.setParam("S", a.sifra);
        q.execSQL();
    }
    EXPECT_EQ(dm.UpdateArtikelSPravimiPodatki(1, a.sifra), kOK);
    // Ordered by supplier, the first record is supplier 1's updated row and the next one is
    // supplier 2's untouched row.
    data::Query q(dm.ADConnection, QStringLiteral("SELECT * FROM ZJ_ARTIKEL WHERE SIFRA = :S ORDER BY SIFRA_DOBAVITELJ"));
    q.setParam("S", a.sifra);
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName("PRODAJNA_CENA").asFloat(), a.cenaKupca17->cena);
    EXPECT_DOUBLE_EQ(q.fieldByName("RABAT").asFloat(), a.cenaKupca17->rabat);
    EXPECT_DOUBLE_EQ(q.fieldByName("ZALOGA").asFloat(), roundStock(demoStock(a)));
    EXPECT_EQ(q.fieldByName("RABAT_ART_KUP").asInteger(), 0);
    q.next();
    EXPECT_DOUBLE_EQ(q.fieldByName("PRODAJNA_CENA").asFloat(), 1.0);
    EXPECT_EQ(q.fieldByName("RABAT_ART_KUP").asInteger(), 1);
}

// A server that keeps the contract refuses an article it does not know with a text, and the row
// stays as it was.
TEST_F(PriceRefresh, AnUnknownArticlesRefusalIsShownAndChangesNothing) {
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP) "
         "VALUES (1, 'NI''MA', 5, 5, 5, 1)");
    EXPECT_EQ(dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("NI'MA")), QStringLiteral("Artikel NI'MA ne obstaja."));
    // 5 + 5 + 5 + 1 = 16 only if price, stock, discount and RABAT_ART_KUP all kept their values;
    // the SQL doubles the apostrophe of the code.
    EXPECT_EQ(scalar("SELECT PRODAJNA_CENA + ZALOGA + RABAT + RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = 'NI''MA'").toDouble(), 16.0);
}

// A server that answers an unknown article with no rows gets zeros written, as the real price.
TEST_F(PriceRefresh, AnAnswerWithoutRowsWritesZeros) {
    testserver::Control c;
    // This steering makes the server return an empty result for an unknown code instead of a
    // refusal text.
    c.unknownArticleWithoutRows = true;
    steer(c);
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP) "
         "VALUES (1, 'NIMA', 5, 5, 5, 1)");
    const TArtData d = dm.getArtikelInfo(1, QStringLiteral("NIMA"));
    EXPECT_EQ(d.rez, kOK);
    // With no rows the info call still reports OK, with a price of 0.
    EXPECT_EQ(d.cena, 0.0);
    EXPECT_EQ(dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("NIMA")), kOK);
    // Price, stock, discount and RABAT_ART_KUP all become 0, so their sum is 0.
    EXPECT_EQ(scalar("SELECT PRODAJNA_CENA + ZALOGA + RABAT + RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = 'NIMA'").toDouble(), 0.0);
}

TEST_F(PriceRefresh, FailuresAreResultTextsAndChangeNothing) {
    // Before any supplier is loaded, a code without a record leaves no warehouse list.
    EXPECT_EQ(dm.UpdateArtikelSPravimiPodatki(99, QStringLiteral("000010")), QString::fromUtf8("Skladišče ni definirano!"));

    // Supplier 2 is on the unreachable server, so the call fails while connecting and the stored
    // price 5 stays.
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, PRODAJNA_CENA) VALUES (2, '000010', 5)");
    const QString rez = dm.UpdateArtikelSPravimiPodatki(2, QStringLiteral("000010"));
    EXPECT_TRUE(rez.startsWith(QStringLiteral("odpri_q: Napaka pri klicu servisa"))) << qPrintable(rez);
    EXPECT_EQ(scalar("SELECT PRODAJNA_CENA FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 2").toDouble(), 5.0);

    testserver::Control c;
    // raiseError makes the server raise; the store returns that error inside its own prefixed text
    // instead of throwing.
    c.raiseError = QStringLiteral("Poizvedba ni uspela.");
    steer(c);
    const QString raised = dm.UpdateArtikelSPravimiPodatki(1, QStringLiteral("000010"));
    EXPECT_TRUE(raised.startsWith(QStringLiteral("Napaka pri prenosu postavke: "))) << qPrintable(raised);
    EXPECT_TRUE(raised.contains(QStringLiteral("Poizvedba ni uspela."))) << qPrintable(raised);
}

} // namespace
