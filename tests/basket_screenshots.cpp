// Takes the pictures of the basket in docs/: the order window with an order in preparation (a
// formatted note, lines with their looked-up and computed values, a line short of stock in red, the
// footer) and the same supplier's order marked for sending (every line grey, the short one red).
// The supplier's server is not reachable, so the window starts without remote answers.
// Run under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/basket_screenshots docs
#include "LocalStore.h"
#include "ScreenshotRun.h"
#include "SupplierRow.h"
#include "RemoteTestSupport.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "platform/ui/DataGrid.h"
#include "serverlink/uDMSync.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs one statement on the store's connection and reads nothing back, which is all the inserts
// below need.
void exec(TdmMain& dm, const QString& sql) { data::Query(dm.ADConnection, sql).execSQL(); }

void fill(TdmMain& dm, quint16 port) {
    // Supplier 1 is the key that every group, article and order row below is written under, and
    // the supplier that main later records as the current one; its host and the given port are
    // where the window's remote calls are sent.
    testdb::SupplierRow{.sifra = 1,
                        .host = QStringLiteral("127.0.0.1"),
                        .port = port,
                        .naziv = QStringLiteral("Demo dobavitelj"),
                        .partner = 17,
                        .vseNastavljeno = 1,
                        .zalogaNastavitev = 0,
                        .skrijRabate = 0}
        .insert(dm.ADConnection);
    // The single group '10' is the GRUPA of every article below.
    exec(dm, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, '10', 'Vijaki in matice')"));
    // PRODAJNA_CENA, RABAT, ZALOGA, STOPNJA_DDV and RABAT_ART_KUP come from cena, rabat, zaloga,
    // ddv and pravaCena, in that order.
    const struct {
        const char* sifra;
        const char* naziv;
        const char* naziv2;
        double cena, rabat, zaloga;
        int ddv, pravaCena;
    } articles[] = {
        {"100010", "Vijak M6 x 40", "pocinkan", 0.12, 10, 500, 0, 0},
        {"100011", "Matica M6", "pocinkana", 0.05, 10, 800, 0, 0},
        {"100020", "Podložka 6,4", "", 0.02, 0, 40, 0, 1},
        {"100031", "Sidro za beton 8 mm", "najlon", 0.35, 15, 120, 0, 0},
        {"100045", "Lesni vijak 4 x 30", "črn", 0.04, 5, 2000, 1, 0},
        {"100052", "Kotnik 40 x 40", "jekleni", 1.25, 20, 3, 0, 1},
    };
    // The three-string arg fills %1 to %3 in one pass, and each later arg fills the lowest marker
    // still left. arg(double) with a plain %N writes a '.' decimal point whatever the locale, as
    // the SQL text needs; for example 0.12 stays "0.12".
    for (const auto& a : articles)
        exec(dm, QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, PRODAJNA_CENA, "
                                "RABAT, ZALOGA, STOPNJA_DDV, RABAT_ART_KUP) VALUES (1, '%1', '%2', '%3', 'kos', '10', %4, %5, "
                                "%6, %7, %8)")
                     .arg(QString::fromUtf8(a.sifra), QString::fromUtf8(a.naziv), QString::fromUtf8(a.naziv2))
                     .arg(a.cena)
                     .arg(a.rabat)
                     .arg(a.zaloga)
                     .arg(a.ddv)
                     .arg(a.pravaCena));
    // The note goes in through parameters because the RTF text holds apostrophes and backslashes
    // that would break a quoted SQL literal. BESEDILO takes the formatted text and BESEDILO_PLAIN
    // the same words as plain text.
    data::Query note(dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, DATUM, "
                                                     "STATUS, BESEDILO, BESEDILO_PLAIN) VALUES (2, 1, CURRENT_DATE, 0, :B, :P)"));
    note.setParam(QStringLiteral("B"),
                  QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Tahoma;}}"
                                 "{\\colortbl ;\\red192\\green0\\blue0;}\\pard\\f0\\fs20 Dostava \\b v \\'e8etrtek\\b0  "
                                 "do 10. ure.\\par \\cf1\\i Prosimo, pokli\\'e8ite pred dostavo.\\cf0\\i0\\par}"));
    // The plain text separates its two sentences with CR LF.
    note.setParam(QStringLiteral("P"), QStringLiteral("Dostava v četrtek do 10. ure.\r\nProsimo, pokličite pred dostavo."));
    note.execSQL();
    // Order 1 is dated three days back, has STATUS 1 and has no note.
    exec(dm, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, DATUM, STATUS) "
                            "VALUES (1, 1, CURRENT_DATE - 3, 1)"));
    // Order 2 gets six lines and order 1 three. The Kotnik line asks for 10 in order 2 and 5 in
    // order 1, both above its ZALOGA of 3, so it is the line short of stock in both pictures.
    const struct {
        int order;
        const char* sifra;
        double kolicina;
        const char* opomba;
    } lines[] = {
        {2, "100010", 200, ""}, {2, "100011", 200, ""},         {2, "100020", 100, "čim prej"},
        {2, "100031", 50, ""},  {2, "100052", 10, "vsaj 3 kose"}, {2, "100045", 1000, ""},
        {1, "100010", 100, ""}, {1, "100052", 5, ""},          {1, "100031", 20, ""},
    };
    // AUTO_ID runs from 1 to 9 in the order the lines are listed.
    int key = 1;
    // An empty remark is written as '', an empty string rather than NULL.
    for (const auto& l : lines)
        exec(dm, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT) "
                                "VALUES (%1, %2, '%3', %4, '%5')")
                     .arg(key++)
                     .arg(l.order)
                     .arg(QString::fromUtf8(l.sifra))
                     .arg(l.kolicina)
                     .arg(QString::fromUtf8(l.opomba)));
}

