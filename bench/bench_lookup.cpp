// Times the order lines with their looked-up and calculated fields over a large article list, beside
// the raw select of the same rows in the same run (through the query layer, and the engine driven
// directly: the statement prepared once, every row's message fetched into memory): opening the articles, opening the lines (the
// first time, which builds the index from article code to row, and again), one article row
// re-read, which recomputes the lines that show it, and the lines re-read as a whole.
//
//   bench_lookup [articles] [lines]     (defaults: 100000 articles, 1000 lines)

#include "bench/BenchDatabase.h"
#include "bench/EngineReference.h"
#include "platform/data/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

// The article select keeps its select list and FROM on the first text line, with the WHERE after a
// newline; the one-row fetch set before the re-read takes that first line through section() and
// appends its own WHERE on article code and supplier.
const QString kArticles = QStringLiteral(
    "select a.SIFRA_DOBAVITELJ, a.sifra, a.Naziv, a.Naziv2, a.PRODAJNA_CENA, a.STOPNJA_DDV, a.ENOTA, a.ZALOGA, "
    "a.RABAT, a.RABAT_ART_KUP from ZJ_ARTIKEL a\nWHERE a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\n");
// Ordered by AUTO_ID, the column declared as the lines' key when the dataset is set up below.
const QString kLines = QStringLiteral(
    "select n.AUTO_ID, n.ID_ZJ_NAR_KUPCI, n.SIFRA, n.DATUM, n.KOLICINA, n.ATEXT , n.KOLICINA_DOBAVLJENA, n.PREDVID_DOBAVA\n"
    "from ZJ_NAR_KUPCI_KNJ n\nwhere n.ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI\norder by n.AUTO_ID");

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The fastest of several runs of work, in milliseconds: the time work returns, or the whole
// run's when it returns nothing.
template <class Work> double best(int runs, Work work) {
    // Starts far above any real time, so the first run always replaces it.
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // When work returns a time, only that time counts, so preparation done inside work (such
        // as the UPDATE in the re-read) stays out; the outer timer then goes unused.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            fastest = std::min(fastest, ms(t));
        } else {
            fastest = std::min(fastest, double(work()));
        }
    }
    return fastest;
}

// Times only open(); building the query and setting its parameter happen before the timer starts.
double rawSelect(data::Connection& c, const QString& sql, const QString& param, int value) {
    data::Query q(c, sql);
    q.setParam(param, value);
    QElapsedTimer t;
    t.start();
    q.open();
    return ms(t);
}

