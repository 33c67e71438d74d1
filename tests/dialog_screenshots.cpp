// Takes the pictures of the line dialog and the note dialog in docs/, each on a real order line or
// order of a fresh local database, and a sheet of the line actions' pictures (64, 32 and 32
// disabled).
// Run under an X server: xvfb-run -a -s "-screen 0 1400x900x24" build/dialog_screenshots docs
#include "LocalStore.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/basket/LinePictures.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// Same conversion as the window pictures: 256 colours without dithering, and PNG quality 0 for the
// strongest compression.
void savePicture(const QImage& image, const QString& path) {
    image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(path, "PNG", 0);
}

QImage pictureSheet() {
    // The sheet shows every LinePicture from 0 through Ok, so Ok must stay the last of the
    // pictures.
    constexpr int count = int(basket::LinePicture::Ok) + 1;
    // Each picture gets a 76-px column, plus 8 px of margin. The rows end at 70 (64 from y 6), 112
    // (32 from y 80) and 150 (32 from y 118), which leaves 6 px under a height of 156. The 32-px
    // pictures start 16 px further right, so both sizes share the centre: 10 + 32 = 26 + 16 = 42
    // in column 0.
    QImage sheet(count * 76 + 8, 156, QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&sheet);
    for (int i = 0; i < count; ++i) {
        const QIcon icon = basket::linePicture(basket::LinePicture(i));
        p.drawPixmap(10 + i * 76, 6, icon.pixmap(64, 64));
        p.drawPixmap(26 + i * 76, 80, icon.pixmap(32, 32));
        p.drawPixmap(26 + i * 76, 118, icon.pixmap(32, 32, QIcon::Disabled));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFormFace(); // the windows' face, as the program loads it
    // The default locale is set before any dialog or data set is made.
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    // Without an argument, the pictures go to the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    LocalStore store;
    // Order 7's RTF note goes in as a parameter because it holds apostrophes and backslashes.
    data::Query order(store.dm.ADConnection,
                      QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, BESEDILO) "
                                     "VALUES (7, 1, 0, :BESEDILO)"));
    order.setParam(QStringLiteral("BESEDILO"),
                   QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red200\\green40\\blue40;}"
                                  "\\f0\\fs20 Dostava v \\b \\'e8etrtek\\b0  do 10. ure.\\par "
                                  "\\cf1 Pokli\\'e8ite pred dostavo\\cf0 , \\i skladi\\'9a\\'e8e zadaj\\i0 .\\par}"));
    order.execSQL();
    // The one line belongs to order 7, with quantity 2.5 and a two-line remark separated by CR LF.
    data::Query line(store.dm.ADConnection,
                     QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT) "
                                    "VALUES (1, 7, '000010', 2.5, :ATEXT)"));
    line.setParam(QStringLiteral("ATEXT"), QStringLiteral("Rdeča barva,\r\npakirano po deset."));
    line.execSQL();

    data::DataSet lines(store.dm.ADConnection);
    // AUTO_ID is given as the key field of the line data set.
    lines.setQuery(QStringLiteral("SELECT AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT FROM ZJ_NAR_KUPCI_KNJ"),
                   QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {QStringLiteral("AUTO_ID")});
    lines.open();
    // The open row is put into edit state before the dialog is bound to it.
    lines.edit();
    data::DataSource dsLines(&lines);
    TfrmUrejanjePostavke lineDialog;
    lineDialog.bindTo(&dsLines);
    lineDialog.show();
    // One pass of event processing lets the shown dialog lay out and fill before grab.
    QApplication::processEvents();
    savePicture(lineDialog.grab().toImage(), folder + QStringLiteral("/basket-line-dialog.png"));
    lineDialog.hide();

    data::DataSet orders(store.dm.ADConnection);
    orders.setTable(QStringLiteral("ZJ_NAR_KUPCI"));
    orders.open();
    // As with the lines, the order row is put into edit state before the note dialog is bound.
    orders.edit();
    data::DataSource dsOrders(&orders);
    TfrmUrejanjeGlave noteDialog;
    noteDialog.bindTo(&dsOrders);
    noteDialog.show();
    QApplication::processEvents();
    savePicture(noteDialog.grab().toImage(), folder + QStringLiteral("/basket-note-dialog.png"));
    noteDialog.hide();

    savePicture(pictureSheet(), folder + QStringLiteral("/basket-pictures.png"));
    return 0;
}
