/*
 * Tests the remote call layer end to end. A Connection talks to an in-process ServerThread running
 * Racunalo. A Command prepares a method to learn its typed, directed parameters, then executes
 * with values set by ordinal. RawPeer and RawClient speak the framed message protocol by hand to
 * send bad answers and bad requests. The exchange runs Hello/Welcome on connect, Prepare/Prepared
 * returning a handle, then any number of Execute/Result pairs. The checks cover value kinds both
 * ways, messages naming ordinal and parameter, silence limits and deadlines, frame limits, and
 * that the server keeps serving and counting its open connections after each misuse.
 */
#include "RemoteTestSupport.h"

#include "platform/remote/Client.h"
#include "platform/remote/ServerThread.h"
#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <random>

using namespace remote;
using namespace remotetest;
using var::Variant;

namespace {

constexpr auto In = ParamDirection::In;
constexpr auto InOut = ParamDirection::InOut;
constexpr auto Return = ParamDirection::Return;

// A small server for the client and the dispatcher: each method shows one behaviour.
class Racunalo : public Server {
public:
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> prepares{0};

protected:
    // Any other text gives nullopt, which a client's prepare receives as the server's error.
    std::optional<std::vector<ParamInfo>> describe(const QString& text) override {
        if (text == "Racunalo.Sestej")
            return std::vector<ParamInfo>{{"A", ParamKind::Int32, In},
                                          {"B", ParamKind::Int32, In},
                                          {"Rez", ParamKind::WideString, InOut},
                                          {"Vsota", ParamKind::Int32, Return}};
        if (text == "Racunalo.Vse")
            return std::vector<ParamInfo>{
                {"I", ParamKind::Int32, In},   {"S", ParamKind::WideString, In},
                {"B", ParamKind::Boolean, In}, {"V", ParamKind::Variant, InOut},
                {"St", ParamKind::Stream, In}, {"J", ParamKind::Json, InOut},
                {"T", ParamKind::Table, In},   {"Odgovor", ParamKind::Variant, Return}};
        if (text == "Racunalo.Napaka" || text == "Racunalo.Pusti" || text == "Racunalo.Prekini")
            return std::vector<ParamInfo>{{"Rez", ParamKind::WideString, InOut}};
        if (text == "Racunalo.Pocakaj")
            return std::vector<ParamInfo>{{"Ms", ParamKind::Int32, In},
                                          {"Rez", ParamKind::WideString, InOut}};
        if (text == "Racunalo.NarobeVrsta")
            return std::vector<ParamInfo>{{"Rez", ParamKind::WideString, InOut},
                                          {"Stevilo", ParamKind::Int32, Return}};
        return std::nullopt;
    }
    void prepared(const QString&) override { ++prepares; }
    // Values are rewritten in place at their ordinals. A slot left untouched goes back as it came,
    // which is what Pusti relies on.
    void invoke(Call& call) override {
        auto& v = call.values;
        if (call.commandText == "Racunalo.Sestej") {
            v[2] = Value::wideString(QStringLiteral("OK"));
            v[3] = Value::int32(v[0].asInt32() + v[1].asInt32());
        } else if (call.commandText == "Racunalo.Vse") {
            // The return array gathers every input, with the stream and table as byte arrays, so
            // one call checks how each kind arrives.
            v[7] = Value::variant(Variant::array(
                {Variant(v[0].asInt32()), Variant(v[1].asWideString()), Variant(v[2].asBoolean()),
                 Variant::byteArray(v[4].asStream()), Variant::byteArray(v[6].asTable())}));
            v[3] = Value::variant(Variant::array({v[3].asVariant()}));
            // A null J skips the insert and goes back null.
            if (auto j = v[5].asJson()) {
                j->insert("videl", true);
                v[5] = Value::json(j);
            }
        } else if (call.commandText == "Racunalo.Napaka") {
            throw ServerError(QStringLiteral("Napaka v metodi"));
        } else if (call.commandText == "Racunalo.Pocakaj") {
            // Sets the delay from Ms before answering: 300 stays within the default limit, 3000
            // exceeds a 100 ms one.
            call.delayMs = v[0].asInt32();
            v[1] = Value::wideString(QStringLiteral("počakal"));
        } else if (call.commandText == "Racunalo.Prekini") {
            call.dropConnection = true;
        } else if (call.commandText == "Racunalo.NarobeVrsta") {
            v[0] = Value::wideString(QStringLiteral("prebran"));
            // Text in the Int32 return slot: execute succeeds, and only reading ordinal 1 fails.
            v[1] = Value::wideString(QStringLiteral("ni število"));
        }
    }
};

class RemoteCalls : public testing::Test {
protected:
    // One server thread serves the whole suite; it is deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        thread = new ServerThread([] { return std::make_unique<Racunalo>(); });
    }
    static void TearDownTestSuite() {
        delete thread;
        thread = nullptr;
    }
    // Every test must close its connections; eventually polls, because the server sees a close
    // only after some delay.
    void TearDown() override {
        EXPECT_TRUE(eventually([] { return server().openConnections() == 0; })) << "a connection stayed open";
    }
    static Racunalo& server() { return *static_cast<Racunalo*>(thread->server()); }

