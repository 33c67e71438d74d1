/*
 * Drives TBrimoRemoteMethodsClient over a real remote::Connection to the fixture's server, and
 * checks each method through the server's record of prepares, executions and the last call's
 * values. The Proxy fixture builds one connection and one proxy per test. Tests that need a second
 * proxy, or one built with false as its second argument, create it on the same connection. A proxy
 * prepares each method's command on that method's first call and reuses it afterwards. A call's
 * values are compared ordinal by ordinal, and the tests also pin the order in which answers are
 * read back and who deletes objects and datasets that are passed in or received.
 */
#include "SupplierServerFixture.h"

#include "serverlink/SessionGuid.h"
#include "serverlink/uDSClasses.h"
#include "tests/CaseName.h"

using remote::Value;
using testserver::commandText;
using var::Variant;

namespace {

// Passed as the session argument of every call, so it is expected at that ordinal in each recorded
// value list.
const QString kSession = QString::fromUtf16(SessionGuid);

// Objects and datasets that count their own end, to see who frees them.
struct Counted : remote::Marshallable {
    explicit Counted(int* ends) : ends(ends) {}
    ~Counted() override { ++*ends; }
    QJsonObject toJson() const override { return QJsonObject{{"ime", "povezava"}}; }
    int* ends;
};

// One String field and one row, so marshalling gives non-empty table bytes and recordCount() == 1
// shows the caller's table was left intact.
struct CountedTable : data::MemTable {
    explicit CountedTable(int* ends) : ends(ends) {
        addField("SIFRA", data::FieldType::String, 10);
        appendRow({QStringLiteral("A1")});
    }
    ~CountedTable() override { ++*ends; }
    int* ends;
};

class Proxy : public SupplierServerTest {
protected:
    // Declared before proxy, so it is built first; the proxy only receives its raw pointer.
    std::unique_ptr<remote::Connection> connection = connect();
    std::unique_ptr<TBrimoRemoteMethodsClient> proxy =
        std::make_unique<TBrimoRemoteMethodsClient>(connection.get());

    // The proxy goes before the connection, so in the ordinary case it is freed while its
    // connection still exists; the reverse order has its own test.
    void TearDown() override {
        proxy.reset();
        connection.reset();
        SupplierServerTest::TearDown();
    }

    // rez is in-out: passed by reference, sent as it stands, and overwritten with what the server
    // answers at that ordinal.
    Variant ping(TBrimoRemoteMethodsClient& p, QString& rez, const Variant& params = Variant::null()) {
        return p.ExecuteFunc(kPartner, user(), password(), "PING", params, rez, kSession);
    }
};

// The two pings share one prepared ExecuteFunc command, and PrenesiDataSet gets its own: 2
// prepares but 3 executions. Prepared commands belong to the proxy, not the connection, so a
// second proxy prepares ExecuteFunc again and its count reaches 2.
TEST_F(Proxy, PreparesEachMethodOnceAndTwoMethodsTwice) {
    QString rez = "OK";
    ping(*proxy, rez);
    ping(*proxy, rez);
    Variant packet = Variant::null();
    QString rez2;
    proxy->PrenesiDataSet(kPartner, user(), password(),
                          ScrambleAndEncode(QStringLiteral("select 1 from rdb$database"), ScrambleKey),
                          packet, rez2, kSession, false, false);
    const std::map<QString, int> expected{{commandText("ExecuteFunc"), 1},
                                          {commandText("PrenesiDataSet"), 1}};
    EXPECT_EQ(server().prepareCounts(), expected);
    EXPECT_EQ(server().executions(), 3);

    // Another proxy prepares anew.
    TBrimoRemoteMethodsClient second(connection.get());
    ping(second, rez);
    EXPECT_EQ(server().prepareCounts()[commandText("ExecuteFunc")], 2);
}

TEST_F(Proxy, AProxyFreedWithoutACallPreparesNothing) {
    { TBrimoRemoteMethodsClient unused(connection.get()); }
    EXPECT_TRUE(server().prepareCounts().empty());
}

TEST_F(Proxy, ExecuteFuncSendsEveryValueAsGivenAndReadsRezAndTheAnswer) {
    QString rez = "OK";
    const Variant params = Variant::null();
    const Variant answer = ping(*proxy, rez, params);
    EXPECT_EQ(answer, Variant(QStringLiteral("PONG")));
    EXPECT_EQ(rez, "OK");
    EXPECT_TRUE(params.isNull());
    const auto seen = server().lastCall();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->commandText, commandText("ExecuteFunc"));
    // Ordinals 0–7: the inputs in order, rez as sent, the session, and an empty Value in the
    // return slot, which the server fills rather than the caller.
    const std::vector<Value> sent{Value::int32(kPartner),          Value::wideString(user()),
                                  Value::wideString(password()),   Value::wideString("PING"),
                                  Value::variant(Variant::null()), Value::wideString("OK"),
                                  Value::wideString(kSession),     Value()};
    EXPECT_EQ(seen->values, sent);
}

