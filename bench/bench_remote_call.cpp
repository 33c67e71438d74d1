// Times one remote call with a connection of its own, as the server link makes every call, against
// the supplier test server on loopback: "PING", "DBGETPARTNERINFO" and one "DBGETNAROCILOINFO",
// each repeated many times. Prints calls per second through the server link (TdmSync::ExecuteFunc,
// supplier loaded once as the status refresh does), and where the time of one call goes: the same
// exchange made step by step on a socket of ours (TCP connect, greeting, prepare, execute, close),
// the server's own time inside the method, and the local database work of loading the supplier.
//
//   bench_remote_call [calls]     (default: 1000 calls of each function)

#include "bench/LocalStore.h"
#include "platform/data/FbClient.h"
#include "platform/remote/ServerThread.h"
#include "serverlink/SessionGuid.h"
#include "serverlink/q_enkripcija.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/SupplierServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <atomic>
#include <cstdio>

namespace {

using remote::Value;

qint64 now(const QElapsedTimer& clock) {
    return clock.nsecsElapsed();
}

// The test server, timing its methods: how long the server works inside a call.
class TimedServer : public testserver::SupplierServer {
public:
    using SupplierServer::SupplierServer;
    std::atomic<qint64> invokeNs{0};
    std::atomic<int> invokes{0};

protected:
    void invoke(remote::Call& call) override {
        QElapsedTimer t;
        t.start();
        SupplierServer::invoke(call);
        invokeNs += t.nsecsElapsed();
        ++invokes;
    }
};

struct Function {
    const char* name;
    var::Variant params;
};

// One call made step by step on a socket of our own, with the bytes the server link sends; the
// nanoseconds of each step are added up.
struct Steps {
    qint64 connect = 0, greeting = 0, prepare = 0, execute = 0, close = 0;
    int calls = 0;
};

class SteppedCall {
public:
    SteppedCall(quint16 port, const Function& f) : m_port(port), m_function(f) {}

    void run(Steps& s) {
        QTcpSocket socket;
        QElapsedTimer t;
        t.start();
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(5000))
            fail("connect", socket.errorString());
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        qint64 mark = now(t);
        s.connect += mark;

        exchange(socket, remote::Hello{});
        s.greeting += now(t) - mark;
        mark = now(t);

        const remote::Message prepared =
            exchange(socket, remote::Prepare{QStringLiteral("TBrimoRemoteMethods.ExecuteFunc")});
        const auto handle = std::get<remote::Prepared>(prepared).handle;
        s.prepare += now(t) - mark;
        mark = now(t);

        const auto& account = testserver::kDemoAccounts[0];
        remote::Execute e;
        e.handle = handle;
        e.values = {Value::int32(account.partner),
                    Value::wideString(ScrambleAndEncode(QString::fromUtf8(account.user), ScrambleKey)),
                    Value::wideString(ScrambleAndEncode(QString::fromUtf8(account.password), ScrambleKey)),
                    Value::wideString(QString::fromLatin1(m_function.name)),
                    Value::variant(m_function.params),
                    Value::wideString(QStringLiteral("OK")),
                    Value::wideString(QString::fromUtf16(SessionGuid)),
                    Value()};
        const remote::Message result = exchange(socket, e);
        if (!std::holds_alternative<remote::Result>(result))
            fail("execute", remote::messageName(result));
        s.execute += now(t) - mark;
        mark = now(t);

        // As the client closes a connection.
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
        socket.abort();
        s.close += now(t) - mark;
        ++s.calls;
    }

private:
    remote::Message exchange(QTcpSocket& socket, const remote::Message& request) {
        socket.write(remote::frame(remote::encodeMessage(request)));
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(5000))
                fail("write", socket.errorString());
        remote::FrameDecoder decoder(remote::kMaxReplyFrame);
        for (;;) {
            if (auto payload = decoder.next())
                return remote::decodeMessage(*payload);
            if (!socket.waitForReadyRead(5000))
                fail("read", socket.errorString());
            decoder.feed(socket.readAll());
        }
    }
    [[noreturn]] static void fail(const char* step, const QString& why) {
        std::fprintf(stderr, "%s failed: %s\n", step, qPrintable(why));
        std::exit(1);
    }

    quint16 m_port;
    Function m_function;
};

double ms(qint64 ns, int n) {
    return n ? ns / 1e6 / n : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString library = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    remote::ServerThread server([&] { return std::make_unique<TimedServer>(library, 200); });
    auto& timed = *static_cast<TimedServer*>(server.server());

    // A local database with the supplier and one order that the server has received.
    BenchStore store(server.port());
    TdmMain& dm = store.dm;
    TdmSync& sync = store.sync;
    data::Query(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) "
                                                "VALUES (1, 1, 1)"))
        .execSQL();
    if (const QString sent = dm.SyncData(1, -1); sent != QLatin1String("OK")) {
        std::fprintf(stderr, "sending the order failed: %s\n", qPrintable(sent));
        return 1;
    }
    data::Query order(dm.ADConnection, QStringLiteral("SELECT STEVILKA, LETO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 1"));
    order.open();
    const Function functions[] = {
        {"PING", var::Variant::null()},
        {"DBGETPARTNERINFO", var::Variant::array({qint32(17), qint32(1)})},
        {"DBGETNAROCILOINFO", var::Variant::array({var::Variant(order.fieldByName(QStringLiteral("STEVILKA")).asString()),
                                                   var::Variant(order.fieldByName(QStringLiteral("LETO")).asString())})},
    };

    QElapsedTimer t;
    t.start();
    sync.setDobavitelj(1);
    for (int i = 1; i < calls; ++i)
        sync.setDobavitelj(1);
    const double load = ms(now(t), calls);
    std::printf("loading the supplier (one query on the local database): %.3f ms\n\n", load);

    std::printf("%-18s %9s %9s | %8s %8s %8s %8s %8s | %8s\n", "", "calls/s", "ms/call", "connect", "greet",
                "prepare", "execute", "close", "server");
    for (const Function& f : functions) {
        // Through the server link, as the store calls it.
        QString rez;
        sync.ExecuteFunc(QString::fromLatin1(f.name), f.params, rez); // warm up
        if (rez != QLatin1String("OK") && rez != QLatin1String("PONG")) {
            std::fprintf(stderr, "%s failed: %s\n", f.name, qPrintable(rez));
            return 1;
        }
        t.restart();
        for (int i = 0; i < calls; ++i)
            sync.ExecuteFunc(QString::fromLatin1(f.name), f.params, rez);
        const qint64 linkNs = now(t);

        // Step by step, with the server's own time.
        Steps s;
        SteppedCall stepped(server.port(), f);
        timed.invokeNs = 0;
        timed.invokes = 0;
        for (int i = 0; i < calls; ++i)
            stepped.run(s);
        std::printf("%-18s %9.0f %9.3f | %8.3f %8.3f %8.3f %8.3f %8.3f | %8.3f\n", f.name, calls / (linkNs / 1e9),
                    ms(linkNs, calls), ms(s.connect, s.calls), ms(s.greeting, s.calls), ms(s.prepare, s.calls),
                    ms(s.execute, s.calls), ms(s.close, s.calls), ms(timed.invokeNs, timed.invokes));
    }
    std::printf("\n(steps in ms per call; \"server\" is the server's time inside the method, part of \"execute\")\n");
    return 0;
}
