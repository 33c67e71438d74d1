/*
 * Tests TdmSync, which loads one supplier's server settings from the DOBAVITELJ table through
 * TdmMain's qTemp query. It then calls that server's ExecuteFunc command through ExecuteFunc, or
 * runs a remote query through odpri_q. The Link fixture gives each test a temporary client
 * database and a test server from SupplierServerTest, which records calls and counts executions
 * and open connections. That server can be steered to delay, raise errors, drop the connection or
 * answer with odd result texts. The tests check what setDobavitelj loads, the arguments sent with
 * scrambled credentials and SQL, the text left in rez on each failure path, that a caller's packet
 * is kept when no packet comes, and that no connection stays open.
 */
#include "SupplierRow.h"
#include "SupplierServerFixture.h"

#include "platform/data/MemTable.h"
#include "serverlink/SessionGuid.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "tests/CaseName.h"

using remote::Value;
using remotetest::eventually;
using var::Variant;

namespace {

// Starts every connect-failure text; failureText appends host, port and message in the order the
// link writes them.
const QString kFailurePrefix = QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik ");

// For example failureText("", 0, "Strežnik ni podan.") gives the prefix, then " na portu: 0. Opis
// napake: Strežnik ni podan.", so an empty host leaves two blanks after the prefix's last word.
QString failureText(const QString& host, int port, const QString& message) {
    return kFailurePrefix + host + " na portu: " + QString::number(port) + ". Opis napake: " + message;
}

// The link against a client database of its own and the test server: supplier 1 points at the
// server with the demo account, supplier 2 at a port where nothing listens.
class Link : public SupplierServerTest {
protected:
    testdb::TempDatabase db;
    TdmMain dm;
    // Built with dm, so it reads suppliers through dm's connection and qTemp rather than the
    // global dmMain.
    TdmSync sync{&dm};
    // A port with no listener, used to get a refused connection.
    quint16 deadPort = remotetest::closedPort();

    void SetUp() override {
        // The base SetUp runs first so port() is known before supplier 1 stores it.
        SupplierServerTest::SetUp();
        dm.ADConnection.setParams(db.params());
        // The connection must be open before addSupplier writes through it.
        dm.ADConnection.open();
        addSupplier(1, "127.0.0.1", port(), kPartner, "trgovina", "geslo123");
        addSupplier(2, "127.0.0.1", deadPort, 18, "novak", "čebela7");
    }

    // Takes QVariants so a test can store NULL in any column, as supplier 3 does.
    void addSupplier(int sifra, const QVariant& host, const QVariant& port, const QVariant& partner,
                     const QVariant& user, const QVariant& password) {
        testdb::SupplierRow{.sifra = sifra, .host = host, .port = port, .partner = partner, .ausername = user, .apassword = password}
            .insert(dm.ADConnection);
    }

