/*
 * Tests the demo supplier's test server over the real remote-methods client. Article, group and
 * merchandise-group queries go through PrenesiDataSet, and the server's refusals of bad
 * credentials, unscrambled SQL and non-select SQL are checked. PING, DBGETPARTNERINFO and unknown
 * functions go through ExecuteFunc. Separate tests register the demo supplier in a client database
 * and start and stop the standalone testserver program. Expected values come from demoArticle(i),
 * so the test and the server read from the same generated catalogue.
 */
#include "SupplierServerFixture.h"

#include "serverlink/SessionGuid.h"
#include "serverlink/uDSClasses.h"
#include "store/uDMMain.h"
#include "tests/CaseName.h"
#include "testserver/DemoSupplier.h"

#include <QProcess>

using testserver::demoArticle;
using var::Variant;

namespace {

// One session text, built from SessionGuid as UTF-16, is passed on every remote call in this file.
const QString kSession = QString::fromUtf16(SessionGuid);

// The client's remote article query, as the code-list refresh builds it.
QString articleQuery(int kupec, const QString& skladisceZaloga, const QString& forceArt,
                     const QString& prostoC1) {
    // The PROSTO_C1 column is always present. With no free column it is an empty char(60) cast;
    // with prostoC1 "OPOMBA" it becomes ", a.OPOMBA as PROSTO_C1", read from ZJ_ARTIKEL.
    const QString free = prostoC1.isEmpty()
                             ? QStringLiteral(", cast('' as char(60)) as PROSTO_C1")
                             : QStringLiteral(", a.") + prostoC1 + QStringLiteral(" as PROSTO_C1");
    // Calls the stock-and-price procedure with the partner, the quoted warehouse list, the current
    // time and forceArt, then joins ZJ_ARTIKEL on SIFRA. The tests show that an empty forceArt
    // answers every article and an article code answers one row.
    return QStringLiteral(
               " select dszc.*, a.ENOTA, a.NAZIV2, a.GRUPA, a.STOPNJA_DDV, a.PRODAJNA_CENA, a.KOLICINA, "
               "a.IDENT, a.BLAGOVNA_SKUPINA ") +
           free + QStringLiteral(" from zj_dobi_artikle_zalogo_in_cene(") + QString::number(kupec) +
           QStringLiteral(",'") + skladisceZaloga + QStringLiteral("',  current_timestamp, '") + forceArt +
           QStringLiteral("') dszc ") + QStringLiteral("  left join ZJ_ARTIKEL a on a.SIFRA = dszc.SIFRA");
}

// Each helper opens its own connection through connect(), so no call depends on a connection left
// open by an earlier one.
class TestServer : public SupplierServerTest {
protected:
    // Runs a remote query with the demo account (or the given credentials); returns Rez and fills rows.
    QString query(const QString& sql, data::MemTable& rows, Variant* packetOut = nullptr,
                  const QString& u = user(), const QString& p = password()) {
        // Only the SQL is scrambled here; u and p are sent exactly as given, so callers that
        // override them must scramble them themselves. The packet starts null so that a refused
        // query leaves it null.
        auto c = connect();
        TBrimoRemoteMethodsClient proxy(c.get());
        Variant packet = Variant::null();
        QString rez;
        proxy.PrenesiDataSet(kPartner, u, p, ScrambleAndEncode(sql, ScrambleKey), packet, rez, kSession,
                             false, false);
        // The raw packet is copied out before it is loaded into rows, so the refusal tests can
        // check it is null.
        if (packetOut)
            *packetOut = packet;
        rows.setData(packet);
        return rez;
    }
    // Returns the function's answer, while rez receives the server's result text ("OK" or a
    // refusal).
    Variant call(const QString& func, const Variant& params, QString& rez) {
        auto c = connect();
        TBrimoRemoteMethodsClient proxy(c.get());
        return proxy.ExecuteFunc(kPartner, user(), password(), func, params, rez, kSession);
    }
};

// Checks the exact column order, including the joined ZJ_ARTIKEL columns and PROSTO_C1 at the end.
TEST_F(TestServer, TheArticleQueryAnswersEveryArticleWithStockOverTheListedWarehouses) {
    data::MemTable rows;
    ASSERT_EQ(query(articleQuery(kPartner, warehouseLiteral("1, 2", 1), "", ""), rows), "OK");

    QStringList names;
    for (const auto& f : rows.fieldDefs())
        names << f.name;
    EXPECT_EQ(names, (QStringList{"SIFRA", "NAZIV", "CENA", "TOTAL_ZALOGA", "RABAT", "RABAT_ART_KUP", "ENOTA",
                                  "NAZIV2", "GRUPA", "STOPNJA_DDV", "PRODAJNA_CENA", "KOLICINA", "IDENT",
                                  "BLAGOVNA_SKUPINA", "PROSTO_C1"}));
    // There is one row per demo article; with an empty forceArt nothing is filtered out.
    ASSERT_EQ(rows.recordCount(), kArticles);
    // Rows and demoArticle indices both start at 1 and advance together, so the server must answer
    // the articles in catalogue order.
    for (int i = 1; !rows.eof(); ++i, rows.next()) {
        const auto a = demoArticle(i);
        SCOPED_TRACE(a.sifra.toStdString());
        EXPECT_EQ(rows.fieldByName("SIFRA").asString(), a.sifra);
        EXPECT_EQ(rows.fieldByName("NAZIV").asString(), a.naziv);
        EXPECT_DOUBLE_EQ(rows.fieldByName("CENA").asFloat(), a.prodajnaCena);
        EXPECT_DOUBLE_EQ(rows.fieldByName("RABAT").asFloat(), 5.0); // the partner's general discount
        // RABAT_ART_KUP is 1 when the discount is the partner's general one; compare the 0 for the
        // article with its own price in the next test.
        EXPECT_EQ(rows.fieldByName("RABAT_ART_KUP").asInteger(), 1);
        // Stock is summed over the two listed warehouses; a missing value counts as 0, so stock 3
        // in warehouse 1 and none in warehouse 2 gives 3. Only an article with no stock in either
        // warehouse gets NULL rather than 0.
        if (a.zaloga[0] || a.zaloga[1])
            EXPECT_DOUBLE_EQ(rows.fieldByName("TOTAL_ZALOGA").asFloat(),
                             a.zaloga[0].value_or(0) + a.zaloga[1].value_or(0));
        else
            EXPECT_TRUE(rows.fieldByName("TOTAL_ZALOGA").isNull());
        EXPECT_EQ(rows.fieldByName("ENOTA").asString(), a.enota);
        EXPECT_EQ(rows.fieldByName("NAZIV2").asString(), a.naziv2);
        EXPECT_EQ(rows.fieldByName("GRUPA").asString(), a.grupa);
        EXPECT_EQ(rows.fieldByName("STOPNJA_DDV").asInteger(), a.stopnjaDdv);
        EXPECT_EQ(rows.fieldByName("BLAGOVNA_SKUPINA").asInteger(), a.blagovnaSkupina);
        EXPECT_DOUBLE_EQ(rows.fieldByName("KOLICINA").asFloat(), a.kolicina);
        EXPECT_EQ(rows.fieldByName("IDENT").asInteger(), a.ident);
        EXPECT_EQ(rows.fieldByName("PROSTO_C1").asString(), QString());
    }
}

// Article 10 has a price of its own for partner 17, and that price replaces both the list price
// and the general discount.
TEST_F(TestServer, OneArticleAnswersThePartnersOwnPriceAndDiscount) {
    data::MemTable rows;
    const auto a = demoArticle(10);
    ASSERT_EQ(query(articleQuery(kPartner, warehouseLiteral("3", 0), a.sifra, ""), rows), "OK");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.fieldByName("CENA").asFloat(), a.cenaKupca17->cena);
    EXPECT_DOUBLE_EQ(rows.fieldByName("RABAT").asFloat(), 7.5);
    EXPECT_EQ(rows.fieldByName("RABAT_ART_KUP").asInteger(), 0);
    // With only warehouse 3 listed, the total is just that article's third stock entry.
    EXPECT_DOUBLE_EQ(rows.fieldByName("TOTAL_ZALOGA").asFloat(), *a.zaloga[2]);

