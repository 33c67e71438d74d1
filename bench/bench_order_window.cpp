// Times the order window (offscreen) on a local database with two suppliers, each with 2,000
// orders of 10 lines and 2,000 articles, served by the supplier test server on loopback: opening
// the window on the first supplier, and switching to the second and back, each until the window is
// idle (its delayed article search has run and no event waits). The event loop's waits (the
// search's delay) are not counted.
//
// Beside each, in the same run, the time of the statements the window ran: measured around each
// statement as the window ran it (prepare, execute, rows fetched into memory), and the window's
// SELECTs run again alone afterwards with the same parameters; and the engine's own time for the
// window's distinct statements, each counted once (the Firebird API driven directly: one
// transaction, each statement prepared, executed and its rows fetched into memory, then rolled back;
// the fastest of three). The statements are seen through the
// linker (--wrap of data::Query::open and execSQL, and of TdmSync::ExecuteFunc for the remote
// calls), so nothing in the program is changed for the benchmark.
//
//   bench_order_window [orders] [lines per order] [runs]     (defaults: 2000, 10, 5)

#include "bench/EngineReference.h"
#include "bench/LocalStore.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "platform/data/FbClient.h"
#include "platform/remote/ServerThread.h"
#include "tests/ModalAnswerer.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/SupplierServer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <dlfcn.h>
#include <cstdio>
#include <vector>