    static std::unique_ptr<Connection> connectTo(quint16 port) {
        auto c = std::make_unique<Connection>();
        c->params() << QStringLiteral("HostName=127.0.0.1") << QStringLiteral("Port=%1").arg(port);
        c->setConnected(true);
        return c;
    }
    static std::unique_ptr<Command> prepared(Connection& c, const QString& text) {
        auto cmd = c.createCommand();
        cmd->setText(text);
        cmd->prepare();
        return cmd;
    }
    static inline ServerThread* thread = nullptr;
};

// 2 + 40 gives 42. Changing B to -2 and executing again gives 0 without a second prepare.
TEST_F(RemoteCalls, PrepareAnswersTheParametersAndExecuteTheAnsweredValues) {
    auto c = connectTo(thread->port());
    // Looking up "hostname" finds the HostName entry, so parameter names match regardless of case.
    EXPECT_EQ(c->param("hostname"), QStringLiteral("127.0.0.1"));
    auto cmd = prepared(*c, "Racunalo.Sestej");
    ASSERT_EQ(cmd->parameters().size(), 4u);
    EXPECT_EQ(cmd->parameter(2).info(), (ParamInfo{"Rez", ParamKind::WideString, InOut}));
    EXPECT_EQ(cmd->parameter(3).info().direction, Return);
    cmd->parameter(0).setInt32(2);
    cmd->parameter(1).setInt32(40);
    cmd->parameter(2).setWideString(QString());
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(2).getWideString(), QStringLiteral("OK"));
    EXPECT_EQ(cmd->parameter(3).getInt32(), 42);

    // The same command again, with other values, without a second prepare.
    const int before = server().prepares;
    cmd->parameter(1).setInt32(-2);
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(3).getInt32(), 0);
    EXPECT_EQ(server().prepares, before);
}

TEST_F(RemoteCalls, EveryKindOfValueTravelsBothWays) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Vse");
    const Variant sent = Variant::array({Variant::null(), Variant(QStringLiteral("x")), Variant(2.5)}, 1);
    // The explicit length 4 keeps the leading zero byte, so a stream holding a NUL has to survive
    // both ways.
    io::MemoryStream stream(QByteArray("\0tok", 4));
    cmd->parameter(0).setInt32(-7);
    cmd->parameter(1).setWideString(QStringLiteral("čšž"));
    cmd->parameter(2).setBoolean(true);
    cmd->parameter(3).setVariant(sent);
    cmd->parameter(4).setStream(stream);
    cmd->parameter(5).setJson(QJsonObject{{"ime", "AConn"}});
    cmd->parameter(6).setTable(QByteArray("tabela"));
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(7).getVariant(),
              Variant::array({Variant(-7), Variant(QStringLiteral("čšž")), Variant(true),
                              Variant::byteArray(QByteArray("\0tok", 4)), Variant::byteArray("tabela")}));
    EXPECT_EQ(cmd->parameter(3).getVariant(), Variant::array({sent}));
    EXPECT_FALSE(cmd->parameter(5).isNull());
    EXPECT_EQ(cmd->parameter(5).getJson(), (QJsonObject{{"ime", "AConn"}, {"videl", true}}));

    // With J null, Racunalo skips its insert, so the answer is null too.
    cmd->parameter(5).setNull();
    cmd->executeUpdate();
    EXPECT_TRUE(cmd->parameter(5).isNull());
}

TEST_F(RemoteCalls, AnInOutValueTheMethodLeavesComesBackAsSent) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Pusti");
    cmd->parameter(0).setWideString(QStringLiteral("kot je prišlo"));
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(0).getWideString(), QStringLiteral("kot je prišlo"));
}

