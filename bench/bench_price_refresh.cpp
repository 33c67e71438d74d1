// Times the order window's price refresh of one order (offscreen, real local database, the
// supplier test server on loopback): the whole action from its button until it has finished, beside
// the same remote price calls made directly in the same run, so that what the window adds per line
// (the tree's and the lookup's row re-reads, the moves through the lines, the final re-read of the
// lines) shows apart from the round trips.
//
//   bench_price_refresh [lines] [articles] [runs]     (defaults: 200, 2000, 5)

#include "bench/LocalStore.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "platform/data/FbClient.h"
#include "platform/remote/ServerThread.h"
#include "tests/ModalAnswerer.h"
#include "testserver/SupplierDatabase.h"
#include "testserver/SupplierServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fill(TdmMain& dm, int articles, int lines) {
    data::SeparateTransaction t(dm.ADConnection);
    data::Query art(dm.ADConnection, QStringLiteral(
        "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, ENOTA, GRUPA, STOPNJA_DDV, PRODAJNA_CENA, ZALOGA, "
        "RABAT, RABAT_ART_KUP) VALUES (1, :S, :N, :E, :G, :V, :C, 10, 5, 1)"));
    QStringList groups;
    for (int i = 1; i <= articles; ++i) {
        const testserver::DemoArticle a = testserver::demoArticle(i);
        art.setParam(QStringLiteral("S"), a.sifra);
        art.setParam(QStringLiteral("N"), a.naziv);
        art.setParam(QStringLiteral("E"), a.enota);
        art.setParam(QStringLiteral("G"), a.grupa);
        art.setParam(QStringLiteral("V"), a.stopnjaDdv);
        art.setParam(QStringLiteral("C"), a.prodajnaCena);
        art.execSQL(t);
        if (!groups.contains(a.grupa))
            groups << a.grupa;
    }
    data::Query group(dm.ADConnection,
                      QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, :S, :S)"));
    for (const QString& g : groups) {
        group.setParam(QStringLiteral("S"), g);
        group.execSQL(t);
    }
    data::Query(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) "
                                                "VALUES (1, 1, 0)"))
        .execSQL(t);
    data::Query line(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, "
                                                     "KOLICINA) VALUES (:A, 1, :S, 1)"));
    for (int l = 0; l < lines; ++l) {
        line.setParam(QStringLiteral("A"), l + 1);
        line.setParam(QStringLiteral("S"), testserver::demoArticle(1 + l * (articles / lines)).sifra);
        line.execSQL(t);
    }
    t.commit();
}

double ms(qint64 ns) { return ns / 1e6; }

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int articles = std::max(lines, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000);
    const int runs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5;
    const QString library = data::engineLibraryPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    remote::ServerThread server([&] { return std::make_unique<testserver::SupplierServer>(library, articles); });
    BenchStore store(server.port());
    TdmMain& dm = store.dm;
    data::Query(dm.ADConnection, QStringLiteral("UPDATE DOBAVITELJ SET VSE_NASTAVLJENO = 1, NAZIV = 'Demo'")).execSQL();
    fill(dm, articles, lines);
    QDir::setCurrent(store.dir.path());
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    // Any modal window (the open lines the server may report) is closed at once.
    const ModalAnswerer closer({}, 50);

    TfrmNarocilo window(dm);
    window.resize(1184, 700);
    window.show();
    // The window's opening work and its delayed first search.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000 || window.isBusy())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QAction* refresh = window.findChild<QAction*>(QStringLiteral("acOsveziCeneNaNarocilu"));

    QStringList codes;
    {
        data::Query q(dm.ADConnection, QStringLiteral("SELECT SIFRA FROM ZJ_NAR_KUPCI_KNJ ORDER BY AUTO_ID"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            codes << q.value(r, 0).toString();
    }

    std::vector<qint64> direct, action;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        for (const QString& code : std::as_const(codes))
            if (dm.UpdateArtikelSPravimiPodatki(1, code) != QLatin1String("OK"))
                std::printf("a price call failed\n");
        direct.push_back(clock.nsecsElapsed());

        clock.start();
        refresh->trigger();
        QCoreApplication::sendPostedEvents(); // the queued action runs here, to its end
        action.push_back(clock.nsecsElapsed());
    }
    std::sort(direct.begin(), direct.end());
    std::sort(action.begin(), action.end());
    const qint64 d = direct[direct.size() / 2], a = action[action.size() / 2];
    std::printf("price refresh of an order of %d lines over %d articles, median of %d runs\n", lines, articles, runs);
    std::printf("  remote price calls alone: %8.1f ms  (%.2f ms a line)\n", ms(d), ms(d) / lines);
    std::printf("  the window's action:      %8.1f ms  (%.2f ms a line)\n", ms(a), ms(a) / lines);
    std::printf("  the window adds:          %8.1f ms  (%.2f ms a line)\n", ms(a - d), ms(a - d) / lines);
    return 0;
}