    void odpri_q(const QString& sql, Variant& packet, QString& rez, quint16 toPort = 0,
                 const QString& u = "trgovina", const QString& p = "geslo123") {
        sync.odpri_q(kPartner, "127.0.0.1", toPort ? toPort : port(), u, p, sql, packet, rez, false);
    }
};

TEST_F(Link, StartsWithNoSupplierAndTouchesNothingWhenMade) {
    EXPECT_EQ(sync.Dobavitelj(), 0);
    EXPECT_EQ(sync.Port(), 0);
    EXPECT_EQ(sync.Partner(), 0);
    EXPECT_EQ(sync.Host(), QString());
    EXPECT_EQ(sync.Username(), QString());
    EXPECT_EQ(sync.Password(), QString());
    // Making the link reaches no server.
    EXPECT_EQ(server().executions(), 0);
}

TEST_F(Link, LoadingASupplierKeepsItsServerAndScrambledCredentials) {
    sync.setDobavitelj(1);
    EXPECT_EQ(sync.Dobavitelj(), 1);
    EXPECT_EQ(sync.Host(), "127.0.0.1"); // without the blanks of the fixed-width column
    EXPECT_EQ(sync.Port(), port());
    EXPECT_EQ(sync.Partner(), kPartner);
    // Credentials are kept scrambled: each is ScrambleAndEncode of the stored text with
    // ScrambleKey.
    EXPECT_EQ(sync.Username(), ScrambleAndEncode(QStringLiteral("trgovina"), ScrambleKey));
    EXPECT_EQ(sync.Password(), ScrambleAndEncode(QStringLiteral("geslo123"), ScrambleKey));
    // qTemp is closed after the load and keeps its statement with the :DOBAVITELJ parameter.
    EXPECT_FALSE(dm.qTemp.isOpen());
    EXPECT_EQ(dm.qTemp.sql(), "SELECT * FROM DOBAVITELJ WHERE SIFRA = :DOBAVITELJ");
    // The local store's own settings are another copy.
    EXPECT_EQ(dm.Dobavitelj(), 0);
    EXPECT_EQ(dm.Host(), QString());
}

TEST_F(Link, NullColumnsLoadAsEmptyAndZero) {
    addSupplier(3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    sync.setDobavitelj(1);
    // Supplier 1 is loaded first to show that the NULL row clears its values rather than leaving
    // them.
    sync.setDobavitelj(3);
    EXPECT_EQ(sync.Host(), QString());
    EXPECT_EQ(sync.Port(), 0);
    EXPECT_EQ(sync.Partner(), 0);
    EXPECT_EQ(sync.Username(), QString());
    EXPECT_EQ(sync.Password(), QString());
}

TEST_F(Link, ACodeWithoutARowSendsNothingToThePreviousSuppliersServer) {
    sync.setDobavitelj(1);
    // Code 99 has no row: the code is kept and every other setting is cleared, so the call below
    // fails on an empty host and port 0 instead of reaching supplier 1's server.
    sync.setDobavitelj(99);
    EXPECT_EQ(sync.Dobavitelj(), 99);
    EXPECT_EQ(sync.Host(), QString());
    EXPECT_EQ(sync.Port(), 0);
    EXPECT_EQ(sync.Partner(), 0);
    EXPECT_EQ(sync.Username(), QString());
    QString rez;
    EXPECT_TRUE(sync.ExecuteFunc("DBGETNAROCILOINFO", Variant::null(), rez).isNull());
    EXPECT_EQ(rez, failureText("", 0, "Strežnik ni podan."));
    EXPECT_EQ(server().executions(), 0);
    EXPECT_FALSE(dm.qTemp.isOpen());
}

TEST_F(Link, ALoadingErrorReachesTheWriterWithTheQueryClosed) {
    // This DOBAVITELJ has no APASSWORD column.
    testdb::TempDatabase broken(
        {QStringLiteral("CREATE TABLE DOBAVITELJ (SIFRA INTEGER, HOST CHAR(100), PORT INTEGER, "
                        "PARTNER INTEGER, AUSERNAME CHAR(24))"),
         QStringLiteral("INSERT INTO DOBAVITELJ VALUES (5, 'streznik', 211, 17, 'ana')")});
    TdmMain other;
    other.ADConnection.setParams(broken.params());
    TdmSync link(&other);
    // The load throws, yet the code, host, port and username read stay set, the password stays
    // empty and qTemp is closed.
    EXPECT_THROW(link.setDobavitelj(5), data::DbError);
    EXPECT_EQ(link.Dobavitelj(), 5);
    EXPECT_EQ(link.Host(), "streznik");
    EXPECT_EQ(link.Port(), 211);
    EXPECT_EQ(link.Username(), ScrambleAndEncode(QStringLiteral("ana"), ScrambleKey));
    EXPECT_EQ(link.Password(), QString());
    EXPECT_FALSE(other.qTemp.isOpen());
}

TEST_F(Link, TheGlobalLocalStoreServesWhenNoneIsGiven) {
    TdmMain* const saved = dmMain;
    dmMain = &dm;
    // A TdmSync made without a TdmMain uses the global dmMain, swapped in here only for the load
    // and put back before the checks.
    TdmSync link;
    link.setDobavitelj(1);
    dmMain = saved;
    EXPECT_EQ(link.Port(), port());
}

TEST_F(Link, ExecuteFuncCallsTheCurrentSuppliersServer) {
    sync.setDobavitelj(1);
    QString rez = "prejšnje";
    // The preset "prejšnje" is replaced with "OK" on success.
    EXPECT_EQ(sync.ExecuteFunc("PING", Variant::null(), rez), Variant(QStringLiteral("PONG")));
    EXPECT_EQ(rez, "OK");
    const auto seen = server().lastCall();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->commandText, "TBrimoRemoteMethods.ExecuteFunc");
    // Arguments go out in this order: partner, user, password, function name, parameters, the
    // result text sent as "OK", and the session GUID.
    EXPECT_EQ(seen->values[0], Value::int32(kPartner));
    EXPECT_EQ(seen->values[1], Value::wideString(user()));
    EXPECT_EQ(seen->values[2], Value::wideString(password()));
    EXPECT_EQ(seen->values[3], Value::wideString("PING"));
    EXPECT_EQ(seen->values[4], Value::variant(Variant::null()));
    EXPECT_EQ(seen->values[5], Value::wideString("OK"));
    EXPECT_EQ(seen->values[6], Value::wideString(QString::fromUtf16(SessionGuid)));

    const Variant params = Variant::array({Variant(kPartner), Variant(1)});
    const Variant info = sync.ExecuteFunc("DBGETPARTNERINFO", params, rez);
    EXPECT_EQ(rez, "OK");
    EXPECT_EQ(info.at(2), Variant(QStringLiteral("Prodajalna Center")));
    // The caller's parameter array is unchanged after the call.
    EXPECT_EQ(params, Variant::array({Variant(kPartner), Variant(1)}));
}

TEST_F(Link, TheRemoteQuerySendsEverythingScrambledAndAnswersThePacket) {
    Variant packet = Variant::null();
    QString rez;
    const QString sql = QStringLiteral("select SIFRA, NAZIV from ZJ_GRUPA WHERE SIFRA is not null");
    odpri_q(sql, packet, rez);
    EXPECT_EQ(rez, "OK");
    data::MemTable rows;
    // The packet returned through the argument is loaded into a MemTable to read its rows.
    rows.setData(packet);
    EXPECT_EQ(rows.recordCount(), 8);
    EXPECT_EQ(rows.fieldByName("NAZIV").asString(), "Vijaki in matice");

    const auto seen = server().lastCall();
    EXPECT_EQ(seen->values[1], Value::wideString(user()));
    EXPECT_EQ(seen->values[2], Value::wideString(password()));
    // The SQL is scrambled with the same key as the credentials.
    EXPECT_EQ(seen->values[3], Value::wideString(ScrambleAndEncode(sql, ScrambleKey)));
    EXPECT_EQ(seen->values[4], Value::variant(Variant::null()));
    // A query sends an empty result text where ExecuteFunc sends "OK".
    EXPECT_EQ(seen->values[5], Value::wideString(QString()));
    EXPECT_EQ(seen->values[7], Value::boolean(false));
    EXPECT_EQ(seen->values[8], Value::boolean(false));
}

TEST_F(Link, TheArticleQueryOfTheCodeListRefreshRunsOnTheServersProcedure) {
    // The text exactly as the code-list refresh builds it, for partner 17, warehouses 1 and 2,
    // no free column and all articles.
    const QString sql = QStringLiteral(
        " select dszc.*, a.ENOTA, a.NAZIV2, a.GRUPA, a.STOPNJA_DDV, a.PRODAJNA_CENA, a.KOLICINA, a.IDENT, "
        "a.BLAGOVNA_SKUPINA , cast('' as char(60)) as PROSTO_C1 from "
        "zj_dobi_artikle_zalogo_in_cene(17,'''1'',''2''',"
        "  current_timestamp, '') dszc   left join ZJ_ARTIKEL a on a.SIFRA = dszc.SIFRA");
    Variant packet = Variant::null();
    QString rez;
    odpri_q(sql, packet, rez);
    ASSERT_EQ(rez, "OK");
    data::MemTable rows;
    rows.setData(packet);
    ASSERT_EQ(rows.recordCount(), kArticles);
    for (const char* column : {"SIFRA", "NAZIV", "CENA", "TOTAL_ZALOGA", "RABAT", "RABAT_ART_KUP", "ENOTA",
                               "NAZIV2", "GRUPA", "STOPNJA_DDV", "KOLICINA", "BLAGOVNA_SKUPINA", "PROSTO_C1"})
        EXPECT_GE(rows.fieldIndex(column), 0) << column;
    // Rows are expected in the order of the demo articles, counting from 1.
    for (int i = 1; !rows.eof(); ++i, rows.next()) {
        const auto a = testserver::demoArticle(i);
        EXPECT_EQ(rows.fieldByName("SIFRA").asString(), a.sifra);
        // TOTAL_ZALOGA is the sum of the two warehouse stocks, a missing one counting as 0.
        EXPECT_DOUBLE_EQ(rows.fieldByName("TOTAL_ZALOGA").asFloat(),
                         a.zaloga[0].value_or(0) + a.zaloga[1].value_or(0));
    }
}

struct UnreachableCase {
    const char* name;
    QString host;
    // A function of deadPort, because that port is only known once the fixture exists.
    std::function<int(quint16 dead)> port;
    QString message;
};

class Unreachable : public Link, public testing::WithParamInterface<UnreachableCase> {};

TEST_P(Unreachable, BothOperationsGiveTheConnectFailureText) {
    const auto& c = GetParam();
    const int p = c.port(deadPort);
    const QString full = failureText(c.host, p, c.message);
    const QString expected = full.left(full.indexOf(QChar(0)) < 0 ? full.size() : full.indexOf(QChar(0)));

    Variant packet = Variant(QStringLiteral("prejšnji paket"));
    QString rez = "prejšnje";
    sync.odpri_q(kPartner, c.host, p, "trgovina", "geslo123", "select 1 from rdb$database", packet, rez,
                 false);
    EXPECT_EQ(rez, expected);
    // With no answer, the caller's packet stays as it was.
    EXPECT_EQ(packet, Variant(QStringLiteral("prejšnji paket")));

    sync.setHost(c.host);
    // Host and port set directly, without loading a supplier, drive ExecuteFunc the same way.
    sync.setPort(p);
    rez = "prejšnje";
    EXPECT_TRUE(sync.ExecuteFunc("PING", Variant::null(), rez).isNull());
    EXPECT_EQ(rez, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unreachable,
    testing::Values(UnreachableCase{"Refused", "127.0.0.1", [](quint16 dead) { return int(dead); },
                                    "Povezava je bila zavrnjena."},
                    UnreachableCase{"NothingLoaded", "", [](quint16) { return 0; }, "Strežnik ni podan."},
                    UnreachableCase{"PortOutOfRange", "127.0.0.1", [](quint16) { return -5; },
                                    "Vrata -5 niso veljavna."},
                    UnreachableCase{"HostWithNul", QStringLiteral("127.0.0.1") + QChar(0) + "x",
                                    [](quint16 dead) { return int(dead); }, "cut"}),
    CaseName());

TEST_F(Link, ExecuteFuncBeforeAnySupplierUsesAnEmptyHostAndPortZero) {
    QString rez;
    EXPECT_TRUE(sync.ExecuteFunc("PING", Variant::null(), rez).isNull());
    // An empty host and port 0 leave two blanks after the prefix's last word and a 0 as the port.
    EXPECT_EQ(rez, "odpri_q: Napaka pri klicu servisa, preverite strežnik  na portu: 0. Opis napake: "
                   "Strežnik ni podan.");
}

TEST_F(Link, ALoadedSupplierWithoutAServerGivesTheConnectFailureText) {
    // Supplier 2 points at deadPort.
    sync.setDobavitelj(2);
    QString rez;
    EXPECT_TRUE(sync.ExecuteFunc("PING", Variant::null(), rez).isNull());
    EXPECT_EQ(rez, failureText("127.0.0.1", deadPort, "Povezava je bila zavrnjena."));
}

TEST_F(Link, AServerThatLeavesRezGivesOkForAFunctionAndEmptyForAQuery) {
    // The server leaves rez as sent, so the function returns the "OK" it sent and the query the
    // empty text it sent.
    steer({.leaveRez = true});
    sync.setDobavitelj(1);
    QString rez = "prejšnje";
    sync.ExecuteFunc("PING", Variant::null(), rez);
    EXPECT_EQ(rez, "OK");
    Variant packet;
    odpri_q("select 1 from rdb$database", packet, rez);
    EXPECT_EQ(rez, QString());
}

TEST_F(Link, ANulInRezCutsTheQuerysResultTextButNotTheFunctions) {
    const QString withNul = QStringLiteral("Napaka") + QChar(0) + QStringLiteral("skrito");
    steer({.rezText = withNul});
    sync.setDobavitelj(1);
    QString rez;
    sync.ExecuteFunc("PING", Variant::null(), rez);
    // ExecuteFunc returns the full text; odpri_q cuts it at the NUL.
    EXPECT_EQ(rez, withNul);
    Variant packet;
    odpri_q("select 1 from rdb$database", packet, rez);
    EXPECT_EQ(rez, "Napaka");
}

TEST_F(Link, ANullPacketKeepsTheCallersValueAndTheServersTextComesBack) {
    Variant packet = Variant(QStringLiteral("prejšnji paket"));
    QString rez;
    // A wrong password gives the server's own text in rez, and no packet replaces the caller's.
    odpri_q("select 1 from rdb$database", packet, rez, 0, "trgovina", "napačno");
    EXPECT_EQ(rez, "Napačno uporabniško ime ali geslo.");
    EXPECT_EQ(packet, Variant(QStringLiteral("prejšnji paket")));
}

TEST_F(Link, EmptyCredentialsAreSentAsEmptyText) {
    Variant packet;
    QString rez;
    odpri_q("select 1 from rdb$database", packet, rez, 0, "", "");
    // Empty credentials are sent as empty text.
    EXPECT_EQ(server().lastCall()->values[1], Value::wideString(QString()));
    EXPECT_EQ(server().lastCall()->values[2], Value::wideString(QString()));
    EXPECT_EQ(rez, "Napačno uporabniško ime ali geslo.");

    addSupplier(4, "127.0.0.1", port(), kPartner, "", "");
    sync.setDobavitelj(4);
    // An empty stored username loads as empty.
    EXPECT_EQ(sync.Username(), QString());
    sync.ExecuteFunc("PING", Variant::null(), rez);
    EXPECT_EQ(server().lastCall()->values[1], Value::wideString(QString()));
}

// An error after the connection is open: it reaches the caller, "OK" stays in the result text,
// the packet is untouched, and the server sees the connection closed.
struct CallErrorCase {
    const char* name;
    testserver::Control control;
    QString message;
};

class CallError : public Link, public testing::WithParamInterface<CallErrorCase> {};

TEST_P(CallError, ReachesTheCallerWithOkInTheResultText) {
    steer(GetParam().control);
    sync.setDobavitelj(1);
    QString rez = "prejšnje";
    try {
        sync.ExecuteFunc("PING", Variant::null(), rez);
        FAIL();
    } catch (const remote::RemoteError& e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
    EXPECT_EQ(rez, "OK");

    Variant packet = Variant(QStringLiteral("prejšnji paket"));
    rez = "prejšnje";
    try {
        odpri_q("select 1 from rdb$database", packet, rez);
        FAIL();
    } catch (const remote::RemoteError& e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
    EXPECT_EQ(rez, "OK");
    EXPECT_EQ(packet, Variant(QStringLiteral("prejšnji paket")));
    // The server closes connections on its own schedule, so the count is polled until it reaches
    // 0.
    EXPECT_TRUE(eventually([] { return server().openConnections() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallError,
    testing::Values(CallErrorCase{"RaisedInTheMethod",
                                  {.raiseError = QStringLiteral("Napaka v strežniški metodi.")},
                                  "Napaka v strežniški metodi."},
                    CallErrorCase{
                        "DroppedConnection", {.dropConnection = true}, "Strežnik je prekinil povezavo."}),
    CaseName());

TEST_F(Link, ADelayedAnswerStillArrives) {
    // A 300 ms delay still yields the normal answer.
    steer({.delayMs = 300});
    sync.setDobavitelj(1);
    QString rez;
    EXPECT_EQ(sync.ExecuteFunc("PING", Variant::null(), rez), Variant(QStringLiteral("PONG")));
    EXPECT_EQ(rez, "OK");
}

TEST_F(Link, AfterEveryKindOfOperationOnEveryPathNoConnectionStaysOpen) {
    sync.setDobavitelj(1);
    QString rez;
    Variant packet;
    // Each round runs six calls that reach execution; the query on deadPort never reaches the
    // server, so 5 rounds give 30.
    for (int round = 0; round < 5; ++round) {
        sync.ExecuteFunc("PING", Variant::null(), rez);
        odpri_q("select SIFRA from ZJ_GRUPA", packet, rez);
        odpri_q("select NAPAKA from ZJ_GRUPA", packet, rez);
        odpri_q("select 1 from rdb$database", packet, rez, deadPort);
        steer({.raiseError = QStringLiteral("x")});
        EXPECT_THROW(sync.ExecuteFunc("PING", Variant::null(), rez), remote::ServerError);
        EXPECT_THROW(odpri_q("select 1 from rdb$database", packet, rez), remote::ServerError);
        steer({.wrongKindAt = 7});
        EXPECT_THROW(sync.ExecuteFunc("PING", Variant::null(), rez), remote::ProtocolError);
        steer({});
    }
    EXPECT_EQ(server().executions(), 5 * 6);
    EXPECT_TRUE(eventually([] { return server().openConnections() == 0; }));
    // ExecuteFunc is called three times per round, 15 in all, each preparing the command once.
    EXPECT_EQ(server().prepareCounts()["TBrimoRemoteMethods.ExecuteFunc"], 5 * 3); // one per operation
}

TEST_F(Link, CreateRemoteConnectionGivesAnUnconnectedConnectionWithTheSevenLines) {
    std::unique_ptr<remote::Connection> c;
    sync.CreateRemoteConnection("streznik.example", 211, c);
    ASSERT_TRUE(c);
    // The connection is built but not connected, so the server sees no open connection.
    EXPECT_FALSE(c->connected());
    EXPECT_FALSE(c->loginPrompt);
    EXPECT_EQ(c->connectionName, "DataSnapCONNECTION");
    EXPECT_EQ(c->driverName, "DataSnap");
    EXPECT_EQ(c->params(), (QStringList{"DriverUnit=Data.DBXDataSnap", "CommunicationProtocol=tcp/ip",
                                        "DatasnapContext=datasnap/", "DriverAssemblyLoader=",
                                        "DriverName=DataSnap", "HostName=streznik.example", "Port=211"}));
    EXPECT_EQ(server().openConnections(), 0);
}

} // namespace