TEST_F(RemoteCalls, AnUnknownMethodIsTheServersError) {
    auto c = connectTo(thread->port());
    auto cmd = c->createCommand();
    cmd->setText("Racunalo.NiTake");
    try {
        cmd->prepare();
        FAIL();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Strežnik ne pozna metode Racunalo.NiTake."));
    }
    EXPECT_FALSE(cmd->prepared());
    EXPECT_TRUE(c->connected());
}

TEST_F(RemoteCalls, AnErrorInTheMethodReachesTheCallerAndChangesNoValue) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Napaka");
    cmd->parameter(0).setWideString(QStringLiteral("OK"));
    try {
        cmd->executeUpdate();
        FAIL();
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Napaka v metodi"));
    }
    EXPECT_EQ(cmd->parameter(0).value(), Value::wideString(QStringLiteral("OK")));
    // The connection goes on serving.
    auto add = prepared(*c, "Racunalo.Pusti");
    add->parameter(0).setWideString(QStringLiteral("še dela"));
    add->executeUpdate();
    EXPECT_EQ(add->parameter(0).getWideString(), QStringLiteral("še dela"));
}

// Sestej's parameters are A and B (Int32), Rez (in-out) and Vsota (return). Setting text into A
// fails at once, with ordinal, name and both kinds.
TEST_F(RemoteCalls, ValuesOfTheWrongKindAreRefusedWithTheOrdinalAndTheParameter) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Sestej");
    try {
        cmd->parameter(0).setWideString(QStringLiteral("2"));
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter 0 (A) je celo število (32 bitov), ne besedilo."));
    }
    EXPECT_THROW(cmd->parameter(3).setInt32(1), RemoteError); // a return value is not sent
    EXPECT_THROW(cmd->parameter(0).getInt32(), RemoteError);  // an in parameter is not answered
    // Sestej has four parameters, so ordinal 4 is out of range.
    EXPECT_THROW(cmd->parameter(4), RemoteError);
    cmd->parameter(0).setInt32(1);
    try {
        cmd->executeUpdate(); // B and Rez have no value
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Parameter 1 (B)"))) << qPrintable(e.message());
    }
}

// Each answered value is checked only when it is read: ordinal 0 reads fine, and ordinal 1 then
// throws ProtocolError.
TEST_F(RemoteCalls, AnAnswerOfTheWrongKindFailsWhereItIsRead) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.NarobeVrsta");
    cmd->parameter(0).setWideString(QString());
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(0).getWideString(), QStringLiteral("prebran"));
    try {
        cmd->parameter(1).getInt32();
        FAIL();
    } catch (const ProtocolError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Strežnik je za parameter 1 (Stevilo) podal besedilo namesto: celo "
                                 "število (32 bitov)."));
    }
}

// Prekini makes the server drop the connection. The client reports this and marks itself closed,
// so a later execute fails with a different message.
TEST_F(RemoteCalls, ADroppedConnectionIsAnErrorAndLeavesTheConnectionClosed) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Prekini");
    cmd->parameter(0).setWideString(QStringLiteral("OK"));
    try {
        cmd->executeUpdate();
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Strežnik je prekinil povezavo."));
    }
    EXPECT_FALSE(c->connected());
    try {
        cmd->executeUpdate();
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Povezava s strežnikom ni odprta."));
    }
}

TEST_F(RemoteCalls, ADelayedAnswerArrivesWithinTheCallLimit) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Pocakaj");
    cmd->parameter(0).setInt32(300);
    cmd->parameter(1).setWideString(QString());
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(1).getWideString(), QStringLiteral("počakal"));
}

// A 100 ms silence limit against a 3000 ms delay: the message shows the limit as "0,1 s", and the
// connection is left closed.
TEST_F(RemoteCalls, ACallGivesUpWhenTheServerStaysSilentPastTheLimit) {
    auto c = connectTo(thread->port());
    c->setCallTimeoutMs(100);
    auto cmd = prepared(*c, "Racunalo.Pocakaj");
    cmd->parameter(0).setInt32(3000);
    cmd->parameter(1).setWideString(QString());
    try {
        cmd->executeUpdate();
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Strežnik ni odgovoril v 0,1 s."));
    }
    EXPECT_FALSE(c->connected());
}

