// Times a remote query of the whole article catalogue from the supplier test server on loopback:
// the server runs the article query and encodes its rows as a data packet, the packet travels,
// and the client decodes it into a memory table. Prints rows per second and bytes per row, for
// the whole remote query and for its wire part (encode, transfer, decode), which is the whole less
// the time the server's database takes for the query itself (measured on an attachment of ours).
//
//   bench_remote_query [articles] [runs]     (defaults: 100000 articles, 3 runs)

#include "platform/data/FbClient.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/remote/ServerThread.h"
#include "serverlink/uDMSync.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/SupplierServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The article query as the code-list refresh sends it: partner 17, warehouses 1 and 2, all articles.
const char* const kArticleQuery =
    " select dszc.*, a.ENOTA, a.NAZIV2, a.GRUPA, a.STOPNJA_DDV, a.PRODAJNA_CENA, a.KOLICINA, a.IDENT, "
    "a.BLAGOVNA_SKUPINA , cast('' as char(60)) as PROSTO_C1 from "
    "zj_dobi_artikle_zalogo_in_cene(17,'''1'',''2''',"
    "  current_timestamp, '') dszc   left join ZJ_ARTIKEL a on a.SIFRA = dszc.SIFRA";

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const QString library =
        data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    QElapsedTimer t;
    t.start();
    remote::ServerThread server(
        [&] { return std::make_unique<testserver::SupplierServer>(library, articles); });
    std::printf("test server with %d articles ready in %.2f s (port %u)\n", articles, seconds(t),
                server.port());

    double queryAlone = 0;
    // Where the server's time goes: the query alone, and its rows into a memory table, on an
    // attachment of our own to the server's database.
    {
        data::Connection c(static_cast<testserver::SupplierServer*>(server.server())->databaseParams());
        data::Query q(c, QString::fromLatin1(kArticleQuery));
        t.restart();
        q.open();
        const double query = seconds(t);
        t.restart();
        data::MemTable rows;
        rows.loadFromQuery(q);
        const double copy = seconds(t);
        std::printf("on the server: the query %.3f s, its rows into a memory table %.3f s\n", query, copy);
        queryAlone = query;
    }

    const auto& account = testserver::kDemoAccounts[0];
    TdmSync sync;
    for (int run = 1; run <= runs; ++run) {
        var::Variant packet = var::Variant::null();
        QString rez;
        t.restart();
        sync.odpri_q(account.partner, QStringLiteral("127.0.0.1"), server.port(),
                     QString::fromUtf8(account.user), QString::fromUtf8(account.password),
                     QString::fromLatin1(kArticleQuery), packet, rez, false);
        const double call = seconds(t);
        if (rez != QLatin1String("OK")) {
            std::fprintf(stderr, "remote query failed: %s\n", qPrintable(rez));
            return 1;
        }
        t.restart();
        data::MemTable rows;
        rows.setData(packet);
        const double load = seconds(t);

        t.restart();
        const var::Variant again = rows.data();
        const double encode = seconds(t);

        const qsizetype bytes = packet.bytes().size();
        const double n = rows.recordCount();
        const double total = call + load;
        const double wire = total - queryAlone;
        std::printf("run %d: %d rows, packet %.1f MB, %.1f bytes/row\n", run, rows.recordCount(), bytes / 1e6,
                    bytes / n);
        std::printf("  remote query until the packet has arrived: %.3f s\n", call);
        std::printf("  decode into the memory table:              %.3f s\n", load);
        std::printf("  whole remote query: %.3f s = %.0f rows/s\n", total, n / total);
        std::printf("  without the server's query (encode, transfer, decode): %.3f s = %.0f rows/s\n", wire,
                    n / wire);
        std::printf("  the format alone: save %.0f rows/s, load %.0f rows/s\n", n / encode, n / load);
        if (again.bytes().size() != bytes)
            std::fprintf(stderr, "  the table saved again differs in size\n");
    }
    return 0;
}
