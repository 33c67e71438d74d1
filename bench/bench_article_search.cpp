// Times the order window's article search over one supplier's large catalogue, beside the raw
// select of the same statement fetched into memory in the same run (through the query layer, and
// the engine driven directly: the statement prepared once, every row's message kept in memory): from the start of the search
// until the tree has laid out and painted, with the limit to the first 10,000 articles, without it,
// and with a search text. Also the window's memory with the whole catalogue in the tree, expanding
// and collapsing every group, and re-reading one row (the tree's alone, and with the basket's
// article list) on a small and on the whole tree. Last, the window from its creation until it is
// idle (its first search done), with the limit box stored ticked and unticked.
//
//   bench_article_search [articles] [groups]     (defaults: 100000 articles in 300 groups)
//
// Runs on Qt's offscreen platform unless another is asked for.

#include "bench/BenchDatabase.h"
#include "bench/EngineReference.h"
#include "desktop/narocilo/ArticleQuery.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/FormOptions.h"
#include "desktop/narocilo/uNarocilo.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DataTreeView.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "tests/ModalAnswerer.h"
#include "tests/SupplierRow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const char* const kNouns[] = {"Vijak", "Matica", "Podložka", "Žebelj", "Kabel", "Cev", "Ventil",
                              "Svetilka", "Stikalo", "Vtičnica", "Čopič", "Lopata", "Rokavice", "Silikon"};

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Milliseconds of processor time that the whole process (every thread) has used: on a busy machine
// it varies far less than the wall clock.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall-clock and processor milliseconds of one piece of work.
struct Cost {
    double wall = 0, cpu = 0;
};
template <class Work> Cost measure(Work work) {
    QElapsedTimer t;
    const double c = cpuMs();
    t.start();
    work();
    return {ms(t), cpuMs() - c};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong();
    return -1;
}

void fill(data::Connection& c, int articles, int groups) {
    data::Transaction tr(c);
    data::Query g(c, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, :S, :N)"));
    for (int i = 0; i < groups; ++i) {
        g.setParam(QStringLiteral("S"), QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')));
        g.setParam(QStringLiteral("N"), QStringLiteral("Skupina %1").arg(i));
        g.execSQL();
    }
    data::Query a(c, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, GRUPA, BLAGOVNA_SKUPINA, PRODAJNA_CENA, ZALOGA, "
        "RABAT, RABAT_ART_KUP, PROSTO_C1) VALUES (1, :S, :N, :N2, :G, :B, :C, :Z, :R, :K, :P)"));
    for (int i = 0; i < articles; ++i) {
        a.setParam(QStringLiteral("S"), QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
        a.setParam(QStringLiteral("N"), QStringLiteral("%1 %2").arg(QString::fromUtf8(kNouns[i % 14])).arg(i));
        a.setParam(QStringLiteral("N2"), QStringLiteral("Kat. št. %1").arg(100000 + i));
        a.setParam(QStringLiteral("G"), QStringLiteral("G%1").arg(i % groups, 3, 10, QLatin1Char('0')));
        a.setParam(QStringLiteral("B"), 1 + i % 5);
        a.setParam(QStringLiteral("C"), 0.5 + (i * 37 % 10000) / 100.0);
        a.setParam(QStringLiteral("Z"), double(i % 11 == 0 ? 0 : i % 50));
        a.setParam(QStringLiteral("R"), double(i % 20));
        a.setParam(QStringLiteral("K"), i % 10 == 0 ? 0 : 1);
        a.setParam(QStringLiteral("P"), i % 97 == 0 ? QStringLiteral("akcija") : QString());
        a.execSQL();
    }
    tr.commit();
}

// The raw select of the search's statement, every row fetched into memory.
Cost rawSelect(data::Connection& c, bool limitRows, const QString& pattern, int* rows = nullptr) {
    data::Query q(c, narocilo::articleTreeSql(narocilo::ArticleGrouping::Groups, limitRows));
    q.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 1);
    q.setParam(QStringLiteral("SEARCH_TEXT"), pattern);
    q.setParam(QStringLiteral("ZALOGA"), -999);
    const Cost cost = measure([&] { q.open(); });
    if (rows)
        *rows = q.recordCount();
    return cost;
}

// The same select as the engine runs it, prepared once: execute and every row fetched into memory.
double engineSelect(data::Connection& c, bool limitRows, const QString& pattern) {
    return bench::engineSelectMs(c, narocilo::articleTreeSql(narocilo::ArticleGrouping::Groups, limitRows),
                                 {{QStringLiteral("SIFRA_DOBAVITELJ"), 1},
                                  {QStringLiteral("SEARCH_TEXT"), pattern},
                                  {QStringLiteral("ZALOGA"), -999}},
                                 1);
}