// A string of kMaxRequestFrame characters alone fills the limit, so the whole request exceeds it.
// Rounding to one decimal can show the parameter, the request and the limit as the same figure.
TEST_F(RemoteCalls, ARequestOverTheFrameLimitIsRefusedBeforeSendingAndNamesTheValue) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Pocakaj");
    cmd->parameter(0).setInt32(0);
    cmd->parameter(1).setWideString(QString(int(kMaxRequestFrame), QLatin1Char('x')));
    try {
        cmd->executeUpdate();
        FAIL() << "sent";
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Podatki za klic Racunalo.Pocakaj so preveliki za prenos: parameter 1 "
                                              "(Rez) ima 64,0 MiB. Zahteva ima 64,0 MiB, strežnik sprejme največ "
                                              "64,0 MiB."));
    }
    // Nothing went out: the connection is in step and serves the next call.
    EXPECT_TRUE(c->connected());
    cmd->parameter(1).setWideString(QString());
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(1).getWideString(), QStringLiteral("počakal"));
}

// A byte about every 20 ms never trips the 5000 ms silence limit. Only the 300 ms deadline on the
// whole call can stop the wait.
TEST(CallDeadline, AServerThatTricklesItsAnswerIsCutOffAtTheDeadlineNamingTheTimeWaited) {
    // Every byte comes well within the limit of silence, but the answer would take minutes.
    RawPeer trickler([](QTcpSocket& s) {
        FrameDecoder d(kMaxRequestFrame);
        readFrame(s, d);
        s.write(frame(encodeMessage(Welcome{})));
        readFrame(s, d);
        s.write(frame(encodeMessage(Prepared{1, {{"Rez", ParamKind::WideString, InOut}}})));
        s.waitForBytesWritten(kPatienceMs);
        readFrame(s, d);
        const QByteArray answer = frame(encodeMessage(Result{{Value::wideString(QString(5000, QLatin1Char('x')))}}));
        // Stops writing once the client has disconnected.
        for (const char byte : answer) {
            if (s.state() != QAbstractSocket::ConnectedState)
                return;
            s.write(&byte, 1);
            s.waitForBytesWritten(kPatienceMs);
            QThread::msleep(20);
        }
    });
    QElapsedTimer took;
    took.start();
    Connection c;
    c.setCallTimeoutMs(5000);
    c.setDeadline(Deadline(300));
    c.params() << "HostName=127.0.0.1" << QStringLiteral("Port=%1").arg(trickler.port());
    c.setConnected(true);
    auto cmd = c.createCommand();
    cmd->setText("A.B");
    cmd->prepare();
    cmd->parameter(0).setWideString(QString());
    try {
        cmd->executeUpdate();
        FAIL() << "the answer was waited for to its end";
    } catch (const AnswerLost& e) {
        // The time named is the time waited: not less than the deadline, not more than passed.
        const double waited = secondsIn(e.message(), "Strežnik ni končal odgovora v");
        // The named wait must be at least the 0.3 s deadline and at most the elapsed time, with
        // 0.05 s of slack for rounding.
        EXPECT_GE(waited, 0.3) << qPrintable(e.message());
        EXPECT_LE(waited, took.elapsed() / 1000.0 + 0.05) << qPrintable(e.message());
    }
    EXPECT_FALSE(c.connected());
}

// The deadline is spent before the attempt. The port is closed, so a real attempt would fail with
// a refusal; the deadline's message shows no attempt was made.
TEST(CallDeadline, AConnectionOfAnOperationPastItsDeadlineIsNotMade) {
    Deadline spent(0);
    Connection c;
    c.setDeadline(spent);
    c.params() << "HostName=127.0.0.1" << QStringLiteral("Port=%1").arg(closedPort());
    try {
        c.setConnected(true);
        FAIL() << "connected after the deadline";
    } catch (const LinkError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Strežnik ni končal odgovora v "))) << qPrintable(e.message());
    }
}

// One decimal with a decimal comma, and ",0" dropped: 1534 ms gives "1,5", 300 gives "0,3", and
// 449020 rounds to 449,0 and is shown as "449".
TEST(SecondsText, OneSlovenianDecimalWithoutANoughtDecimal) {
    EXPECT_EQ(secondsText(120000), QStringLiteral("120"));
    EXPECT_EQ(secondsText(1534), QStringLiteral("1,5"));
    EXPECT_EQ(secondsText(300), QStringLiteral("0,3"));
    EXPECT_EQ(secondsText(449020), QStringLiteral("449"));
}

