// Takes the pictures of the settings window in docs/: locked and unlocked, with two suppliers.
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/settings_screenshots docs
#include "LocalStore.h"

#include "desktop/uNastavitve.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    LocalStore store;
    for (const char* sql :
         {"INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, NAZIV, SIFRIRANJE_OD, SIFRIRANJE_DO, SKLADISCE, PARTNER, "
          "VSE_NASTAVLJENO, PARTNER_NAZIV, PARTNER_RABAT, AUSERNAME, APASSWORD, PRODAJALNA, PRODAJALNA_NAZIV, "
          "SKLADISCE_ZALOGA, ZALOGA_NASTAVITEV, PROSTO_C1, PROSTO_C1_COLOR, SKRIJ_RABATE) VALUES (1, 'localhost', "
          "8211, 'Demo dobavitelj', 1000, 1999, 1, 100, 1, 'Trgovina Demo d.o.o.', 12.5, 'demo', 'demo', 3, "
          "'Poslovalnica Center', '1, 4, 44', 0, 'AKCIJA', 'clNavy', 0)",
          "INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, NAZIV, PARTNER, VSE_NASTAVLJENO) "
          "VALUES (2, 'dobavitelj.si', 211, 'Drugi dobavitelj', 0, 0)"}) {
        data::Query q(store.dm.ADConnection, QString::fromUtf8(sql));
        q.execSQL();
    }
    TfrmSettings window;
    window.resize(1000, 640);
    window.show();
    QApplication::processEvents();
    window.grab().save(folder + QStringLiteral("/settings-locked.png"));
    window.findChild<QLineEdit*>(QStringLiteral("edtPassOdklep"))->setText(QStringLiteral("kolpirta!"));
    window.findChild<QPushButton*>(QStringLiteral("btnOdkleni"))->click();
    QApplication::processEvents();
    window.grab().save(folder + QStringLiteral("/settings-unlocked.png"));
    return 0;
}