TEST_F(Proxy, AnArrayArgumentIsUnchangedAfterTheCall) {
    const Variant params = Variant::array({Variant(kPartner), Variant(1)});
    const Variant copy = params;
    QString rez;
    const Variant answer =
        proxy->ExecuteFunc(kPartner, user(), password(), "DBGETPARTNERINFO", params, rez, kSession);
    EXPECT_EQ(params, copy);
    // Ordinal 4 is the params argument, sent as the caller's array unchanged.
    EXPECT_EQ(server().lastCall()->values[4], Value::variant(copy));
    EXPECT_EQ(rez, "OK");
    EXPECT_EQ(answer, Variant::array({Variant(QStringLiteral("Trgovina Pri Lipi d.o.o.")), Variant(5.0),
                                      Variant(QStringLiteral("Prodajalna Center"))}));
}

TEST_F(Proxy, ARezTheServerLeavesComesBackAsSent) {
    steer({.leaveRez = true});
    QString rez = "tak kot je bil";
    ping(*proxy, rez);
    EXPECT_EQ(rez, "tak kot je bil");
}

TEST_F(Proxy, AnErrorOfTheServerReachesTheCallerAndNothingIsReadBack) {
    // The server raises instead of answering, so the message reaches the caller as a ServerError,
    // and rez and packet keep the values they had before the call.
    steer({.raiseError = QStringLiteral("Baza strežnika ni dosegljiva.")});
    QString rez = "OK";
    Variant packet = Variant(QStringLiteral("prejšnji paket"));
    try {
        proxy->PrenesiDataSet(kPartner, user(), password(), QString(), packet, rez, kSession, false, false);
        FAIL();
    } catch (const remote::ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Baza strežnika ni dosegljiva."));
    }
    EXPECT_EQ(rez, "OK");
    EXPECT_EQ(packet, Variant(QStringLiteral("prejšnji paket")));
}

// A value of the wrong kind at one ordinal fails where it is read: what is read before it has
// reached the caller, what comes after it has not.
struct ReadBackCase {
    const char* name;
    const char* method;
    // Ordinal at which the server answers a value of the wrong kind; the read that reaches it
    // throws ProtocolError.
    int wrongAt;
    bool rezRead;
    bool otherRead; // the packet or the result, whichever the method has
};

class ReadBackOrder : public Proxy, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBackOrder, FollowsTheMethod) {
    const ReadBackCase& c = GetParam();
    // The server answers rezText at rez's ordinal and puts a value of the wrong kind at wrongAt.
    steer({.rezText = QStringLiteral("od strežnika"), .wrongKindAt = c.wrongAt});
    QString rez = "poslano";
    Variant other = Variant(QStringLiteral("poslano"));
    int number = -1;
    const QString method = QString::fromUtf8(c.method);
    EXPECT_THROW(
        {
            if (method == "PrenesiDataSet")
                proxy->PrenesiDataSet(
                    kPartner, user(), password(),
                    ScrambleAndEncode(QStringLiteral("select 1 as X from rdb$database"), ScrambleKey), other,
                    rez, kSession, false, false);
            else if (method == "ExecuteFunc")
                other = ping(*proxy, rez);
            else
                number =
                    proxy->DobiNaslednjoSifro(kPartner, user(), password(), 1000, 1999, 2024, rez, kSession);
        },
        remote::ProtocolError);
    EXPECT_EQ(rez, c.rezRead ? "od strežnika" : "poslano");
    if (method == "PrenesiDataSet") {
        EXPECT_EQ(other.kind(), c.otherRead ? var::Kind::ByteArray : var::Kind::Text);
    }
    // The call throws before returning, so number keeps -1 in every case.
    EXPECT_EQ(number, -1);
}