TEST_F(RemoteCalls, CommandsOutliveTheirConnectionAndThenRefuseToRun) {
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Pusti");
    cmd->parameter(0).setWideString(QString());
    c.reset();
    EXPECT_THROW(cmd->executeUpdate(), RemoteError);
}

// Both setConnected(false) and destroying the Connection close it on the server's side.
TEST_F(RemoteCalls, TheServerCountsItsOpenConnections) {
    auto a = connectTo(thread->port());
    auto b = connectTo(thread->port());
    EXPECT_TRUE(eventually([] { return server().openConnections() == 2; }));
    a->setConnected(false);
    EXPECT_TRUE(eventually([] { return server().openConnections() == 1; }));
    b.reset();
    EXPECT_TRUE(eventually([] { return server().openConnections() == 0; }));
}

// port is a function so that closedPort() runs when the case runs, not when the cases are built.
struct ConnectCase {
    const char* name;
    friend void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }
    QString host;
    std::function<int()> port;
    QString expected;
};

class ConnectFailure : public testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectFailure, IsRaisedWithItsReason) {
    Connection c;
    c.params() << "HostName=" + GetParam().host << QStringLiteral("Port=%1").arg(GetParam().port());
    try {
        c.setConnected(true);
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), GetParam().expected);
    }
    EXPECT_FALSE(c.connected());
}

// Port 0 and 70000, beyond the 16-bit range, are refused before any connect; an empty host is
// refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailure,
    testing::Values(
        ConnectCase{"Refused", "127.0.0.1", [] { return int(closedPort()); }, "Povezava je bila zavrnjena."},
        ConnectCase{"EmptyHost", "", [] { return 1234; }, "Strežnik ni podan."},
        ConnectCase{"PortZero", "127.0.0.1", [] { return 0; }, "Vrata 0 niso veljavna."},
        ConnectCase{"PortTooLarge", "127.0.0.1", [] { return 70000; }, "Vrata 70000 niso veljavna."}),
    CaseName());

// The peer accepts the TCP connection but never sends Welcome, so only the 200 ms connect limit
// ends the wait.
TEST(ConnectFailure, APeerThatNeverGreetsRunsIntoTheConnectLimit) {
    RawPeer silent([](QTcpSocket& s) { waitClosed(s); });
    Connection c;
    c.setConnectTimeoutMs(200);
    c.params() << "HostName=localhost" << QStringLiteral("Port=%1").arg(silent.port());
    try {
        c.setConnected(true);
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Strežnik ni odgovoril v")))
            << qPrintable(e.message());
    }
}

// Bad answers from a peer: each one a clear error on the client, and no crash.
struct BadAnswerCase {
    const char* name;
    friend void PrintTo(const BadAnswerCase& c, std::ostream* os) { *os << c.name; }
    QByteArray answerToHello;                       // what the peer sends when the greeting arrives
    std::optional<remote::Message> answerToPrepare; // when the greeting succeeded
    const char* expected;
};

class BadAnswer : public testing::TestWithParam<BadAnswerCase> {};

// The peer reads the Hello frame and answers with raw bytes. Only when answerToPrepare is set does
// it read the Prepare frame and encode that message as the answer.
TEST_P(BadAnswer, IsAClearErrorOnTheClient) {
    const BadAnswerCase param = GetParam();
    RawPeer peer([param](QTcpSocket& s) {
        FrameDecoder d(kMaxRequestFrame);
        if (!readFrame(s, d))
            return;
        s.write(param.answerToHello);
        s.waitForBytesWritten(kPatienceMs);
        if (param.answerToPrepare && readFrame(s, d)) {
            s.write(frame(encodeMessage(*param.answerToPrepare)));
            s.waitForBytesWritten(kPatienceMs);
        }
    });
    Connection c;
    c.params() << "HostName=127.0.0.1" << QStringLiteral("Port=%1").arg(peer.port());
    try {
        c.setConnected(true);
        auto cmd = c.createCommand();
        cmd->setText("A.B");
        cmd->prepare();
        FAIL() << "no error";
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(param.expected))) << qPrintable(e.message());
    }
}

// Must stay above the INSTANTIATE below: objects at namespace scope in one file are initialized in
// order, and the cases copy this value.
const QByteArray welcome = frame(encodeMessage(Welcome{}));

