// Takes the picture of the order window in docs/: the demo supplier's articles and orders as the
// supplier test server (on loopback, in this process) gave them, with orders in every status and
// the current order's lines in the basket.
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/order_screenshots docs
#include "LocalStore.h"
#include "ScreenshotRun.h"
#include "SupplierRow.h"
#include "ModalAnswerer.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "platform/remote/ServerThread.h"
#include "serverlink/uDMSync.h"
#include "testserver/SupplierServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

class NoProgress : public Progress {
public:
    void showLabel(const QString&) override {}
    void setBarVisible(bool) override {}
    void setBarRange(int, int) override {}
    void stepBar() override {}
    void processEvents() override {}
};

void exec(LocalStore& store, const QString& sql) {
    data::Query(store.dm.ADConnection, sql).execSQL();
}

void check(const QString& rez, const char* what) {
    if (rez != QStringLiteral("OK")) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(rez));
        std::exit(1);
    }
}

QString number(LocalStore& store, int order) {
    data::Query q(store.dm.ADConnection,
                  QStringLiteral("SELECT STEVILKA, LETO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = %1").arg(order));
    q.open();
    return q.value(0, 0).toString().trimmed();
}

// A picture of the window in 256 colours, which keeps the file small.
void savePicture(QWidget& w, const QString& path) {
    w.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(path, "PNG", 0);
}

} // namespace

int main(int argc, char** argv) {
    ScreenshotRun run(argc, argv);
    const QString& folder = run.folder;

    remote::ServerThread server([] {
        return std::make_unique<testserver::SupplierServer>(data::engineLibraryPath(testdb::programFolder()), 60);
    });
    LocalStore store;
    TdmSync link(&store.dm);
    dmSync = &link;
    testdb::SupplierRow demo = testdb::SupplierRow::pictured(server.port());
    demo.komercialist = QStringLiteral("K1");
    demo.prostoC1 = QStringLiteral("PROIZVAJALEC");
    demo.prostoC1Color = QStringLiteral("$00D8FFFF");
    demo.insert(store.dm.ADConnection);
    store.dm.setDobavitelj(1);
    NoProgress progress;
    check(store.dm.PrenosSifrantov(1, progress, QString()), "code lists");

    // Six orders with lines of the demo catalogue: three are sent, one of them then confirmed and
    // one closed; one is marked for sending, two are in preparation.
    data::Query articles(store.dm.ADConnection,
                         QStringLiteral("SELECT FIRST 12 SIFRA FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 ORDER BY SIFRA"));
    articles.open();
    const QString note = QStringLiteral("{\\rtf1\\ansi Dostava v \\b petek\\b0  dopoldne.\\par}");
    int line = 1;
    for (int order = 1; order <= 6; ++order) {
        exec(store, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, DATUM, KOMERCIALIST, "
                                   "PARTNER, PRODAJALNA, SKLADISCE, STATUS, BESEDILO) VALUES (%1, 1, CURRENT_DATE - %2, "
                                   "'K1', 17, 1, 1, %3, '%4')")
                        .arg(order)
                        .arg(12 - 2 * order)
                        .arg(order <= 3 ? 1 : 0)
                        .arg(order == 6 ? note : QString()));
        for (int i = 0; i < 2 + order % 3; ++i) {
            const QString sifra = articles.value((order * 3 + i) % articles.recordCount(), 0).toString();
            const int autoId = line++;
            exec(store, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) "
                                       "VALUES (%1, %2, '%3', %4)")
                            .arg(autoId)
                            .arg(order)
                            .arg(sifra)
                            .arg(1 + (line * 7) % 12));
        }
    }
    check(store.dm.SyncData(1, -1), "sending");
    auto* supplier = static_cast<testserver::SupplierServer*>(server.server());
    const QString year = QString::number(QDate::currentDate().year());
    supplier->setOrderInfo(number(store, 2), year, {2, QStringLiteral("Potrjeno, dobava v torek."), QString(), QString()});
    supplier->setOrderInfo(number(store, 1), year, {2, QString(), QString(), QString()});
    check(store.dm.getStatusNarocila(1, progress), "status refresh");
    exec(store, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = 30 WHERE ID_ZJ_NAR_KUPCI = 1"));
    exec(store, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = 1 WHERE ID_ZJ_NAR_KUPCI = 5"));
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    // The open lines at the server come as a warning when the window opens: it is closed.
    const ModalAnswerer closer({}, 20);

    TfrmNarocilo window(store.dm);
    window.resize(1280, 720);
    window.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    window.findChild<QRadioButton*>(QStringLiteral("rgStatus0"))->click();
    // The article search runs a moment after the window opened.
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();
    savePicture(window, folder + QStringLiteral("/order-window.png"));
    dmSync = nullptr;
    return 0;
}