// Runs the event loop until the window has done its delayed search and nothing waits; returns the
// milliseconds spent, less the waits for the search's timer.
double untilIdle(TfrmNarocilo& w, const QElapsedTimer& since) {
    auto* search = w.findChild<QTimer*>(QStringLiteral("TimerSearchArt"));
    qint64 waited = 0;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        const bool worked = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        if (search && search->isActive()) {
            QElapsedTimer wait;
            wait.start();
            QThread::usleep(static_cast<unsigned long>(qMax(0, search->remainingTime()) * 1000 + 200));
            waited += wait.nsecsElapsed();
            continue;
        }
        if (!worked && !w.isBusy())
            return (since.nsecsElapsed() - waited) / 1e6;
    }
}

// The window made, shown and idle, with the limit box stored as given; the window is then closed.
double startToIdle(TdmMain& dm, bool limitRows) {
    narocilo::FormOptions options;
    options.limitRows = limitRows;
    QFile file(QStringLiteral("nastavitev_form.vsf"));
    if (file.open(QIODevice::WriteOnly))
        file.write(narocilo::formatFormOptions(options));
    file.close();
    QElapsedTimer t;
    t.start();
    auto* w = new TfrmNarocilo(dm);
    w->resize(1184, 700);
    w->show();
    const double took = untilIdle(*w, t);
    delete w;
    QCoreApplication::processEvents();
    return took;
}

class Bench {
public:
    explicit Bench(TfrmNarocilo& w)
        : w(w), tree(w.findChild<ui::DataTreeView*>(QStringLiteral("cxDBTreeList1"))),
          search(w.findChild<QLineEdit*>(QStringLiteral("edtSearch"))),
          limit(w.findChild<QCheckBox*>(QStringLiteral("cbLimitRows"))),
          acSearch(w.findChild<QAction*>(QStringLiteral("acSearch"))),
          query(w.findChild<data::DataSet*>(QStringLiteral("qArtZaloga"))),
          list(w.findChild<data::DataSet*>(QStringLiteral("qArtZaloga2"))) {}