// HTTP text read as a frame header gives a length over the reply limit. TruncatedFrame announces
// 100 bytes but sends 3 before closing, and an empty answer closes straight after the greeting.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAnswer,
    testing::Values(
        BadAnswerCase{"HttpInsteadOfWelcome", "HTTP/1.1 400 Bad Request\r\n\r\n", std::nullopt,
                      "dovoljenih je največ"},
        BadAnswerCase{"OversizeFrame", frameHeader(kMaxReplyFrame + 1), std::nullopt, "dovoljenih je največ"},
        BadAnswerCase{"TruncatedFrame", frameHeader(100) + "abc", std::nullopt, "sredi odgovora"},
        BadAnswerCase{"ClosedAfterGreeting", QByteArray(), std::nullopt, "prekinil povezavo"},
        BadAnswerCase{"GarbageMessage", frame("\x42"), std::nullopt, "neznana vrsta sporočila"},
        BadAnswerCase{"OtherVersion", frame(encodeMessage(Welcome{9})), std::nullopt,
                      "različico protokola 9"},
        BadAnswerCase{"ResultInsteadOfWelcome", frame(encodeMessage(Result{})), std::nullopt,
                      "na pozdrav odgovoril"},
        BadAnswerCase{"ResultInsteadOfPrepared", welcome, Message(Result{}), "na pripravo ukaza odgovoril"},
        BadAnswerCase{"FailureToPrepare", welcome, Message(Failure{QStringLiteral("Ne gre.")}), "Ne gre."}),
    CaseName());

// Prepared declares one parameter but Result carries two values. The result is refused as a whole,
// so the sent value stays in place.
TEST(BadAnswer, AResultWithTheWrongCountIsRefused) {
    RawPeer peer([](QTcpSocket& s) {
        FrameDecoder d(kMaxRequestFrame);
        readFrame(s, d);
        s.write(welcome);
        readFrame(s, d);
        s.write(frame(encodeMessage(Prepared{1, {{"Rez", ParamKind::WideString, InOut}}})));
        readFrame(s, d);
        s.write(frame(encodeMessage(Result{{Value(), Value()}})));
        s.waitForBytesWritten(kPatienceMs);
    });
    Connection c;
    c.params() << "HostName=127.0.0.1" << QStringLiteral("Port=%1").arg(peer.port());
    c.setConnected(true);
    auto cmd = c.createCommand();
    cmd->setText("A.B");
    cmd->prepare();
    cmd->parameter(0).setWideString(QStringLiteral("poslano"));
    EXPECT_THROW(cmd->executeUpdate(), ProtocolError);
    EXPECT_EQ(cmd->parameter(0).value(), Value::wideString(QStringLiteral("poslano")));
}

// Bad requests to the server: each gets an error answer (and, where the stream cannot go on,
// a closed connection); the server goes on serving everyone else.
struct BadRequestCase {
    const char* name;
    friend void PrintTo(const BadRequestCase& c, std::ostream* os) { *os << c.name; }
    QByteArray bytes;
    bool greetFirst;
    const char* expected;
    bool closes;
};

class BadRequest : public RemoteCalls, public testing::WithParamInterface<BadRequestCase> {};

QByteArray executeBytes(quint32 handle, std::vector<Value> values) {
    return frame(encodeMessage(Execute{handle, std::move(values)}));
}

// The raw socket closes at the end of the block. An ordinary client then proves that the server
// still prepares and executes.
TEST_P(BadRequest, GetsAnErrorAnswerAndTheServerGoesOn) {
    {
        RawClient raw(thread->port());
        ASSERT_TRUE(raw.connected);
        if (GetParam().greetFirst) {
            raw.sendMessage(Hello{});
            ASSERT_TRUE(std::holds_alternative<Welcome>(*raw.receive()));
            raw.sendMessage(Prepare{"Racunalo.Sestej"});
            ASSERT_TRUE(std::holds_alternative<Prepared>(*raw.receive()));
        }
        raw.send(GetParam().bytes);
        const auto answer = raw.receive();
        ASSERT_TRUE(answer.has_value());
        const auto* failure = std::get_if<Failure>(&*answer);
        ASSERT_NE(failure, nullptr) << qPrintable(messageName(*answer));
        EXPECT_TRUE(failure->message.contains(QString::fromUtf8(GetParam().expected)))
            << qPrintable(failure->message);
        // Errors before the greeting, and framing errors, close the stream. Errors in a single
        // message after the greeting leave it open.
        if (GetParam().closes) {
            EXPECT_TRUE(waitClosed(raw.socket));
        }
    }
    auto c = connectTo(thread->port());
    auto cmd = prepared(*c, "Racunalo.Sestej");
    cmd->parameter(0).setInt32(1);
    cmd->parameter(1).setInt32(1);
    cmd->parameter(2).setWideString(QString());
    cmd->executeUpdate();
    EXPECT_EQ(cmd->parameter(3).getInt32(), 2);
}