    // An article without a price of the partner's own has the list price and the general discount.
    ASSERT_EQ(query(articleQuery(kPartner, warehouseLiteral("", 2), demoArticle(11).sifra, ""), rows), "OK");
    // Article 11, with an empty warehouse list, shows the fallback: the list price and RABAT 5.0.
    EXPECT_DOUBLE_EQ(rows.fieldByName("CENA").asFloat(), demoArticle(11).prodajnaCena);
    EXPECT_DOUBLE_EQ(rows.fieldByName("RABAT").asFloat(), 5.0);
    EXPECT_TRUE(rows.fieldByName("TOTAL_ZALOGA").isNull()); // every eleventh article has no stock
}

// With "OPOMBA" as the free column, each row carries that article's note, and an article with no
// note gives an empty text. Row count is not checked here.
TEST_F(TestServer, AFreeColumnIsTheArticleTablesColumn) {
    data::MemTable rows;
    ASSERT_EQ(query(articleQuery(kPartner, warehouseLiteral("1", 0), "", "OPOMBA"), rows), "OK");
    for (int i = 1; !rows.eof(); ++i, rows.next())
        EXPECT_EQ(rows.fieldByName("PROSTO_C1").asString(), demoArticle(i).opomba.value_or(QString())) << i;
}

TEST_F(TestServer, GroupsAndMerchandiseGroupsAnswerTheirCodesAndNames) {
    data::MemTable rows;
    // Group codes come back as strings and merchandise-group codes as integers, so field types are
    // checked alongside counts.
    ASSERT_EQ(query("select SIFRA, NAZIV from ZJ_GRUPA WHERE SIFRA is not null", rows), "OK");
    EXPECT_EQ(rows.recordCount(), 8);
    EXPECT_EQ(rows.fieldDefs()[0].type, data::FieldType::String);
    ASSERT_EQ(query("select SIFRA, NAZIV from ZJ_BLAGOVNA WHERE SIFRA is not null", rows), "OK");
    EXPECT_EQ(rows.recordCount(), 5);
    EXPECT_EQ(rows.fieldDefs()[0].type, data::FieldType::Integer);
    // After the query the cursor is on the first record, so this checks the first merchandise
    // group's name.
    EXPECT_EQ(rows.fieldByName("NAZIV").asString(), "Trgovsko blago");
}

