// Takes the pictures of the settings window in docs/: locked and unlocked, with a supplier set up
// against the demo test server (scripts/demo: 127.0.0.1, port 8211, the first demo account) and one
// that is not set up.
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/settings_screenshots docs
#include "LocalStore.h"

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
    for (const char* sql :
         {"INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, NAZIV, SIFRIRANJE_OD, SIFRIRANJE_DO, SKLADISCE, PARTNER, "
          "VSE_NASTAVLJENO, PARTNER_NAZIV, PARTNER_RABAT, AUSERNAME, APASSWORD, PRODAJALNA, PRODAJALNA_NAZIV, "
          "SKLADISCE_ZALOGA, ZALOGA_NASTAVITEV, PROSTO_C1, PROSTO_C1_COLOR, SKRIJ_RABATE) VALUES (1, '127.0.0.1', "
          "8211, 'Demo dobavitelj', 1000, 1999, 1, 17, 1, 'Trgovina Pri Lipi d.o.o.', 5, 'trgovina', 'geslo123', "
          "1, 'Prodajalna Center', '1, 4, 44', 0, 'AKCIJA', 'clNavy', 0)",
          "INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, NAZIV, PARTNER, VSE_NASTAVLJENO) "
          "VALUES (2, 'dobavitelj.si', 211, 'Drugi dobavitelj', 0, 0)"}) {
        data::Query q(store.dm.ADConnection, QString::fromUtf8(sql));
        q.execSQL();
    }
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