    // One search as the button starts it, until the tree has laid out and painted.
    Cost searchOnce(const QString& text, bool limitRows) {
        search->setText(text);
        {
            const QSignalBlocker quiet(limit);
            limit->setChecked(limitRows);
        }
        return measure([&] {
            acSearch->trigger();
            QCoreApplication::processEvents(); // the search runs once the trigger's event has finished
            tree->viewport()->repaint();
        });
    }
    double click(const char* button) {
        return measure([&] {
            w.findChild<QToolButton*>(QString::fromLatin1(button))->click();
            QCoreApplication::processEvents();
            tree->viewport()->repaint();
        }).wall;
    }
    // One row in the middle of the tree query re-read: the tree's row alone (refreshRecord), and
    // as the window does it, with the basket's article list.
    std::pair<double, double> reread() {
        std::vector<double> alone, both;
        int resets = 0;
        const auto c = QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        for (int i = 0; i < 21; ++i) {
            const int row = query->recordCount() / 2 + i;
            query->moveTo(row);
            QElapsedTimer t;
            t.start();
            query->refreshRecord();
            alone.push_back(ms(t));
            const QString sifra = query->fieldByName(QStringLiteral("SIFRA")).asString();
            t.restart();
            query->refreshRecord();
            if (list->locate(QStringLiteral("SIFRA"), sifra))
                list->refreshRecord();
            both.push_back(ms(t));
        }
        QObject::disconnect(c);
        if (resets)
            std::printf("  (the tree was reset %d times while rows were re-read)\n", resets);
        return {median(alone), median(both)};
    }
    int rows() const { return query->recordCount(); }

private:
    TfrmNarocilo& w;
    ui::DataTreeView* tree;
    QLineEdit* search;
    QCheckBox* limit;
    QAction* acSearch;

public:
    data::DataSet* query;
    data::DataSet* list;
};

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int articleCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int groupCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString database = newBenchDatabase(dir).database;
    TdmMain dm;
    TdmSync sync(&dm);
    dm.DataModuleCreate(QCoreApplication::applicationDirPath() + QLatin1Char('/'), {database});
    dm.setSync(&sync);
    // Supplier 1 at a port where nothing listens: the window's calls to the server fail at once.
    testdb::SupplierRow{.sifra = 1,
                        .host = QStringLiteral("127.0.0.1"),
                        .port = 1,
                        .naziv = QStringLiteral("Bench"),
                        .skladisce = 1,
                        .vseNastavljeno = 1,
                        .skladisceZaloga = QStringLiteral("1")}
        .insert(dm.ADConnection);
    QElapsedTimer filling;
    filling.start();
    fill(dm.ADConnection, articleCount, groupCount);
    std::printf("%d articles in %d groups (filled in %.1f s)\n", articleCount, groupCount, ms(filling) / 1000);
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    // Boxes the window shows about the unreachable server are closed as they come.
    const ModalAnswerer closer({}, 20);

    const long rssBefore = statusKb("VmRSS");
    auto* w = new TfrmNarocilo(dm);
    w->resize(1184, 700);
    w->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) // the delayed first search and the window's start-up work
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const long rssEmpty = statusKb("VmRSS");
    Bench b(*w);

    struct Case {
        const char* name;
        QString text, pattern;
        bool limitRows;
    };
    const Case cases[] = {
        {"empty box, first 10,000", QString(), QStringLiteral("%"), true},
        {"empty box, no limit", QString(), QStringLiteral("%"), false},
        {"text \"vijak\", no limit", QStringLiteral("vijak"), QStringLiteral("%VIJAK%"), false},
        {"text \"12345\", no limit", QStringLiteral("12345"), QStringLiteral("%12345%"), false},
    };
    const int runs = 5;
    // The fastest of five runs of each (the least disturbed by other work on the machine), by the
    // wall clock and by the processor time of the whole process.
    std::printf("\n%-26s %8s | %-27s | %-27s | %-17s\n", "", "", "wall clock (fastest of 5)",
                "processor time (least of 5)", "engine (fastest)");
    std::printf("%-26s %8s | %8s %8s %7s | %8s %8s %7s | %8s %7s\n", "search", "rows", "raw SQL", "search", "ratio",
                "raw SQL", "search", "ratio", "engine", "ratio");
    for (const Case& c : cases) {
        std::vector<double> rawWall, rawCpu, wholeWall, wholeCpu, engine;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            engine.push_back(engineSelect(dm.ADConnection, c.limitRows, c.pattern));
            const Cost raw = rawSelect(dm.ADConnection, c.limitRows, c.pattern, &rows);
            const Cost whole = b.searchOnce(c.text, c.limitRows);
            rawWall.push_back(raw.wall);
            rawCpu.push_back(raw.cpu);
            wholeWall.push_back(whole.wall);
            wholeCpu.push_back(whole.cpu);
        }
        const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        std::printf("%-26s %8d | %8.1f %8.1f %6.2fx | %8.1f %8.1f %6.2fx | %8.1f %6.2fx\n", c.name, rows,
                    least(rawWall), least(wholeWall), least(wholeWall) / least(rawWall), least(rawCpu),
                    least(wholeCpu), least(wholeCpu) / least(rawCpu), least(engine), least(wholeWall) / least(engine));
    }

    // The whole catalogue in the tree.
    b.searchOnce(QString(), false);
    const long rssFull = statusKb("VmRSS");
    std::printf("\nmemory: %ld MB before the window, %ld MB with the window open, %ld MB with all %d rows in the "
                "tree (+%ld MB); peak %ld MB\n",
                rssBefore / 1024, rssEmpty / 1024, rssFull / 1024, b.rows(), (rssFull - rssEmpty) / 1024,
                statusKb("VmHWM") / 1024);

    std::vector<double> expand, collapse;
    for (int i = 0; i < runs; ++i) {
        expand.push_back(b.click("ToolButton2"));
        collapse.push_back(b.click("ToolButton1"));
    }
    std::printf("expand every group %.1f ms, collapse every group %.1f ms (%d rows)\n", median(expand),
                median(collapse), b.rows());

    const auto [fullAlone, fullBoth] = b.reread();
    b.searchOnce(QString(), true);
    const int smallRows = b.rows();
    b.searchOnce(QString(), false); // the basket's list holds the whole catalogue in both
    b.searchOnce(QString(), true);
    const auto [smallAlone, smallBoth] = b.reread();
    std::printf("one row re-read: tree of %d rows %.3f ms, tree of %d rows %.3f ms; with the basket's list of %d "
                "articles located and re-read: %.3f ms and %.3f ms\n",
                smallRows, smallAlone, articleCount + groupCount, fullAlone, b.list->recordCount(), smallBoth,
                fullBoth);

    // The search alone, without the limit, for the start-up figures below.
    std::vector<double> unlimited;
    for (int i = 0; i < runs; ++i)
        unlimited.push_back(b.searchOnce(QString(), false).wall);
    delete w;
    QCoreApplication::processEvents();

    // From creation to an idle window, the limit box stored ticked and unticked, alternately.
    std::vector<double> ticked, unticked;
    for (int i = 0; i < 3; ++i) {
        ticked.push_back(startToIdle(dm, true));
        unticked.push_back(startToIdle(dm, false));
    }
    const double tickedBest = *std::min_element(ticked.begin(), ticked.end());
    const double untickedBest = *std::min_element(unticked.begin(), unticked.end());
    const double searchBest = *std::min_element(unlimited.begin(), unlimited.end());
    std::printf("\nstart to an idle window (fastest of 3, waits for the search's timer left out): limit ticked %.1f ms, "
                "unticked %.1f ms; one search without the limit %.1f ms: unticked is %.2f x (ticked + one search)\n",
                tickedBest, untickedBest, searchBest, untickedBest / (tickedBest + searchBest));
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
