// Times the code-list refresh of a large catalogue from the supplier test server on loopback and
// sets it beside the limit: inserting the same rows into the local database in one transaction with
// a prepared statement, in the same run. Then times the status refresh over many sent orders.
//
//   bench_refresh [articles] [orders]     (defaults: 100000 articles, 200 orders)

#include "platform/data/FbClient.h"
#include "platform/remote/ServerThread.h"
#include "schema/Schema.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "testserver/SupplierServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class QuietProgress : public Progress {
public:
    void showLabel(const QString&) override {}
    void setBarVisible(bool) override {}
    void setBarRange(int, int) override {}
    void stepBar() override {}
    void processEvents() override { QCoreApplication::processEvents(); }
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

    QTemporaryDir dir;
    data::ConnectionParams p;
    p.libraryPath = library;
    p.database = dir.filePath(QStringLiteral("BENCH.FDB"));
    p.password = QStringLiteral("quillbark");
    schema::createDatabase(p);
    TdmMain dm;
    dm.ADConnection.setParams(p);
    TdmSync sync(&dm);
    dm.setSync(&sync);
    data::Query(dm.ADConnection, QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, PARTNER, AUSERNAME, APASSWORD, "
                                                "SKLADISCE, SKLADISCE_ZALOGA, SIFRIRANJE_OD, SIFRIRANJE_DO) VALUES "
                                                "(1, '127.0.0.1', %1, 17, 'trgovina', 'geslo123', 1, '1,2', 1, 99999)")
                                     .arg(server.port()))
        .execSQL();

    QuietProgress progress;
    t.restart();
    const QString rez = dm.PrenosSifrantov(1, progress, QString());
    const double refresh = seconds(t);
    const int rows = count(dm, "ZJ_ARTIKEL") + count(dm, "ZJ_GRUPA") + count(dm, "ZJ_BLAGOVNA");
    std::printf("code-list refresh: %s, %d rows (%d articles, %d groups, %d merchandise groups) in %.2f s: %.0f rows/s\n",
                qPrintable(rez), rows, count(dm, "ZJ_ARTIKEL"), count(dm, "ZJ_GRUPA"), count(dm, "ZJ_BLAGOVNA"),
                refresh, rows / refresh);

    // The limit: the same article rows, read back from the table, into the table in
    // one transaction with one prepared statement.
    data::Query copy(dm.ADConnection, QStringLiteral("SELECT * FROM ZJ_ARTIKEL"));
    copy.open();
    data::Query(dm.ADConnection, QStringLiteral("DELETE FROM ZJ_ARTIKEL")).execSQL();
    data::Query ins(dm.ADConnection, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, BLAGOVNA_SKUPINA, STOPNJA_DDV, "
        "KOLICINA, PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP, PROSTO_C1) VALUES (:SIFRA_DOBAVITELJ, :SIFRA, :NAZIV, "
        ":NAZIV2, :ENOTA, :GRUPA, :BLAGOVNA_SKUPINA, :STOPNJA_DDV, :KOLICINA, :PRODAJNA_CENA, :ZALOGA, :RABAT, "
        ":RABAT_ART_KUP, :PROSTO_C1)"));
    ins.prepare();
    t.restart();
    {
        data::SeparateTransaction tx(dm.ADConnection);
        for (copy.first(); !copy.eof(); copy.next()) {
            for (const QString& name : ins.paramNames())
                ins.setParam(name, copy.fieldByName(name).value());
            ins.execSQL(tx);
        }
        tx.commit();
    }
    const double raw = seconds(t);
    std::printf("raw insert of %d article rows in one transaction: %.2f s: %.0f rows/s\n", copy.recordCount(), raw,
                copy.recordCount() / raw);
    std::printf("refresh reaches %.0f %% of the raw insert rate\n", 100.0 * (rows / refresh) / (copy.recordCount() / raw));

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
    const QString status = dm.getStatusNarocila(1, progress);
    const double statusTime = seconds(t);
    std::printf("status refresh of %d orders: %s in %.2f s (%.1f ms per order, 10 ms of it the pause)\n", orders,
                qPrintable(status), statusTime, 1000 * statusTime / orders);
    return 0;
}