// ExecuteFunc reads rez (ordinal 5) before its result (7): with the fault at 7, rez already holds
// the server's text; with it at 5, nothing changes. PrenesiDataSet reads the packet (4) before rez
// (5), so a fault at 5 still leaves a ByteArray packet. DobiNaslednjoSifro has rez at 6 and its
// result at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackOrder,
    testing::Values(ReadBackCase{"PrenesiDataSetPacketFirst", "PrenesiDataSet", 5, false, true},
                    ReadBackCase{"PrenesiDataSetBadPacket", "PrenesiDataSet", 4, false, false},
                    ReadBackCase{"ExecuteFuncRezFirst", "ExecuteFunc", 7, true, false},
                    ReadBackCase{"ExecuteFuncBadRez", "ExecuteFunc", 5, false, false},
                    ReadBackCase{"DobiNaslednjoSifroRezFirst", "DobiNaslednjoSifro", 8, true, false},
                    ReadBackCase{"DobiNaslednjoSifroBadRez", "DobiNaslednjoSifro", 6, false, false}),
    CaseName());

TEST_F(Proxy, TheOtherMethodsSendTheirExactParameterLists) {
    QString rez = "OK";
    // For the range 1000..1999 the server answers 1000. The nine values end with an empty return
    // slot.
    EXPECT_EQ(proxy->DobiNaslednjoSifro(kPartner, user(), password(), 1000, 1999, 2024, rez, kSession), 1000);
    EXPECT_EQ(
        server().lastCall()->values,
        (std::vector<Value>{Value::int32(kPartner), Value::wideString(user()), Value::wideString(password()),
                            Value::int32(1000), Value::int32(1999), Value::int32(2024),
                            Value::wideString("OK"), Value::wideString(kSession), Value()}));

    io::MemoryStream stream(QByteArray("tok s podatki"));
    // Built with false, so the stream passed in stays the caller's and is only read.
    TBrimoRemoteMethodsClient keeper(connection.get(), false);
    keeper.ShraniDataSet(kPartner, user(), password(), "ZJ_NAR_KUPCI", &stream, rez, kSession);
    EXPECT_EQ(server().lastCall()->values[4], Value::stream("tok s podatki"));
    EXPECT_EQ(stream.data(), QByteArray("tok s podatki")); // still the caller's

    const Variant bytes = Variant::byteArray("bajti");
    proxy->ShraniDataSetVariant(kPartner, user(), password(), "ZJ_NAR_KUPCI", bytes, rez, kSession);
    EXPECT_EQ(server().lastCall()->values[4], Value::variant(bytes));
    // Seven values, with no empty return slot after the session, unlike ExecuteFunc's eight.
    EXPECT_EQ(server().lastCall()->values.size(), 7u);

    proxy->DataModuleCreate(nullptr);
    // A null object travels as the command's single value, a null json value.
    EXPECT_EQ(server().lastCall()->values, std::vector<Value>{Value::json(std::nullopt)});
    proxy->DataModuleDestroy(nullptr);
    EXPECT_EQ(server().lastCall()->commandText, commandText("DataModuleDestroy"));

    int ends = 0;
    // Made with new and handed to the proxy, which owns it by default; its bytes are taken before
    // the call for that reason.
    auto* table = new CountedTable(&ends);
    const QByteArray tableBytes = table->data().bytes();
    proxy->memSyncGlavaCalcFields(table);
    EXPECT_EQ(server().lastCall()->values, std::vector<Value>{Value::table(tableBytes)});
    proxy->memSyncPostavkaCalcFields(nullptr); // no dataset travels as an empty one
    data::MemTable empty;
    // Loading the sent bytes into a MemTable shows the null dataset became a table with no fields.
    empty.setData(Variant::byteArray(server().lastCall()->values[0].asTable()));
    EXPECT_EQ(empty.fieldCount(), 0);
}