namespace {

// One statement the window ran, with the time it took as it ran.
struct Statement {
    QString sql;
    QVariantMap params;
    bool select = false;
    qint64 ns = 0;
    int rows = 0;
};

struct Recorder {
    bool on = false;
    std::vector<Statement> statements;
    qint64 remoteNs = 0;
    int remoteCalls = 0;
    qint64 syncNs = 0; // the window's files forced to the disk
    int syncs = 0;
} recorder;

QElapsedTimer& benchClock() {
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

bool isSelect(const QString& sql) {
    return sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

// Runs one statement of the data layer, recording its text, parameters and time while recording is on.
template <class Run> void recorded(data::Query* q, Run run) {
    // The test server runs on a thread of its own in this process: its statements are not the window's.
    if (!recorder.on || QThread::currentThread() != qApp->thread())
        return run();
    Statement s;
    s.sql = q->sql();
    for (const QString& name : q->paramNames())
        s.params.insert(name, q->param(name));
    s.select = isSelect(s.sql);
    const qint64 start = benchClock().nsecsElapsed();
    try {
        run();
    } catch (...) {
        s.ns = benchClock().nsecsElapsed() - start;
        recorder.statements.push_back(std::move(s));
        throw;
    }
    s.ns = benchClock().nsecsElapsed() - start;
    s.rows = q->recordCount();
    recorder.statements.push_back(std::move(s));
}

} // namespace

// The linker sends the program's calls of these functions here (see bench/CMakeLists.txt).
extern "C" {
void __real__ZN4data5Query4openEv(data::Query*);
void __real__ZN4data5Query7execSQLEv(data::Query*);
void __real__ZN4data5Query7execSQLERNS_19SeparateTransactionE(data::Query*, data::SeparateTransaction&);
var::Variant __real__ZN7TdmSync11ExecuteFuncERK7QStringRKN3var7VariantERS0_(TdmSync*, const QString&,
                                                                            const var::Variant&, QString&);

void __wrap__ZN4data5Query4openEv(data::Query* q) {
    recorded(q, [q] { __real__ZN4data5Query4openEv(q); });
}
void __wrap__ZN4data5Query7execSQLEv(data::Query* q) {
    recorded(q, [q] { __real__ZN4data5Query7execSQLEv(q); });
}
void __wrap__ZN4data5Query7execSQLERNS_19SeparateTransactionE(data::Query* q, data::SeparateTransaction& t) {
    recorded(q, [q, &t] { __real__ZN4data5Query7execSQLERNS_19SeparateTransactionE(q, t); });
}
var::Variant __wrap__ZN7TdmSync11ExecuteFuncERK7QStringRKN3var7VariantERS0_(TdmSync* s, const QString& func,
                                                                            const var::Variant& params, QString& rez) {
    const qint64 start = benchClock().nsecsElapsed();
    var::Variant answer = __real__ZN7TdmSync11ExecuteFuncERK7QStringRKN3var7VariantERS0_(s, func, params, rez);
    if (recorder.on && QThread::currentThread() == qApp->thread()) {
        recorder.remoteNs += benchClock().nsecsElapsed() - start;
        ++recorder.remoteCalls;
    }
    return answer;
}
}

// The window's files are replaced through QSaveFile, which forces them to the disk: the
// benchmark's own fdatasync stands in for the C library's (the program's symbols come first) and
// times those on the window's thread.
extern "C" int fdatasync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
    const qint64 start = benchClock().nsecsElapsed();
    const int result = real(fd);
    if (recorder.on && QThread::currentThread() == qApp->thread()) {
        recorder.syncNs += benchClock().nsecsElapsed() - start;
        ++recorder.syncs;
    }
    return result;
}

namespace {

// The modal boxes closed during the run (the benchmark should see none).
int modalBoxes = 0;

// Runs the event loop until the window has done its delayed search and nothing waits; the time
// spent waiting for the search's timer is added to waited.
void untilIdle(TfrmNarocilo& w, qint64& waited) {
    auto* search = w.findChild<QTimer*>(QStringLiteral("TimerSearchArt"));
    for (;;) {
        QApplication::sendPostedEvents();
        const bool worked = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        if (search && search->isActive()) {
            const qint64 start = benchClock().nsecsElapsed();
            QThread::usleep(static_cast<unsigned long>(qMax(0, search->remainingTime()) * 1000 + 200));
            waited += benchClock().nsecsElapsed() - start;
            continue;
        }
        if (!worked && !w.isBusy())
            return;
    }
}

struct Measure {
    std::vector<Statement> statementList;
    qint64 wall = 0, waited = 0, statementsNs = 0, replayNs = 0, remoteNs = 0, syncNs = 0;
    double engineMs = 0;
    int statements = 0, selects = 0, remoteCalls = 0, syncs = 0, distinct = 0;
    qint64 busy() const { return wall - waited; }
};

// Runs step with the recorder on until the window is idle; then runs its SELECTs again alone.
// step returns the window.
template <class Step> Measure measure(data::Connection& c, Step step) {
    recorder = Recorder{};
    recorder.on = true;
    Measure m;
    const qint64 start = benchClock().nsecsElapsed();
    untilIdle(*step(), m.waited);
    m.wall = benchClock().nsecsElapsed() - start;
    recorder.on = false;
    m.remoteNs = recorder.remoteNs;
    m.remoteCalls = recorder.remoteCalls;
    m.syncNs = recorder.syncNs;
    m.syncs = recorder.syncs;
    m.statementList = recorder.statements;
    std::vector<std::pair<QString, QVariantMap>> distinct;
    for (const Statement& s : recorder.statements)
        if (std::find(distinct.begin(), distinct.end(), std::pair(s.sql, s.params)) == distinct.end())
            distinct.emplace_back(s.sql, s.params);
    m.distinct = int(distinct.size());
    m.engineMs = bench::engineMs(c, distinct, 3);
    for (const Statement& s : recorder.statements) {
        m.statementsNs += s.ns;
        ++m.statements;
        if (!s.select)
            continue;
        ++m.selects;
        data::Query q(c, s.sql);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            q.setParam(it.key(), it.value());
        const qint64 t = benchClock().nsecsElapsed();
        q.open();
        m.replayNs += benchClock().nsecsElapsed() - t;
    }
    return m;
}

double ms(qint64 ns) {
    return ns / 1e6;
}

void fill(TdmMain& dm, int supplier, int firstOrder, int orders, int linesPerOrder, int articles) {
    data::SeparateTransaction t(dm.ADConnection);
    data::Query art(dm.ADConnection, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, BLAGOVNA_SKUPINA, STOPNJA_DDV, "
        "KOLICINA, PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP) VALUES (:D, :S, :N, :N2, :E, :G, :B, :V, :K, :C, :Z, 5, 1)"));
    for (int i = 1; i <= articles; ++i) {
        const testserver::DemoArticle a = testserver::demoArticle(i);
        art.setParam(QStringLiteral("D"), supplier);
        art.setParam(QStringLiteral("S"), a.sifra);
        art.setParam(QStringLiteral("N"), a.naziv);
        art.setParam(QStringLiteral("N2"), a.naziv2);
        art.setParam(QStringLiteral("E"), a.enota);
        art.setParam(QStringLiteral("G"), a.grupa);
        art.setParam(QStringLiteral("B"), a.blagovnaSkupina);
        art.setParam(QStringLiteral("V"), a.stopnjaDdv);
        art.setParam(QStringLiteral("K"), a.kolicina);
        art.setParam(QStringLiteral("C"), a.prodajnaCena);
        art.setParam(QStringLiteral("Z"), i % 11 ? 10.0 + i % 7 : 0.0);
        art.execSQL(t);
    }
    data::Query group(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (:D, :S, :N)"));
    for (int g = 1; g <= 8; ++g) {
        group.setParam(QStringLiteral("D"), supplier);
        group.setParam(QStringLiteral("S"), QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0')));
        group.setParam(QStringLiteral("N"), QStringLiteral("Skupina %1").arg(g));
        group.execSQL(t);
    }
    // Orders open or marked for sending, so that the list shows them all and the status refresh has
    // nothing to ask the server.
    data::Query order(dm.ADConnection, QStringLiteral(
        "INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, STEVILKA, LETO, SIFRA_DOBAVITELJ, DATUM, STATUS, BESEDILO, "
        "BESEDILO_PLAIN) VALUES (:ID, :ST, 2026, :D, :DAT, :STATUS, :B, :B)"));
    data::Query line(dm.ADConnection, QStringLiteral(
        "INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, SKLADISCE, STOPNJA_DDV, "
        "PRODAJNA_CENA, CENA) VALUES (:A, :ID, :S, :K, 1, 1, :C, :C)"));
    for (int o = 0; o < orders; ++o) {
        const int id = firstOrder + o;
        order.setParam(QStringLiteral("ID"), id);
        order.setParam(QStringLiteral("ST"), QString::number(id));
        order.setParam(QStringLiteral("D"), supplier);
        order.setParam(QStringLiteral("DAT"), QDate(2026, 1, 1).addDays(o % 300));
        order.setParam(QStringLiteral("STATUS"), o % 2);
        order.setParam(QStringLiteral("B"), QStringLiteral("Naročilo %1").arg(id));
        order.execSQL(t);
        for (int l = 0; l < linesPerOrder; ++l) {
            line.setParam(QStringLiteral("A"), id * 100 + l);
            line.setParam(QStringLiteral("ID"), id);
            line.setParam(QStringLiteral("S"), testserver::demoArticle(1 + (o * linesPerOrder + l) % articles).sifra);
            line.setParam(QStringLiteral("K"), 1 + l);
            line.setParam(QStringLiteral("C"), 2.5 + l);
            line.execSQL(t);
        }
    }
    t.commit();
}

// The window's time over its statements' time: with the file syncs, and without them.
double ratio(const Measure& m) {
    return double(m.busy() - m.remoteNs) / m.statementsNs;
}
double ratioWithoutSyncs(const Measure& m) {
    return double(m.busy() - m.remoteNs - m.syncNs) / m.statementsNs;
}
// The window's time over the engine's for its distinct statements: with the file syncs, and without.
double engineRatio(const Measure& m) {
    return ms(m.busy() - m.remoteNs) / m.engineMs;
}
double engineRatioWithoutSyncs(const Measure& m) {
    return ms(m.busy() - m.remoteNs - m.syncNs) / m.engineMs;
}

void print(const char* what, const Measure& m) {
    const qint64 own = m.busy() - m.statementsNs - m.remoteNs - m.syncNs;
    std::printf("%-26s %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f | %5.2f %5.2f | %5.2f %5.2f  (%d statements, %d "
                "distinct, %d remote calls, %d syncs)\n",
                what, ms(m.busy()), ms(m.statementsNs), ms(m.replayNs), m.engineMs, ms(m.remoteNs), ms(m.syncNs),
                ms(own), ratio(m), ratioWithoutSyncs(m), engineRatio(m), engineRatioWithoutSyncs(m), m.statements,
                m.distinct, m.remoteCalls, m.syncs);
}

// Best and median of a figure over the runs.
template <class F> std::pair<double, double> bestAndMedian(std::vector<Measure> ms, F figure) {
    std::vector<double> v;
    for (const Measure& m : ms)
        v.push_back(figure(m));
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

// Each statement of a step: its time as it ran, its rows and the start of its text.
void printStatements(const Measure& m) {
    for (const Statement& s : m.statementList) {
        QStringList params;
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            params << it.key() + QLatin1Char('=') + it.value().toString();
        std::printf("    %7.2f ms %6d rows  %s  [%s]\n", ms(s.ns), s.rows, qPrintable(s.sql.simplified().left(70)),
                    qPrintable(params.join(QStringLiteral(", "))));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int linesPerOrder = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    constexpr int kArticles = 2000;
    const QString library = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    remote::ServerThread server([&] { return std::make_unique<testserver::SupplierServer>(library, 10); });
    BenchStore store(server.port());
    TdmMain& dm = store.dm;
    // The second supplier: the second demo account on the same server.
    const auto& second = testserver::kDemoAccounts[1];
    testdb::SupplierRow supplier2 = testdb::SupplierRow::ordering(2, server.port());
    supplier2.naziv = QStringLiteral("Drugi");
    supplier2.partner = second.partner;
    supplier2.ausername = QString::fromUtf8(second.user);
    supplier2.apassword = QString::fromUtf8(second.password);
    supplier2.skladisceZaloga = QStringLiteral("1,2");
    supplier2.sifriranjeOd = 1;
    supplier2.sifriranjeDo = 99999;
    supplier2.vseNastavljeno = 1;
    supplier2.insert(dm.ADConnection);
    data::Query(dm.ADConnection, QStringLiteral("UPDATE DOBAVITELJ SET NAZIV = 'Prvi', VSE_NASTAVLJENO = 1 WHERE SIFRA = 1"))
        .execSQL();
    QElapsedTimer t;
    t.start();
    fill(dm, 1, 1, orders, linesPerOrder, kArticles);
    fill(dm, 2, 1 + orders, orders, linesPerOrder, kArticles);
    std::printf("two suppliers, each with %d orders, %d lines and %d articles, made in %.1f s\n\n", orders,
                orders * linesPerOrder, kArticles, t.nsecsElapsed() / 1e9);

    // The window's files go to a folder of the benchmark's own; the window opens on supplier 1.
    QDir::setCurrent(store.dir.path());
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));
    const ModalAnswerer answerer([](QWidget*) { ++modalBoxes; }, 200);

    std::printf("ms                            busy   stmts   alone  engine  remote   syncs     own | ratio  r/ns | "
                "engine e/ns\n");
    std::printf("(busy: until idle, the wait for the delayed search left out; stmts: the window's statements as\n"
                " they ran; alone: its selects run again alone; engine: its distinct statements, each once, on the\n"
                " engine driven directly; remote: calls to the server; syncs: its files forced to the disk; own:\n"
                " the rest; ratio: busy less remote over stmts; r/ns: the same less syncs; engine: busy less remote\n"
                " over the engine's time; e/ns: the same less syncs)\n");
    const char* const steps[] = {"open on supplier 1", "switch to supplier 2", "switch back to supplier 1"};
    std::vector<Measure> measured[3];
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        TfrmNarocilo* w = nullptr;
        const Measure opened = measure(dm.ADConnection, [&w, &dm] {
            w = new TfrmNarocilo(dm);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            return w;
        });
        print(steps[0], opened);
        if (run == 1)
            printStatements(opened);
        measured[0].push_back(opened);
        auto* picker = w->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
        for (int step : {1, 2}) {
            const int index = picker->findData(step == 1 ? 2 : 1);
            const Measure switched = measure(dm.ADConnection, [w, picker, index] {
                emit picker->activated(index);
                return w;
            });
            print(steps[step], switched);
            if (run == 1 && step == 1)
                printStatements(switched);
            measured[step].push_back(switched);
        }
        w->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));
    }
    std::printf("\nover %d runs (best / median)      busy ms        stmts ms       ratio       r/ns     engine       "
                "e/ns\n",
                runs);
    for (int step = 0; step < 3; ++step) {
        const auto busy = bestAndMedian(measured[step], [](const Measure& m) { return ms(m.busy()); });
        const auto stmts = bestAndMedian(measured[step], [](const Measure& m) { return ms(m.statementsNs); });
        const auto r = bestAndMedian(measured[step], ratio);
        const auto rns = bestAndMedian(measured[step], ratioWithoutSyncs);
        const auto e = bestAndMedian(measured[step], engineRatio);
        const auto ens = bestAndMedian(measured[step], engineRatioWithoutSyncs);
        std::printf("%-26s %7.1f / %5.1f  %6.1f / %5.1f  %4.2f / %4.2f  %4.2f / %4.2f  %4.2f / %4.2f  %4.2f / %4.2f\n",
                    steps[step], busy.first, busy.second, stmts.first, stmts.second, r.first, r.second, rns.first,
                    rns.second, e.first, e.second, ens.first, ens.second);
    }
    if (modalBoxes)
        std::printf("\n%d message boxes were shown and closed\n", modalBoxes);
    return 0;
}
