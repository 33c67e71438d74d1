// Times the basket as the order window builds it: the order lines dataset with its eight looked-up
// and twelve calculated fields over the supplier's article list, shown in the line grid with its
// footer (real widgets on the offscreen platform), beside the raw SQL time of the same lines in the
// same run:
//   - opening an order: the lines selected, looked up, computed, the grid and footer told;
//   - a plus on one line: its quantity stepped and posted (only that line and the footer follow);
//   - one article row re-read, and the lines re-read as a whole (which first re-reads the articles).
//
//   bench_basket [articles] [lines]     (defaults: 100000 articles, 1000 lines)

#include "bench/BenchDatabase.h"
#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "desktop/narocilo/basket/Quantity.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The fastest of runs of work, in milliseconds.
template <class Work> double fastest(int runs, Work work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, ms(t));
    }
    return best;
}

QString code(int article) { return QStringLiteral("A%1").arg(article, 7, 10, QLatin1Char('0')); }

// Articles of supplier 1; order 1 with lines spread over the whole list, and order 2 with one line.
void fill(data::Connection& c, int articles, int lines) {
    data::Transaction tr(c);
    data::Query a(c, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, PRODAJNA_CENA, STOPNJA_DDV, ENOTA, ZALOGA, "
        "RABAT, RABAT_ART_KUP) VALUES (1, :S, :N, :N2, :C, :D, 'kos', :Z, :R, :K)"));
    for (int i = 0; i < articles; ++i) {
        a.setParam(QStringLiteral("S"), code(i));
        a.setParam(QStringLiteral("N"), QStringLiteral("Artikel številka %1").arg(i));
        a.setParam(QStringLiteral("N2"), QStringLiteral("Opis %1").arg(i));
        a.setParam(QStringLiteral("C"), 1 + i % 500 / 10.0);
        a.setParam(QStringLiteral("D"), i % 3);
        a.setParam(QStringLiteral("Z"), i % 7);
        a.setParam(QStringLiteral("R"), i % 20);
        a.setParam(QStringLiteral("K"), i % 2);
        a.execSQL();
    }
    data::Query l(c, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT) "
                                    "VALUES (:ID, :O, :S, :K, 'opomba')"));
    for (int i = 0; i <= lines; ++i) {
        l.setParam(QStringLiteral("ID"), i + 1);
        l.setParam(QStringLiteral("O"), i < lines ? 1 : 2);
        l.setParam(QStringLiteral("S"), code(int(qint64(i) * articles / qMax(lines, 1)) % articles));
        l.setParam(QStringLiteral("K"), 1 + i % 4);
        l.execSQL();
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int articleCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lineCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 7;

    QTemporaryDir dir;
    data::Connection c(newBenchDatabase(dir));
    fill(c, articleCount, lineCount);
    std::printf("basket: %d articles of the supplier, an order of %d lines\n", articleCount, lineCount);

    // The supplier's article list, as the window opens it for the current supplier.
    data::DataSet articles(c);
    articles.setQuery(basket::articleLookupSql());
    articles.setRowFetchSql(basket::articleRowSql());
    articles.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 1);
    const double openArticles = fastest(1, [&] { articles.open(); });
    std::printf("  article list opened once for the supplier: %.1f ms\n", openArticles);

    data::DataSet lines(c);
    basket::setUpLines(lines, articles);
    int nextKey = lineCount + 100;
    QObject::connect(&lines, &data::DataSet::newRecord,
                     [&] { lines.setFieldValue(QStringLiteral("AUTO_ID"), nextKey++); });
    QObject::connect(&lines, &data::DataSet::beforeRefresh, [&] { articles.refresh(); });
    data::DataSource source(&lines);
    ui::DataGrid grid(&source, basket::lineColumns());
    basket::styleLineGrid(&grid, grid.font(), [] { return 0; });
    basket::LineGridFooter footer(&grid);
    grid.resize(1200, 600);
    grid.show();
    QCoreApplication::processEvents();

    // Raw SQL of the same lines: the lines' own select, and the lines joined with their articles
    // (what the database alone takes to give every looked-up value).
    const double rawLines = fastest(runs, [&] {
        data::Query q(c, basket::linesSql());
        q.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), 1);
        q.open();
    });
    const double rawJoin = fastest(runs, [&] {
        data::Query q(c, QStringLiteral(
            "select n.AUTO_ID, n.ID_ZJ_NAR_KUPCI, n.SIFRA, n.DATUM, n.KOLICINA, n.ATEXT, n.KOLICINA_DOBAVLJENA, "
            "n.PREDVID_DOBAVA, a.NAZIV, a.NAZIV2, a.PRODAJNA_CENA, a.STOPNJA_DDV, a.ENOTA, a.ZALOGA, a.RABAT, "
            "a.RABAT_ART_KUP from ZJ_NAR_KUPCI_KNJ n left join ZJ_ARTIKEL a on a.SIFRA_DOBAVITELJ = 1 and "
            "a.SIFRA = n.SIFRA where n.ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI order by n.AUTO_ID"));
        q.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), 1);
        q.open();
    });

    // The same lines as a dataset without derived fields: what the dataset itself adds.
    data::DataSet plain(c);
    plain.setQuery(basket::linesSql());
    const double plainOpen = fastest(runs, [&] {
        plain.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), 1);
        plain.open();
    });

    // Opening the order: from another order's lines to this one's, as a change of the current order
    // does; the footer and the grid's model follow within the call. Then the grid paints its rows.
    auto openOrder = [&](int order) {
        lines.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), order);
        lines.open();
    };
    openOrder(1); // the first opening builds the index from article code to row
    double open = 1e300, openAndPaint = 1e300;
    for (int i = 0; i < runs; ++i) {
        openOrder(2);
        QElapsedTimer t;
        t.start();
        openOrder(1);
        open = std::min(open, ms(t));
        grid.viewport()->grab(); // paints the visible rows
        openAndPaint = std::min(openAndPaint, ms(t));
    }
    if (lines.recordCount() != lineCount || footer.textUnder(QStringLiteral("RecNo")) != QLocale().toString(lineCount)) {
        std::fprintf(stderr, "the order was not opened whole\n");
        return 1;
    }
    std::printf("  opening the order: raw select of its lines %.2f ms, joined with the articles %.2f ms, as a dataset "
                "without derived fields %.2f ms;\n"
                "    lines with lookups, calculated fields, grid and footer %.2f ms (%.2f x the raw select, %.2f x the "
                "join); with the grid painted %.2f ms\n",
                rawLines, rawJoin, plainOpen, open, open / rawLines, open / rawJoin, openAndPaint);

    // A plus on the line in the middle: the rounded quantity plus one, posted; rows recomputed are
    // counted from what the grid hears.
    int rowsTold = 0;
    QObject::connect(&source, &data::DataSource::rowChanged, [&](int) { ++rowsTold; });
    lines.moveTo(lineCount / 2);
    const int autoId = lines.fieldByName(QStringLiteral("AUTO_ID")).asInteger();
    const double plus = fastest(runs, [&] {
        basket::setQuantity(lines, basket::steppedQuantity(basket::quantityOf(lines), 1));
    });
    const double rawUpdate = fastest(runs, [&] {
        data::Query q(c, QStringLiteral("UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA = KOLICINA + 1 WHERE AUTO_ID = :A"));
        q.setParam(QStringLiteral("A"), autoId);
        q.execSQL();
    });
    std::printf("  a plus on one line: %.3f ms (the grid told of %d row change(s) per plus); the raw UPDATE of that "
                "line %.3f ms\n",
                plus, rowsTold / runs, rawUpdate);

    // One article re-read (after its real price was fetched): the lines that show it follow.
    articles.locate(QStringLiteral("SIFRA"), lines.fieldByName(QStringLiteral("SIFRA")).asString());
    rowsTold = 0;
    const double reRead = fastest(runs, [&] { articles.refreshRecord(); });
    std::printf("  one article row re-read: %.3f ms (%d line row(s) recomputed per re-read)\n", reRead, rowsTold / runs);

    const double refresh = fastest(3, [&] { lines.refresh(); });
    std::printf("  the lines re-read as a whole, the article list first: %.1f ms\n", refresh);
    return 0;
}