// Writes all articles and lines in one transaction, committed at the end.
void fill(data::Connection& c, int articles, int lines) {
    data::Transaction tr(c);
    data::Query a(c, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, PRODAJNA_CENA, STOPNJA_DDV, ENOTA, ZALOGA, RABAT, "
        "RABAT_ART_KUP) VALUES (1, :S, :N, :N2, :C, :D, 'kos', :Z, :R, 1)"));
    // Articles get codes A0000000 upward, zero-padded to seven digits, all for supplier 1; price
    // cycles from 1.0 to 50.9 in steps of 0.1 every 500 articles.
    for (int i = 0; i < articles; ++i) {
        a.setParam(QStringLiteral("S"), QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0')));
        a.setParam(QStringLiteral("N"), QStringLiteral("Artikel %1").arg(i));
        a.setParam(QStringLiteral("N2"), QStringLiteral("Opis %1").arg(i));
        a.setParam(QStringLiteral("C"), 1 + i % 500 / 10.0);
        a.setParam(QStringLiteral("D"), i % 3);
        a.setParam(QStringLiteral("Z"), i % 7);
        a.setParam(QStringLiteral("R"), i % 20);
        a.execSQL();
    }
    data::Query l(c, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (:ID, 1, :S, :K)"));
    // All lines go to order 1 with quantities 1 to 4 in turn.
    for (int i = 0; i < lines; ++i) {
        // Spread over the whole list; every tenth line repeats the article of the line before.
        const int article = (i - (i % 10 == 9 ? 1 : 0)) * (articles / lines) % articles;
        l.setParam(QStringLiteral("ID"), i + 1);
        l.setParam(QStringLiteral("S"), QStringLiteral("A%1").arg(article, 7, 10, QLatin1Char('0')));
        l.setParam(QStringLiteral("K"), 1 + i % 4);
        l.execSQL();
    }
    tr.commit();
}

// Each lookup matches the line's SIFRA against the article list's SIFRA and copies the named
// article column under the line field's own name.
void declareLines(data::DataSet& lines, data::DataSet* articles) {
    using data::FieldType;
    const auto lookup = [&](const char* name, FieldType type, int size, const char* result) {
        lines.addLookupField({QLatin1String(name), type, size}, QStringLiteral("SIFRA"), articles, QStringLiteral("SIFRA"),
                             QLatin1String(result));
    };
    lookup("NAZIV_ART", FieldType::String, 255, "NAZIV");
    lookup("prodajna_cena", FieldType::Float, 0, "PRODAJNA_CENA");
    lookup("Zaloga", FieldType::Float, 0, "ZALOGA");
    lookup("StopnjaDDV", FieldType::Integer, 0, "STOPNJA_DDV");
    lookup("rabat", FieldType::Float, 0, "RABAT");
    for (const char* name : {"RazlikaZaloga", "prodajna_vrednost", "vrednost", "vrednost_z_ddv"})
        lines.addCalculatedField({QLatin1String(name), FieldType::Float, 0});
    // Example: quantity 2, price 10, discount 5 and StopnjaDDV 0 give prodajna_vrednost 20,
    // vrednost 2 * (10 - 0.5) = 19 and vrednost_z_ddv 1.22 * 19 = 23.18.
    lines.setCalcFields([](data::CalcRow& r) {
        const double qty = r.fieldByName(QStringLiteral("KOLICINA")).asFloat();
        const double price = r.fieldByName(QStringLiteral("prodajna_cena")).asFloat();
        const double discount = r.fieldByName(QStringLiteral("rabat")).asFloat();
        const int vat = r.fieldByName(QStringLiteral("StopnjaDDV")).asInteger();
        // StopnjaDDV 0 means 22 %, 1 means 9.5 %, and any other value means no VAT.
        const double rate = vat == 0 ? 22.0 : vat == 1 ? 9.5 : 0.0;
        const double value = qty * (price - discount * price / 100);
        r.setValue(QStringLiteral("RazlikaZaloga"), r.fieldByName(QStringLiteral("Zaloga")).asFloat() - qty);
        r.setValue(QStringLiteral("prodajna_vrednost"), qty * price);
        r.setValue(QStringLiteral("vrednost"), value);
        r.setValue(QStringLiteral("vrednost_z_ddv"), (rate / 100 + 1) * value);
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 through toInt().
    const int articleCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lineCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

    QTemporaryDir dir;
    data::Connection c(newBenchDatabase(dir));
    fill(c, articleCount, lineCount);
    std::printf("%d articles, %d lines with 5 lookups and 4 calculated fields\n", articleCount, lineCount);

    const int runs = 5;
    data::DataSet articles(c);
    articles.setQuery(kArticles);
    articles.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 1);
    // The lambda drops rawSelect's result, so best times the whole call, including building the
    // query.
    const double rawArticles = best(runs, [&] { rawSelect(c, kArticles, QStringLiteral("SIFRA_DOBAVITELJ"), 1); });
    // The engine's own time for the same select, as a floor for both the query layer and the
    // dataset.
    const double engineArticles =
        bench::engineSelectMs(c, kArticles, {{QStringLiteral("SIFRA_DOBAVITELJ"), 1}}, runs);
    const double openArticles = best(runs, [&] { articles.open(); });
    std::printf("articles: raw select %.1f ms, dataset open %.1f ms (%.2f x); the engine's fetch into memory %.1f ms: "
                "dataset open %.2f x the engine\n",
                rawArticles, openArticles, openArticles / rawArticles, engineArticles, openArticles / engineArticles);

    data::DataSet lines(c);
    lines.setQuery(kLines, QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {QStringLiteral("AUTO_ID")});
    lines.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), 1);
    declareLines(lines, &articles);
    const double rawLines = best(runs, [&] { rawSelect(c, kLines, QStringLiteral("ID_ZJ_NAR_KUPCI"), 1); });
    const double engineLines = bench::engineSelectMs(c, kLines, {{QStringLiteral("ID_ZJ_NAR_KUPCI"), 1}}, runs);
    // The first open is timed apart because it builds the index from article code to row; the
    // later opens reuse it.
    QElapsedTimer t;
    t.start();
    lines.open();
    const double firstOpen = ms(t);
    const double openLines = best(runs, [&] { lines.open(); });
    std::printf("lines: raw select %.2f ms; open with lookups and calculated fields %.2f ms (%.2f x the raw select, "
                "%.2f x the engine's %.2f ms); first open, building the index over the articles, %.1f ms\n",
                rawLines, openLines, openLines / rawLines, openLines / engineLines, engineLines, firstOpen);

    // One article that a line shows is re-read after its price changed in the table; the lines
    // showing it follow.
    articles.setRowFetchSql(kArticles.section(QLatin1Char('\n'), 0, 0) +
                            QStringLiteral("\nWHERE a.SIFRA = :SIFRA AND a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ"));
    // The current article is the one whose price is changed and re-read in each run.
    articles.moveTo(articles.recordCount() / 2);
    int recomputed = 0;
    // Connected only now, so every row change counted comes from the re-reads below; the count is
    // divided by runs.
    QObject::connect(&lines, &data::DataSet::rowChanged, [&](int) { ++recomputed; });
    // Grows each run so that every UPDATE really changes the price.
    double price = 1;
    const double reRead = best(runs, [&] {
        // The UPDATE runs outside the timed part: the lambda returns only the time of
        // refreshRecord.
        data::Query(c, QStringLiteral("UPDATE ZJ_ARTIKEL SET PRODAJNA_CENA = %1 WHERE SIFRA = '%2'")
                           .arg(price++)
                           .arg(articles.fieldByName(QStringLiteral("SIFRA")).asString()))
            .execSQL();
        QElapsedTimer t;
        t.start();
        articles.refreshRecord();
        return ms(t);
    });
    const double rawRow = best(runs, [&] {
        // A fixed one-row select through the query layer, for comparison with the dataset's
        // re-read of one row.
        data::Query q(c, QStringLiteral("SELECT * FROM ZJ_ARTIKEL WHERE SIFRA = 'A0000001' AND SIFRA_DOBAVITELJ = 1"));
        q.open();
    });
    std::printf("one article row re-read: %.3f ms (%d line rows recomputed per run); a raw select of one row %.3f ms\n",
                reRead, recomputed / runs, rawRow);
    // Each refresh re-runs the lines' select and recomputes every lookup and calculated field.
    const double refresh = best(runs, [&] { lines.refresh(); });
    std::printf("lines re-read keeping the current one: %.2f ms\n", refresh);
    return 0;
}