TEST_F(Proxy, ANilConnectionObjectTravelsAsNullAndANullAnswerLeavesItNil) {
    remote::Marshallable* conn = nullptr;
    // Ordinal 0 is the connection object and ordinal 4 the first boolean. The server's null answer
    // leaves conn as nullptr.
    EXPECT_EQ(proxy->OdpriLocalPovezavo(conn, kPartner, user(), password(), true, false), "OK");
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(server().lastCall()->values[0], Value::json(std::nullopt));
    EXPECT_EQ(server().lastCall()->values[4], Value::boolean(true));
}

TEST_F(Proxy, WithTheOwnerFlagObjectsAndDatasetsPassedInAreFreedByTheProxy) {
    int ends = 0;
    remote::Marshallable* conn = new Counted(&ends);
    // With the default owner flag, the Counted passed in is deleted once marshalled. conn then
    // points to an object rebuilt from the answer, which the proxy keeps.
    proxy->OdpriLocalPovezavo(conn, kPartner, user(), password(), false, true);
    EXPECT_EQ(ends, 1); // freed once marshalled
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->toJson(),
              (QJsonObject{{"ime", "povezava"}})); // the command's object, while the proxy lives

    proxy->DataModuleCreate(new Counted(&ends));
    EXPECT_EQ(ends, 2);

    int tableEnds = 0;
    {
        TBrimoRemoteMethodsClient p(connection.get());
        // The table passed in is freed by p no later than the end of this block, so tableEnds is 1
        // after it.
        p.memSyncGlavaCalcFields(new CountedTable(&tableEnds));
    }
    EXPECT_EQ(tableEnds, 1);
}

TEST_F(Proxy, WithoutTheOwnerFlagEverythingStaysTheCallers) {
    int ends = 0;
    Counted sender(&ends);
    CountedTable table(&ends);
    remote::Marshallable* conn = &sender;
    {
        // false turns the owner flag off: nothing passed in is deleted by p.
        TBrimoRemoteMethodsClient p(connection.get(), false);
        p.DataModuleCreate(&sender);
        p.memSyncGlavaCalcFields(&table);
        p.OdpriLocalPovezavo(conn, kPartner, user(), password(), false, false);
    }
    EXPECT_EQ(ends, 0);
    // conn is replaced by a new object rebuilt from the answer, with the same JSON as sender.
    ASSERT_NE(conn, &sender);
    EXPECT_EQ(conn->toJson(), sender.toJson());
    delete conn; // received without the flag: the caller's to free
    EXPECT_EQ(table.recordCount(), 1);
}

// With its connection gone, the second ping throws without reaching the server, so executions
// stays 1. Deleting the proxy afterwards sends nothing and prepares nothing.
TEST_F(Proxy, TheProxyDoesNotNeedItsConnectionToGo) {
    auto p = std::make_unique<TBrimoRemoteMethodsClient>(connection.get());
    QString rez;
    ping(*p, rez);
    connection.reset();
    // Its prepared command outlives the connection and refuses to run without it.
    EXPECT_THROW(ping(*p, rez), remote::RemoteError);
    p.reset();
    // Freed after its connection, it sent the server nothing more.
    EXPECT_EQ(server().executions(), 1);
    const std::map<QString, int> prepared{{commandText("ExecuteFunc"), 1}};
    EXPECT_EQ(server().prepareCounts(), prepared);
}

TEST_F(Proxy, AMissingConnectionIsRefused) {
    EXPECT_THROW(TBrimoRemoteMethodsClient(nullptr), remote::RemoteError);
}

TEST_F(Proxy, AnUnknownMethodIsTheServersError) {
    // A raw command without the proxy shows that the server refuses an unknown name at prepare
    // time.
    auto c = connection->createCommand();
    c->setText(commandText("NiTakeMetode"));
    try {
        c->prepare();
        FAIL();
    } catch (const remote::ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Strežnik ne pozna metode TBrimoRemoteMethods.NiTakeMetode."));
    }
}

} // namespace