// Values for Sestej: A = 1, B = 2, an empty Rez and an empty return slot.
const std::vector<Value> goodSum{Value::int32(1), Value::int32(2), Value::wideString(QString()), Value()};

// The cases that greet first prepare Sestej before sending; the ones that execute handle 1 rely on
// that handle naming it, and 999 is never prepared.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRequest,
    testing::Values(
        BadRequestCase{"GarbageBeforeGreeting", frame("garbage"), false, "neznana vrsta sporočila", true},
        BadRequestCase{"PrepareBeforeGreeting", frame(encodeMessage(Prepare{"Racunalo.Sestej"})), false,
                       "Pričakovan je pozdrav", true},
        BadRequestCase{"OtherVersion", frame(encodeMessage(Hello{2})), false,
                       "različico protokola 1, odjemalec 2", true},
        BadRequestCase{"OversizeFrame", frameHeader(kMaxRequestFrame + 1), false, "dovoljenih je največ",
                       true},
        BadRequestCase{"HttpRequest", "GET / HTTP/1.1\r\n\r\n", false, "dovoljenih je največ", true},
        BadRequestCase{"UnknownHandle", executeBytes(999, goodSum), true, "Ukaz 999 ni pripravljen", false},
        BadRequestCase{"WrongCount", executeBytes(1, {Value::int32(1)}), true, "ima 4 parametrov, klic pa 1",
                       false},
        BadRequestCase{
            "WrongKindAtAnOrdinal",
            executeBytes(1, {Value::int32(1), Value::wideString("2"), Value::wideString(QString()), Value()}),
            true, "Odjemalec je za parameter 1 (B) podal besedilo namesto: celo število (32 bitov).", false},
        BadRequestCase{"MissingValue",
                       executeBytes(1, {Value::int32(1), Value(), Value::wideString(QString()), Value()}),
                       true, "Odjemalec ni podal vrednosti parametra 1 (B)", false},
        BadRequestCase{"MalformedMessage", frame(QByteArray("\x03\x01", 2)), true, "ni v pravilni obliki",
                       false},
        BadRequestCase{"SecondGreeting", frame(encodeMessage(Hello{})), true, "ne pošilja sporočila: pozdrav",
                       false}),
    CaseName());

// A fixed seed of 7 makes the 300 random frames, 1 to 40 bytes long, the same on every run. Each
// frame must get an answer.
TEST_F(RemoteCalls, RandomRequestsEachGetAnAnswerAndTheServerGoesOn) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> byte(0, 255), length(1, 40);
    RawClient raw(thread->port());
    raw.sendMessage(Hello{});
    ASSERT_TRUE(raw.receive());
    for (int i = 0; i < 300; ++i) {
        QByteArray payload(length(gen), Qt::Uninitialized);
        for (char& c : payload)
            c = char(byte(gen));
        payload[0] = char(0x01 + i % 3); // Hello, Prepare or Execute, with garbage after it
        raw.send(frame(payload));
        const auto answer = raw.receive();
        ASSERT_TRUE(answer.has_value()) << "no answer to request " << i;
    }
    auto c = connectTo(thread->port());
    EXPECT_NO_THROW(prepared(*c, "Racunalo.Sestej"));
}

// Sends only the first 9 bytes of a Prepare frame and then closes when the block ends; the server
// must still drop its count to 0 and keep serving.
TEST_F(RemoteCalls, ATruncatedRequestAndAClosedSocketCostTheServerNothing) {
    {
        RawClient raw(thread->port());
        raw.sendMessage(Hello{});
        raw.receive();
        raw.send(frame(encodeMessage(Prepare{"Racunalo.Sestej"})).left(9));
    }
    EXPECT_TRUE(eventually([] { return server().openConnections() == 0; }));
    auto c = connectTo(thread->port());
    EXPECT_NO_THROW(prepared(*c, "Racunalo.Sestej"));
}

} // namespace