struct RefusedQueryCase {
    const char* name;
    QString sql;
    // A null QString in user or password means "use the fixture's account"; an empty but non-null
    // "" is sent as it stands (see EmptyCredentials).
    QString user;
    QString password;
    // Only the start is compared, because the SQL-error text goes on with the database's own
    // message.
    const char* rez; // the start of the result text
};

class RefusedQuery : public TestServer, public testing::WithParamInterface<RefusedQueryCase> {};

TEST_P(RefusedQuery, AnswersASlovenianResultTextAndNoPacket) {
    const auto& c = GetParam();
    data::MemTable rows;
    Variant packet;
    // isNull, not isEmpty, decides the fallback, which is what lets the empty-credentials case
    // reach the server.
    const QString rez = query(c.sql, rows, &packet, c.user.isNull() ? user() : c.user,
                              c.password.isNull() ? password() : c.password);
    EXPECT_TRUE(rez.startsWith(QString::fromUtf8(c.rez))) << qPrintable(rez);
    EXPECT_TRUE(packet.isNull());
}

const QString kSelect = QStringLiteral("select SIFRA from ZJ_GRUPA");

// Four cases differ only in the account and expect the same login refusal; the last two use the
// demo account with SQL that is not a select or names a missing column.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedQuery,
    testing::Values(RefusedQueryCase{"WrongPassword", kSelect, QString(),
                                     ScrambleAndEncode(QStringLiteral("napak"), ScrambleKey),
                                     "Napačno uporabniško ime ali geslo."},
                    RefusedQueryCase{"OtherPartnersUser", kSelect,
                                     ScrambleAndEncode(QStringLiteral("novak"), ScrambleKey), QString(),
                                     "Napačno uporabniško ime ali geslo."},
                    RefusedQueryCase{"EmptyCredentials", kSelect, QStringLiteral(""), QStringLiteral(""),
                                     "Napačno uporabniško ime ali geslo."},
                    RefusedQueryCase{"CredentialsNotEncoded", kSelect, QStringLiteral("trgovina!"), QString(),
                                     "Napačno uporabniško ime ali geslo."},
                    RefusedQueryCase{"NotASelect", QStringLiteral("delete from ZJ_ARTIKEL"), QString(),
                                     QString(), "Strežnik izvaja samo poizvedbe SELECT."},
                    RefusedQueryCase{"SqlError", QStringLiteral("select NI_STOLPCA from ZJ_GRUPA"), QString(),
                                     QString(), "Napaka v poizvedbi: "}),
    CaseName());

