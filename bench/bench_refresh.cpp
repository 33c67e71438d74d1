// Times the code-list refresh of a large catalogue from the supplier test server on loopback and
// sets its local part beside the engine's own time for the same rows, in the same run: the Firebird
// API driven directly, one transaction, one prepared statement, plain message buffers. Then times
// the status refresh over many sent orders.
//
//   bench_refresh [articles] [orders]     (defaults: 100000 articles, 200 orders)

#include "bench/EngineReference.h"
#include "bench/LocalStore.h"
#include "platform/data/FbClient.h"
#include "platform/remote/ServerThread.h"
#include "testserver/SupplierServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <array>
#include <memory>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Shows nothing; notes when the refresh reaches its steps and how often it lets the event loop run.
class TimingProgress : public Progress {
public:
    QElapsedTimer clock;
    qint64 barShownAgain = 0, groupsLabel = 0; // ns since the start: the article answer is in; the articles are done
    int turns = 0;
    qint64 lastTurn = 0, longestGap = 0;
    int barShows = 0;

    void start() {
        clock.start();
        lastTurn = 0;
    }
    void showLabel(const QString& text) override {
        if (text == QLatin1String("Prenos grup...")) {
            groupsLabel = clock.nsecsElapsed();
            longestGap = qMax(longestGap, groupsLabel - lastTurn); // the check and the commit at the end
        }
    }
    void setBarVisible(bool visible) override {
        if (visible && ++barShows == 2)
            lastTurn = barShownAgain = clock.nsecsElapsed();
    }
    void setBarRange(int, int) override {}
    void stepBar() override {}
    void processEvents() override {
        const qint64 now = clock.nsecsElapsed();
        if (barShownAgain && !groupsLabel)
            longestGap = qMax(longestGap, now - lastTurn);
        lastTurn = now;
        ++turns;
        QCoreApplication::processEvents();
    }
};

// Shows nothing; keeps the time of each turn of the event loop, one per order in the status refresh.
class TurnClock : public Progress {
public:
    QElapsedTimer clock;
    std::vector<qint64> turns; // ns since the start

    void showLabel(const QString&) override {}
    void setBarVisible(bool) override {}
    void setBarRange(int, int) override { clock.start(); }
    void stepBar() override {}
    void processEvents() override {
        turns.push_back(clock.nsecsElapsed());
        QCoreApplication::processEvents();
    }
    // The time from one order's turn to the next one's, in ms: median, 90th percentile, longest.
    std::array<double, 3> gaps() const {
        std::vector<qint64> g;
        for (size_t i = 1; i < turns.size(); ++i)
            g.push_back(turns[i] - turns[i - 1]);
        if (g.empty())
            return {0, 0, 0};
        std::sort(g.begin(), g.end());
        return {g[g.size() / 2] / 1e6, g[g.size() * 9 / 10] / 1e6, g.back() / 1e6};
    }
};

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

