// Takes the pictures of the order window's article panel in docs/: the panel with a search result
// (a supplier refreshed from the test server, two real prices fetched, one article with a value in
// the free column) and the picture viewer showing an article's picture.
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/article_screenshots docs
#include "LocalStore.h"
#include "ScreenshotRun.h"
#include "SupplierRow.h"
#include "ModalAnswerer.h"

#include "desktop/FormFont.h"
#include "desktop/WidgetProgress.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/uShowPicture.h"
#include "platform/remote/ServerThread.h"
#include "platform/ui/DataTreeView.h"
#include "serverlink/uDMSync.h"
#include "testserver/SupplierServer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void exec(data::Connection& c, const QString& sql) { data::Query(c, sql).execSQL(); }

} // namespace

int main(int argc, char** argv) {
    ScreenshotRun run(argc, argv);
    const QString& folder = run.folder;

    remote::ServerThread server([] {
        return std::make_unique<testserver::SupplierServer>(data::engineLibraryPath(testdb::programFolder()), 400);
    });
    LocalStore store;
    TdmSync sync(&store.dm);
    store.dm.setSync(&sync);
    data::Connection& c = store.dm.ADConnection;
    testdb::SupplierRow supplier = testdb::SupplierRow::pictured(server.port());
    supplier.partnerNaziv = QStringLiteral("Trgovina Pri Lipi d.o.o.");
    supplier.prostoC1 = QStringLiteral("");
    supplier.prostoC1Color = QStringLiteral("$80E0FF");
    supplier.insert(c);
    WidgetProgress quiet(nullptr, nullptr);
    if (const QString rez = store.dm.PrenosSifrantov(1, quiet, QString()); rez != QStringLiteral("OK")) {
        std::fprintf(stderr, "%s\n", qPrintable(rez));
        return 1;
    }
    exec(c, QStringLiteral("UPDATE DOBAVITELJ SET CAS_ZADNJE_OSVEZITVE = CURRENT_TIMESTAMP WHERE SIFRA = 1"));
    for (const char* sifra : {"000028", "000112"})
        store.dm.UpdateArtikelSPravimiPodatki(1, QString::fromLatin1(sifra));
    exec(c, QStringLiteral("UPDATE ZJ_ARTIKEL SET PROSTO_C1 = 'AKCIJA' WHERE SIFRA = '000070'"));
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    // Boxes the window might show (open lines) are closed as they come.
    const ModalAnswerer closer({}, 50);

    TfrmShowPicture viewer;
    TfrmNarocilo window(store.dm, OrderDialogs{&viewer, nullptr, nullptr});
    window.resize(1400, 820);
    window.show();
    wait(1500); // the delayed first search

    window.findChild<QLineEdit*>(QStringLiteral("edtSearch"))->setText(QStringLiteral("vijak"));
    window.findChild<QAction*>(QStringLiteral("acSearch"))->trigger();
    wait(200);
    auto* tree = window.findChild<ui::DataTreeView*>(QStringLiteral("cxDBTreeList1"));
    const data::DataSet* rows = tree->treeModel()->dataSet();
    for (int r = 0; r < rows->recordCount(); ++r)
        if (rows->value(r, rows->fieldIndex(QStringLiteral("SIFRA"))).toString() == QLatin1String("000042"))
            tree->focusRow(r);
    wait(100);
    QWidget* panel = window.findChild<QWidget*>(QStringLiteral("PanelRight"));
    panel->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
        .save(folder + QStringLiteral("/article-panel.png"), "PNG", 0);

    // "Pokaži sliko" on the focused article.
    window.findChild<QMenu*>(QStringLiteral("PopupMenuArtTree"))->actions().last()->trigger();
    wait(500);
    viewer.grab().toImage().save(folder + QStringLiteral("/picture-viewer.png"), "PNG", 9);
    return 0;
}