// A picture of the window in 256 colours, which keeps the file small.
void savePicture(QWidget& w, const QString& path) {
    // A PNG quality of 0 asks for the strongest compression. The two dither flags map colours to
    // the palette without dithering, so flat areas stay flat.
    w.grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(path, "PNG", 0);
}

// Finds the orders grid by its object name and clicks the middle of column 1 in the given row.
// processEvents lets the rest of the window react to the new selection before the caller grabs it.
void clickOrder(TfrmNarocilo& w, int row) {
    auto* orders = w.findChild<ui::DataGrid*>(QStringLiteral("cxGrid2DBTableView1"));
    QTest::mouseClick(orders->viewport(), Qt::LeftButton, {}, orders->visualRect(orders->model()->index(row, 1)).center());
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    ScreenshotRun run(argc, argv);
    const QString& folder = run.folder;
    LocalStore store;
    TdmSync sync(&store.dm);
    store.dm.setSync(&sync);
    // The data has to be in the tables before the window below is built over them.
    fill(store.dm, remotetest::closedPort());
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    TfrmNarocilo window(store.dm);
    bool followed = false;
    // The flag is connected before show, so a signal sent while the window opens is not missed.
    QObject::connect(&window, &TfrmNarocilo::supplierFollowed, [&] { followed = true; });
    window.resize(1900, 760);
    window.show();
    // Waits up to 10 s for the signal. If it never comes, the run ends with exit code 1 and takes
    // no pictures.
    if (!QTest::qWaitFor([&] { return followed; }, 10000))
        return 1;
    // qWait keeps processing events for another 200 ms before the first click.
    QTest::qWait(200);
    // Row 0 is pictured as the order in preparation and row 1 as the order for sending.
    clickOrder(window, 0);
    savePicture(window, folder + QStringLiteral("/basket-in-preparation.png"));
    clickOrder(window, 1);
    savePicture(window, folder + QStringLiteral("/basket-for-sending.png"));
    return 0;
}