int count(TdmMain& dm, const char* table) {
    data::Query q(dm.ADConnection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    q.open();
    return q.value(0, 0).toInt();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int orders = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    const QString library = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    QElapsedTimer t;
    t.start();
    remote::ServerThread server([&] { return std::make_unique<testserver::SupplierServer>(library, articles); });
    std::printf("test server with %d articles ready in %.2f s\n", articles, seconds(t));

    BenchStore store(server.port());
    TdmMain& dm = store.dm;
    TdmSync& sync = store.sync;

    TimingProgress progress;
    progress.start();
    const QString rez = dm.PrenosSifrantov(1, progress, QString());
    const double refresh = progress.clock.nsecsElapsed() / 1e9;
    const double articleQuery = progress.barShownAgain / 1e9;
    const double articleLocal = (progress.groupsLabel - progress.barShownAgain) / 1e9;
    const int articleRows = count(dm, "ZJ_ARTIKEL");
    const int rows = articleRows + count(dm, "ZJ_GRUPA") + count(dm, "ZJ_BLAGOVNA");
    std::printf("code-list refresh: %s, %d rows (%d articles, %d groups, %d merchandise groups) in %.2f s: %.0f rows/s\n",
                qPrintable(rez), rows, articleRows, count(dm, "ZJ_GRUPA"), count(dm, "ZJ_BLAGOVNA"), refresh,
                rows / refresh);
    std::printf("  the article query until its answer is in (server and wire): %.2f s\n", articleQuery);
    std::printf("  the articles into the local database (decode, delete, insert, check, commit): %.2f s: %.0f rows/s\n",
                articleLocal, articleRows / articleLocal);
    std::printf("  the event loop ran %d times; longest wait between two runs from the answer until the articles are "
                "in: %.0f ms\n",
                progress.turns, progress.longestGap / 1e6);

    // The engine's own time for the same work: the same article rows, read back from the table,
    // inserted again in one transaction with one prepared statement, each row's message as the
    // select gave it. The table is emptied first and its deleted rows are swept (a full read does
    // that), so that it is as the refresh found it.
    const QString columns = QStringLiteral("SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, BLAGOVNA_SKUPINA, "
                                           "STOPNJA_DDV, KOLICINA, PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP, PROSTO_C1");
    bench::EngineRows copy;
    std::unique_ptr<bench::EngineTransaction> reading = std::make_unique<bench::EngineTransaction>(dm.ADConnection);
    bench::EngineStatement select(*reading, QStringLiteral("SELECT %1 FROM ZJ_ARTIKEL").arg(columns));
    select.run(&copy);
    reading->commit();
    data::Query(dm.ADConnection, QStringLiteral("DELETE FROM ZJ_ARTIKEL")).execSQL();
    count(dm, "ZJ_ARTIKEL");
    t.restart();
    {
        bench::EngineTransaction tx(dm.ADConnection);
        bench::EngineStatement ins(tx, QStringLiteral("INSERT INTO ZJ_ARTIKEL (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                      "?, ?, ?, ?)")
                                           .arg(columns));
        ins.runForEach(copy, select.outputLayout());
        tx.commit();
    }
    const double raw = seconds(t);
    std::printf("the engine driven directly: %d article rows inserted in one transaction with one prepared statement "
                "and committed: %.2f s: %.0f rows/s\n",
                copy.count, raw, copy.count / raw);
    std::printf("the refresh's local part (articles into the database) takes %.2f x the engine's time; the whole "
                "refresh %.2f x\n",
                articleLocal / raw * copy.count / articleRows, refresh / raw * copy.count / rows);

    // The status refresh over many sent orders.
    data::Query h(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) "
                                                  "VALUES (:ID, 1, 1)"));
    data::Query l(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) "
                                                  "VALUES (:A, :ID, '000001', 1)"));
    for (int i = 1; i <= orders; ++i) {
        h.setParam(QStringLiteral("ID"), i);
        h.execSQL();
        for (int k = 0; k < 2; ++k) {
            l.setParam(QStringLiteral("A"), i * 10 + k);
            l.setParam(QStringLiteral("ID"), i);
            l.execSQL();
        }
    }
    t.restart();
    const QString sent = dm.SyncData(1, -1);
    std::printf("sending %d orders: %s in %.2f s\n", orders, qPrintable(sent), seconds(t));
    t.restart();
    TurnClock turnClock;
    const QString status = dm.getStatusNarocila(1, turnClock);
    const double statusTime = seconds(t);
    std::printf("status refresh of %d orders: %s in %.2f s (%.2f ms per order): %.2f of the %d pauses of 10 ms\n",
                orders, qPrintable(status), statusTime, 1000 * statusTime / orders, statusTime / (orders * 0.010),
                orders);
    const auto [median, p90, longest] = turnClock.gaps();
    std::printf("  from one order to the next: median %.2f ms, 90th percentile %.2f ms, longest %.2f ms\n", median, p90,
                longest);

    // Its parts, each alone: the remote calls, the pauses as this machine sleeps them, and the rest
    // (the local writes, one transaction per order).
    data::Query numbers(dm.ADConnection, QStringLiteral("SELECT STEVILKA, LETO FROM ZJ_NAR_KUPCI"));
    numbers.open();
    sync.setDobavitelj(1);
    t.restart();
    for (numbers.first(); !numbers.eof(); numbers.next()) {
        QString callRez;
        sync.ExecuteFunc(QStringLiteral("DBGETNAROCILOINFO"),
                         var::Variant::array({var::Variant(numbers.fieldByName(QStringLiteral("STEVILKA")).asString()),
                                              var::Variant(numbers.fieldByName(QStringLiteral("LETO")).asString())}),
                         callRez);
    }
    const double calls = seconds(t);
    t.restart();
    for (int i = 0; i < orders; ++i)
        QThread::msleep(10);
    const double pauses = seconds(t);
    std::printf("  the %d remote calls alone: %.3f s (%.2f ms each); the pauses as slept here: %.3f s\n", orders, calls,
                1000 * calls / orders, pauses);

    // The local writes of one order (header, its lines read, two lines written) as the refresh
    // makes them, in one transaction per order, beside the same statements each committing by itself.
    data::Query header(dm.ADConnection, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = 20, BESEDILO = :B WHERE "
                                                       "ID_ZJ_NAR_KUPCI = :ID"));
    data::Query lines(dm.ADConnection, QStringLiteral("SELECT * FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = :ID "
                                                      "ORDER BY AUTO_ID"));
    data::Query line(dm.ADConnection, QStringLiteral("UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA_DOBAVLJENA = :K WHERE "
                                                     "AUTO_ID = :A"));
    auto writeOrders = [&](bool oneTransaction) {
        QElapsedTimer w;
        w.start();
        for (int i = 1; i <= orders; ++i) {
            std::optional<data::SeparateTransaction> tx;
            if (oneTransaction)
                tx.emplace(dm.ADConnection);
            auto run = [&](data::Query& q) { tx ? q.execSQL(*tx) : q.execSQL(); };
            header.setParam(QStringLiteral("B"), QString::number(i));
            header.setParam(QStringLiteral("ID"), i);
            run(header);
            lines.setParam(QStringLiteral("ID"), i);
            run(lines);
            for (lines.first(); !lines.eof(); lines.next()) {
                line.setParam(QStringLiteral("K"), i);
                line.setParam(QStringLiteral("A"), lines.fieldByName(QStringLiteral("AUTO_ID")).asInteger());
                run(line);
            }
            if (tx)
                tx->commit();
        }
        return seconds(w);
    };
    const double perOrder = writeOrders(true);
    const double perStatement = writeOrders(false);
    std::printf("  the local writes alone: one transaction per order %.2f ms per order; every statement committing by "
                "itself %.2f ms per order\n",
                1000 * perOrder / orders, 1000 * perStatement / orders);
    return 0;
}