// Bypasses query(), which always scrambles, to send plain SQL. The server must reject the encoding
// before it ever runs the text as SQL.
TEST_F(TestServer, AQueryTextThatIsNotEncodedIsRefused) {
    auto c = connect();
    TBrimoRemoteMethodsClient proxy(c.get());
    Variant packet = Variant::null();
    QString rez;
    proxy.PrenesiDataSet(kPartner, user(), password(), "select * from ZJ_GRUPA", packet, rez, kSession, false,
                         false);
    EXPECT_EQ(rez, "Besedilo poizvedbe ni pravilno zakodirano.");
}

TEST_F(TestServer, PingAnswersOkForTheAccount) {
    QString rez;
    EXPECT_EQ(call("PING", Variant::null(), rez), Variant(QStringLiteral("PONG")));
    EXPECT_EQ(rez, "OK");
}

// params holds the partner and outlet numbers. answer is the expected [partner name, discount,
// outlet name] array, or null on refusal.
struct PartnerInfoCase {
    const char* name;
    Variant params;
    const char* rez;
    Variant answer;
};

class PartnerInfo : public TestServer, public testing::WithParamInterface<PartnerInfoCase> {};

TEST_P(PartnerInfo, AnswersTheNamesAndDiscountOrAResultText) {
    QString rez;
    EXPECT_EQ(call("DBGETPARTNERINFO", GetParam().params, rez), GetParam().answer);
    EXPECT_EQ(rez, QString::fromUtf8(GetParam().rez));
}

// Builds the three-element answer; outlet is "" when outlet 0 is asked for.
Variant partnerAnswer(const char* partner, double rabat, const char* outlet) {
    return Variant::array(
        {Variant(QString::fromUtf8(partner)), Variant(rabat), Variant(QString::fromUtf8(outlet))});
}

// Outlet 0 gives an empty outlet name with "OK". An unknown partner or outlet gives null and a
// message naming the numbers. A non-array or a text element gives the shape message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartnerInfo,
    testing::Values(
        PartnerInfoCase{"WithOutlet", Variant::array({Variant(17), Variant(2)}), "OK",
                        partnerAnswer("Trgovina Pri Lipi d.o.o.", 5.0, "Prodajalna Ob Savi")},
        PartnerInfoCase{"WithoutOutlet", Variant::array({Variant(18), Variant(0)}), "OK",
                        partnerAnswer("Železnina Novak s.p.", 2.5, "")},
        PartnerInfoCase{"UnknownPartner", Variant::array({Variant(99), Variant(0)}), "Partner 99 ne obstaja.",
                        Variant::null()},
        PartnerInfoCase{"UnknownOutlet", Variant::array({Variant(17), Variant(9)}),
                        "Prodajalna 9 partnerja 17 ne obstaja.", Variant::null()},
        PartnerInfoCase{"NotAnArray", Variant::null(),
                        "DBGETPARTNERINFO pričakuje polje dveh celih števil: partner in prodajalna.",
                        Variant::null()},
        PartnerInfoCase{"TextElements", Variant::array({Variant(QStringLiteral("x")), Variant(1)}),
                        "DBGETPARTNERINFO pričakuje polje dveh celih števil: partner in prodajalna.",
                        Variant::null()}),
    CaseName());

TEST_F(TestServer, AFunctionItDoesNotOfferIsAResultText) {
    QString rez;
    EXPECT_TRUE(call("DBNEZNANO", Variant::null(), rez).isNull());
    EXPECT_EQ(rez, "Funkcija DBNEZNANO na tem strežniku ni na voljo.");
}

