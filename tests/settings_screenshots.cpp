// Takes the pictures of the settings window in docs/: locked and unlocked, with a supplier set up
// against the demo test server (scripts/demo: 127.0.0.1, port 8211, the first demo account) and one
// that is not set up.
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/settings_screenshots docs
#include "LocalStore.h"
#include "SupplierRow.h"

#include "desktop/FormFont.h"
#include "desktop/nastavitve/uNastavitve.h"
#include "serverlink/uDMSync.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

// A picture of the window in 256 colours, which keeps the file small.
void savePicture(QWidget& w, const QString& path) {
    w.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(path, "PNG", 0);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFormFace(); // the windows' face, as the program loads it
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    LocalStore store;
    testdb::SupplierRow demo = testdb::SupplierRow::pictured(8211);
    demo.partnerNaziv = QStringLiteral("Trgovina Pri Lipi d.o.o.");
    demo.partnerRabat = 5;
    demo.prodajalnaNaziv = QStringLiteral("Prodajalna Center");
    demo.skladisceZaloga = QStringLiteral("1, 4, 44");
    demo.prostoC1 = QStringLiteral("AKCIJA");
    demo.prostoC1Color = QStringLiteral("clNavy");
    demo.insert(store.dm.ADConnection);
    testdb::SupplierRow{.sifra = 2,
                        .host = QStringLiteral("dobavitelj.si"),
                        .port = 211,
                        .naziv = QStringLiteral("Drugi dobavitelj"),
                        .partner = 0,
                        .vseNastavljeno = 0}
        .insert(store.dm.ADConnection);
    TdmSync link(&store.dm);
    TfrmSettings window(store.dm, link);
    window.resize(1000, 640);
    window.show();
    QApplication::processEvents();
    savePicture(window, folder + QStringLiteral("/settings-locked.png"));
    window.findChild<QLineEdit*>(QStringLiteral("edtPassOdklep"))->setText(QStringLiteral("kolpirta!"));
    window.findChild<QPushButton*>(QStringLiteral("btnOdkleni"))->click();
    QApplication::processEvents();
    savePicture(window, folder + QStringLiteral("/settings-unlocked.png"));
    return 0;
}