// The second registration on the same port finds the existing row: it returns the same code with
// added false, and the table still holds one row.
TEST(DemoSupplier, IsAddedOnceToTheClientsDatabase) {
    testdb::TempDatabase db;
    const auto [sifra, added] = testserver::registerDemoSupplier(db.params(), 8211);
    EXPECT_TRUE(added);
    const auto [again, addedAgain] = testserver::registerDemoSupplier(db.params(), 8211);
    EXPECT_EQ(again, sifra);
    EXPECT_FALSE(addedAgain);

    data::Connection c(db.params());
    data::Query q(c, QStringLiteral("SELECT * FROM DOBAVITELJ"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("HOST").asString(), "127.0.0.1");
    EXPECT_EQ(q.fieldByName("PORT").asInteger(), 8211);
    EXPECT_EQ(q.fieldByName("PARTNER").asInteger(), 17);
    EXPECT_EQ(q.fieldByName("AUSERNAME").asString(), "trgovina");
    // The account is stored in DOBAVITELJ in plain text, unlike the scrambled values sent on the
    // wire.
    EXPECT_EQ(q.fieldByName("APASSWORD").asString(), "geslo123");
    EXPECT_EQ(q.fieldByName("SKLADISCE_ZALOGA").asString(), "1, 2");
}

// Starts the program and returns what it printed up to the line that it listens, with its port.
std::pair<QString, QString> startProgram(QProcess& server, const QStringList& arguments) {
    // Returns an empty pair if the process does not start in time, so the caller's port check
    // fails with empty output.
    server.start(testdb::programFolder() + QStringLiteral("testserver"), arguments);
    if (!server.waitForStarted(remotetest::kPatienceMs))
        return {};
    QString out;
    // Reading stops once the listening line appears, or when waitForReadyRead returns false after
    // 60 s without output or on process exit.
    while (!out.contains("posluša") && server.waitForReadyRead(60000))
        out += QString::fromUtf8(server.readAllStandardOutput());
    // If the line never appeared, captured(1) is empty, which the tests assert against.
    const auto port = QRegularExpression(QStringLiteral("posluša na 127\\.0\\.0\\.1:(\\d+)")).match(out);
    // Standard error is appended so a failed start shows the program's complaints in the assertion
    // message.
    return {out + QString::fromUtf8(server.readAllStandardError()), port.captured(1)};
}

// With "--port 0" the program reports the port it got, which the test parses. "--register" adds
// the demo supplier to the client database and prints "dodan v". "--until-eof" makes it end when
// its input closes.
TEST(TestServerProgram, ServesOnThePortItNamesAndRegistersTheDemoSupplier) {
    testdb::TempDatabase client;
    QTemporaryDir data;
    QProcess server;
    const auto [out, port] = startProgram(server, {"--port", "0", "--articles", "5", "--data", data.path(),
                                                   "--register", client.path, "--until-eof"});
    ASSERT_FALSE(port.isEmpty()) << qPrintable(out);
    EXPECT_TRUE(out.contains("dodan v")) << qPrintable(out);

    // Connects straight to the parsed port instead of through a fixture, because the server here
    // is the separate process.
    remote::Connection c;
    c.params() << "HostName=127.0.0.1"
               << "Port=" + port;
    c.setConnected(true);
    TBrimoRemoteMethodsClient proxy(&c);
    QString rez;
    Variant packet = Variant::null();
    proxy.PrenesiDataSet(
        17, ScrambleAndEncode(QStringLiteral("trgovina"), ScrambleKey),
        ScrambleAndEncode(QStringLiteral("geslo123"), ScrambleKey),
        ScrambleAndEncode(QStringLiteral("select count(*) as N from ZJ_ARTIKEL"), ScrambleKey), packet, rez,
        kSession, false, false);
    EXPECT_EQ(rez, "OK");
    data::MemTable rows;
    rows.setData(packet);
    // The count matches "--articles 5", showing the program built its catalogue from the argument.
    EXPECT_EQ(rows.fieldByName("N").asInteger(), 5);
    c.setConnected(false);

    // Closing stdin is the shutdown signal that "--until-eof" waits for; the program must then
    // exit normally with code 0.
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(remotetest::kPatienceMs));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

TEST(TestServerProgram, EndsInOrderOnATerminationSignal) {
    QProcess server;
    const auto [out, port] = startProgram(server, {"--port", "0", "--articles", "3"});
    ASSERT_FALSE(port.isEmpty()) << qPrintable(out);
    // QProcess::terminate sends a termination signal. A clean exit with code 0 shows the program
    // handles it rather than being killed.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(remotetest::kPatienceMs));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

} // namespace
