// The order window's frame: its regions, the current supplier with its picker and file, the display
// rules that follow the supplier, the open-lines warning, an unreachable server, the options and
// layout files, and long operations under the wait cursor.
#include "OrderWindowTest.h"

#include "desktop/narocilo/ArticleGroupingBox.h"
#include "platform/ui/ColumnLayout.h"
#include "platform/ui/DataTreeView.h"
#include "store/uDMMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

namespace {

using testsupport::PrintTo;

const QString kConnectFailure = QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik ");

// Adds finders for the splitter, the check boxes, the grouping box and column visibility on top of
// OrderWindowTest; each one looks up a child widget by its object name.
class OrderWindow : public OrderWindowTest {
protected:
    QSplitter* splitter() const { return child<QSplitter>("splitter"); }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(name); }
    narocilo::ArticleGroupingBox* grouping() const { return child<narocilo::ArticleGroupingBox>("cbPrikaziPo"); }
    // Whether the line grid shows the column of a field.
    bool lineShown(const char* field) const {
        // Goes through the grid model's column list by field name and asks the grid whether that
        // column's index is hidden. An unknown field fails the test through ADD_FAILURE rather
        // than aborting it, and returns false.
        auto* grid = child<ui::DataGrid>("cxViewPostavke");
        const auto& columns = grid->dataModel()->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field))
                return !grid->isColumnHidden(c);
        ADD_FAILURE() << "no line column " << field;
        return false;
    }
    // Whether the tree shows the column with a caption (the second of two alike when second).
    bool treeShown(const char* caption, bool second = false) const {
        // Matches header captions, not field names. Two tree columns share the caption "Zaloga"
        // (the quantity form and the yes/no form in SupplierDisplay), so passing second skips the
        // first match. If second is asked for and only one match exists, the loop ends in the
        // failure below.
        QHeaderView* header = treeHeader();
        bool seen = false;
        for (int c = 0; c < header->count(); ++c)
            if (header->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(caption)) {
                // This is the first of two alike captions while the second one is wanted: remember
                // it and keep looking.
                if (second && !seen) {
                    seen = true;
                    continue;
                }
                return !header->isSectionHidden(c);
            }
        ADD_FAILURE() << "no tree column " << caption;
        return false;
    }
};

// Checks the designed geometry of the frame: three named panels, the outer panel widths, and the
// heights of the supplier bar, status bar and order header.
TEST_F(OrderWindow, ThreePanelsBetweenTwoSplittersWithTheirHeaders) {
    openWindow();
    ASSERT_EQ(splitter()->count(), 3);
    EXPECT_EQ(splitter()->widget(0)->objectName(), QStringLiteral("PanelLeft"));
    EXPECT_EQ(splitter()->widget(1)->objectName(), QStringLiteral("PanelMiddle"));
    EXPECT_EQ(splitter()->widget(2)->objectName(), QStringLiteral("PanelRight"));
    EXPECT_EQ(splitter()->handleWidth(), 5);
    const QList<int> sizes = splitter()->sizes();
    EXPECT_EQ(sizes[0], 315);
    EXPECT_EQ(sizes[2], 389);
    // Three widgets give two handles of width 5, so the panels plus 10 fill the splitter. For
    // example, 315 + middle + 389 + 10 equals the splitter width.
    EXPECT_EQ(sizes[0] + sizes[1] + sizes[2] + 2 * 5, splitter()->width());
    EXPECT_EQ(child<QLabel>("lblNarocila")->text(), QStringLiteral("Naročila"));
    EXPECT_EQ(child<QLabel>("lblArtikli")->text(), QStringLiteral("Artikli"));
    EXPECT_EQ(child<QWidget>("PanelDobavitelj")->height(), 33);
    EXPECT_EQ(picker()->width(), 223);
    EXPECT_EQ(child<QStatusBar>("StatusBar1")->height(), 19);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Naročila"));
    EXPECT_EQ(orderGrid()->horizontalHeader()->height(), 50);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), QStringLiteral("Urejanje ni mogoče! Podjetje še ni dokončno nastavljeno!"));

    // A wider window gives its width to the middle panel.
    window->resize(1400, 700);
    // The window must settle before the sizes are read, so the splitter has handed the new width
    // out among its panels.
    settle();
    EXPECT_EQ(splitter()->sizes()[0], 315);
    EXPECT_EQ(splitter()->sizes()[2], 389);
}

// With no current-supplier file nothing is picked, so there is no server call and no data. The
// picker still lists both demo suppliers.
TEST_F(OrderWindow, FirstOpeningWithoutTheFileAsksNoServerAndShowsNothing) {
    addDemoSuppliers();
    openWindow();
    EXPECT_EQ(server().executions(), 0);
    EXPECT_EQ(picker()->currentIndex(), -1);
    EXPECT_EQ(picker()->count(), 2);
    EXPECT_EQ(picker()->itemText(0), QStringLiteral("Demo"));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(orders().isEmpty());
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_EQ(basketHeader(), QString());
    EXPECT_TRUE(lineShown("Zaloga"));
    EXPECT_FALSE(lineShown("ZalogaBool"));
    EXPECT_TRUE(lineShown("vrednost"));
    EXPECT_FALSE(QFile::exists(narocilo::kCurrentSupplierFile));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Both layout files exist after the first opening.
    EXPECT_TRUE(QFile::exists(QStringLiteral("grid_postavke.ini")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("tree_art.ini")));
    // Without a supplier no order can be made.
    press("acDodajNarocilo");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI")).toInt(), 0);
}

// The file names supplier 1, so order 11 is listed and order 12, which belongs to supplier 2, is
// not.
TEST_F(OrderWindow, OpeningOnTheFilesSupplierShowsItAndItsOrders) {
    addDemoSuppliers();
    addOrder(11, 1, 0);
    addOrder(12, 2, 0);
    chooseCurrentSupplier(1);
    openWindow();
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Demo"));
    EXPECT_EQ(orderKeys(), QList<int>{11});
    EXPECT_EQ(store.dm.Dobavitelj(), 1);
    EXPECT_FALSE(bannerShown());
    // The test server counts executions; a count above zero shows the request for open lines was
    // made.
    EXPECT_GT(server().executions(), 0) << "the open lines were asked for";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The opening reads the order list once; the status refresh that follows reads it again only when
// it had a sent order to bring.
struct ReadOnceCase {
    // Used only to name the instantiated case.
    const char* name;
    int status;     // of the supplier's one order
    bool readAgain; // the list read again after the status refresh
};

class OrderListOnOpening : public OrderWindow, public ::testing::WithParamInterface<ReadOnceCase> {};

// The counters are connected after makeWindow, so reads made while the window is built are not
// counted. Only reads from show onward count.
TEST_P(OrderListOnOpening, IsReadAgainOnlyWhenTheStatusRefreshHadAnOrderToBring) {
    addDemoSuppliers();
    addOrder(11, 1, GetParam().status, QStringLiteral("150"));
    addLine(1, 11, QStringLiteral("000001"), 2);
    chooseCurrentSupplier(1);
    makeWindow(); // the orders are read as it is made
    int orderReads = 0, lineReads = 0;
    // Both data sets report each read through afterOpen. A count above zero means the refresh
    // reopened them.
    QObject::connect(&orders(), &data::DataSet::afterOpen, [&] { ++orderReads; });
    QObject::connect(&lines(), &data::DataSet::afterOpen, [&] { ++lineReads; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    boxes.clear(); // the server may not know the sent order
    // With status 10 the refresh had a sent order to bring, so both lists were read again. With
    // statuses 0 and 1 neither list was read after the window was shown.
    EXPECT_EQ(orderReads > 0, GetParam().readAgain);
    EXPECT_EQ(lineReads > 0, GetParam().readAgain);
    if (GetParam().status < 10) {
        EXPECT_EQ(orderKeys(), QList<int>{11}); // the list's filter shows the orders not yet sent
    }
}

// Each case is named from its name field by testsupport::CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, OrderListOnOpening,
                         ::testing::Values(ReadOnceCase{"InPreparation", 0, false},
                                           ReadOnceCase{"MarkedForSending", 1, false},
                                           ReadOnceCase{"Sent", 10, true}),
                         testsupport::CaseName());

// A file that does not parse is reported once and moved aside, and the window then runs as if no
// file existed.
TEST_F(OrderWindow, ADamagedCurrentSupplierFileIsShownOnceAndSetAside) {
    addDemoSuppliers();
    writeFile(narocilo::kCurrentSupplierFile, "to ni izbrani dobavitelj");
    openWindow();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    // The set-aside name is the file's name plus ".poskodovana". The box must name both files, and
    // the moved file keeps its bytes unchanged.
    const QString aside = narocilo::kCurrentSupplierFile + QStringLiteral(".poskodovana");
    EXPECT_TRUE(boxes.shown.first().text.contains(narocilo::kCurrentSupplierFile));
    EXPECT_TRUE(boxes.shown.first().text.contains(aside));
    EXPECT_FALSE(QFile::exists(narocilo::kCurrentSupplierFile));
    EXPECT_EQ(readFile(aside), QByteArray("to ni izbrani dobavitelj"));
    // The window is whole and works without a supplier; choosing one writes a good file.
    EXPECT_EQ(picker()->currentIndex(), -1);
    EXPECT_TRUE(QFile::exists(QStringLiteral("grid_postavke.ini")));
    pickSupplier(QStringLiteral("Demo"));
    EXPECT_EQ(fileSupplier(), 1);
    closeWindow();

    // Opening again checks that the file written by the pick reads back cleanly: no box, and Demo
    // is shown in the picker.
    boxes.clear();
    openWindow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Demo"));
}

// Supplier code 9 has no supplier record. Its orders are still listed, but the picker stays empty,
// the server is not asked, and the columns keep their default visibility.
TEST_F(OrderWindow, ACodeWithoutASupplierRecordShowsItsOrdersAndNoSupplier) {
    addDemoSuppliers();
    addOrder(21, 9, 0);
    chooseCurrentSupplier(9);
    openWindow();
    EXPECT_EQ(picker()->currentIndex(), -1);
    EXPECT_EQ(orderKeys(), QList<int>{21});
    EXPECT_EQ(server().executions(), 0);
    EXPECT_TRUE(lineShown("Zaloga"));
    EXPECT_TRUE(lineShown("vrednost"));
}

// Order 31 is sent (status 10) with a number, and order 32 is in preparation, so only 32 is
// listed. The server connect fails on deadPort, and the test checks that the wait cursor and busy
// state are both cleared after the failure.
TEST_F(OrderWindow, AnUnreachableServerGivesOneErrorBoxAndTheWindowWorksOnTheLocalState) {
    addDemoSuppliers();
    addOrder(31, 2, 10, QStringLiteral("140"));
    addOrder(32, 2, 0);
    chooseCurrentSupplier(2);
    openWindow();
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.shown.first().text.startsWith(kConnectFailure + QStringLiteral("127.0.0.1 na portu: %1").arg(deadPort)))
        << boxes.shown.first().text.toStdString();
    EXPECT_EQ(orderKeys(), QList<int>{32});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window->isBusy());

    boxes.clear();
    // Adding an order works on the local state alone: no box appears and a second key is listed.
    press("acDodajNarocilo");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(orderKeys().size(), 2);

    // Choosing the demo supplier and back: the same one box again for the unreachable one.
    pickSupplier(QStringLiteral("Demo"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    pickSupplier(QStringLiteral("Nedosegljiv"));
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(OrderWindow, OpenLinesAtTheServerComeInOneWarningForm) {
    addDemoSuppliers();
    addOrder(41, 1, 1);
    addLine(1, 41, QStringLiteral("A7"), 3);
    // SyncData puts order 41 with its line A7 on the server. On opening, that line comes back as
    // open.
    ASSERT_EQ(store.dm.SyncData(1, 41), QStringLiteral("OK"));
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_EQ(boxes.shown.size(), 1);
    // The open lines arrive together in one warning form, not as one box per line.
    EXPECT_TRUE(boxes.shown.first().warningForm);
    EXPECT_TRUE(boxes.shown.first().text.startsWith(QStringLiteral("Imate odprte naslednje postavke:\n\n")))
        << boxes.shown.first().text.toStdString();
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("A7")));
}

struct DisplayCase {
    const char* name;
    QVariant zalogaNastavitev;
    QVariant skrijRabate;
    bool quantities, yesNo, stockBox, discounts;
};

class SupplierDisplay : public OrderWindow, public ::testing::WithParamInterface<DisplayCase> {};

// Supplier 2 carries the case's settings and supplier 1 has none. Picking supplier 2 must apply
// that case's visibility, and picking supplier 1 again must bring back the full default display.
TEST_P(SupplierDisplay, FollowsTheChosenSupplierAndBack) {
    const DisplayCase& c = GetParam();
    addSupplier({1, QStringLiteral("Običajen"), port()});
    addSupplier({2, QStringLiteral("Posebni"), port(), 1, c.zalogaNastavitev, c.skrijRabate});
    chooseCurrentSupplier(1);
    openWindow();
    pickSupplier(QStringLiteral("Posebni"));
    EXPECT_EQ(lineShown("Zaloga"), c.quantities);
    EXPECT_EQ(lineShown("RazlikaZaloga"), c.quantities);
    EXPECT_EQ(lineShown("ZalogaBool"), c.yesNo);
    EXPECT_EQ(treeShown("Zaloga"), c.quantities);
    // The second "Zaloga" caption in the tree is the yes/no column.
    EXPECT_EQ(treeShown("Zaloga", true), c.yesNo);
    EXPECT_EQ(!check("cbZaloga")->isHidden(), c.stockBox);
    for (const char* field : {"vrednost", "StopnjaDDVOpis"})
        EXPECT_EQ(lineShown(field), c.discounts) << field;
    for (const char* caption : {"Cena z rab.", "Rabat"})
        EXPECT_EQ(treeShown(caption), c.discounts) << caption;

    pickSupplier(QStringLiteral("Običajen"));
    EXPECT_TRUE(lineShown("Zaloga"));
    EXPECT_FALSE(lineShown("ZalogaBool"));
    EXPECT_TRUE(treeShown("Zaloga"));
    EXPECT_FALSE(check("cbZaloga")->isHidden());
    EXPECT_TRUE(lineShown("vrednost"));
    EXPECT_TRUE(treeShown("Rabat"));
    // The pick back to supplier 1 is what the file holds at the end.
    EXPECT_EQ(fileSupplier(), 1);
}

// Traced from the cases: setting 0 shows quantities; setting 1 shows the yes/no form; setting 2
// with discounts hidden (1) shows no stock columns, no cbZaloga box and no discount columns; empty
// settings behave like setting 0.
INSTANTIATE_TEST_SUITE_P(Cases, SupplierDisplay,
                         ::testing::Values(DisplayCase{"Quantities", 0, 0, true, false, true, true},
                                           DisplayCase{"YesOrNo", 1, QVariant(), false, true, true, true},
                                           DisplayCase{"NoStockNoDiscounts", 2, 1, false, false, false, false},
                                           DisplayCase{"EmptySettings", QVariant(), QVariant(), true, false, true, true}),
                         testsupport::CaseName());

// --- options and layout files

TEST_F(OrderWindow, ClosingAndOpeningAgainKeepsPanelsChecksGroupingAndColumns) {
    openWindow();
    // The sizes are read back after setSizes because the splitter may adjust them; the read-back
    // sizes are what the file must hold.
    splitter()->setSizes({280, 500, 420});
    const QList<int> sizes = splitter()->sizes();
    QTest::mouseClick(check("cbZaloga"), Qt::LeftButton);
    QTest::mouseClick(check("cbLimitRows"), Qt::LeftButton);
    QTest::mouseClick(check("cbAutoUpdatePrice"), Qt::LeftButton);
    grouping()->setCurrentIndex(1);
    QHeaderView* lines = lineHeader();
    const int last = lines->count() - 1;
    // Section 1 is widened to 133 before it is moved to the last visual place. After reopening,
    // the section at visual `last` must keep that width.
    lines->resizeSection(lines->logicalIndex(1), 133);
    treeHeader()->resizeSection(0, 222);
    lines->moveSection(1, last);
    // Captures the column names in visual order so the reopened header can be compared name by
    // name.
    const QStringList order = [&] {
        QStringList names;
        const QStringList all = ui::columnNames(lines);
        for (int visual = 0; visual < lines->count(); ++visual)
            names << all[lines->logicalIndex(visual)];
        return names;
    }();
    closeWindow();
    // The options file holds seven CRLF lines: the three splitter sizes, then cbZaloga, grouping,
    // cbLimitRows and cbAutoUpdatePrice. A checked box is written as -1 and an unchecked one as 0,
    // so the clicks here give -1, 1, 0, -1.
    EXPECT_EQ(readFile(QStringLiteral("nastavitev_form.vsf")),
              QStringLiteral("%1\r\n%2\r\n%3\r\n-1\r\n1\r\n0\r\n-1\r\n").arg(sizes[0]).arg(sizes[1]).arg(sizes[2]).toLatin1());

    openWindow();
    EXPECT_EQ(splitter()->sizes()[0], sizes[0]);
    EXPECT_EQ(splitter()->sizes()[2], sizes[2]);
    EXPECT_TRUE(check("cbZaloga")->isChecked());
    EXPECT_FALSE(check("cbLimitRows")->isChecked());
    EXPECT_TRUE(check("cbAutoUpdatePrice")->isChecked());
    EXPECT_EQ(grouping()->currentIndex(), 1);
    QHeaderView* again = lineHeader();
    QStringList orderAgain;
    const QStringList all = ui::columnNames(again);
    for (int visual = 0; visual < again->count(); ++visual)
        orderAgain << all[again->logicalIndex(visual)];
    EXPECT_EQ(orderAgain, order);
    EXPECT_EQ(again->sectionSize(again->logicalIndex(last)), 133);
    EXPECT_EQ(treeHeader()->sectionSize(0), 222);
}

struct OptionsCase {
    const char* name;
    QByteArray file;
    int left, right;
    bool zaloga, limitRows, autoPrice;
    int grouping;
};

class OptionsFile : public OrderWindow, public ::testing::WithParamInterface<OptionsCase> {};

// Lines are applied in order until one is wrong; that line and every line after it keep their
// defaults. The defaults are sizes 315 and 389, cbLimitRows checked, the other two boxes
// unchecked, and grouping 0.
TEST_P(OptionsFile, IsAppliedUpToItsFirstFaultWithoutAMessage) {
    const OptionsCase& c = GetParam();
    writeFile(QStringLiteral("nastavitev_form.vsf"), c.file);
    openWindow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(splitter()->sizes()[0], c.left);
    EXPECT_EQ(splitter()->sizes()[2], c.right);
    EXPECT_EQ(check("cbZaloga")->isChecked(), c.zaloga);
    EXPECT_EQ(check("cbLimitRows")->isChecked(), c.limitRows);
    EXPECT_EQ(check("cbAutoUpdatePrice")->isChecked(), c.autoPrice);
    EXPECT_EQ(grouping()->currentIndex(), c.grouping);
}

// Traced from the cases: "7" is past the grouping items, so the last two lines are ignored; "ne"
// stops at line four; a grouping of -1 is accepted as 0, and the later lines still apply.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsFile,
    ::testing::Values(OptionsCase{"ThreeLines", "250\r\n600\r\n420\r\n", 250, 420, false, true, false, 0},
                      OptionsCase{"NoGrouping", "300\r\n0\r\n400\r\n-1\r\n-1\r\n0\r\n-1\r\n", 300, 400, true, false, true, 0},
                      OptionsCase{"GroupingBeyondTheItems", "300\r\n0\r\n400\r\n0\r\n7\r\n-1\r\n0\r\n", 300, 400, false, true, false, 0},
                      OptionsCase{"NotANumber", "300\r\n0\r\n400\r\nne\r\n1\r\n0\r\n-1\r\n", 300, 400, false, true, false, 0},
                      OptionsCase{"Garbage", QByteArray("\x00\xff\x13 nesmisel", 13), 315, 389, false, true, false, 0}),
    testsupport::CaseName());

struct OneSearchCase {
    const char* name;
    QByteArray file; // empty: no options file
    bool limitRows;
    int grouping;
};

class SearchOnOpening : public OrderWindow, public ::testing::WithParamInterface<OneSearchCase> {};

// Restored options are no change of the user's: the article tree is searched once, when the
// window's delayed search runs, with the options as restored.
TEST_P(SearchOnOpening, RunsOnceWithTheRestoredOptions) {
    const OneSearchCase& c = GetParam();
    if (!c.file.isEmpty())
        writeFile(QStringLiteral("nastavitev_form.vsf"), c.file);
    makeWindow();
    // The article tree's data set is found by name and connected before show, so only searches
    // from showing onward are counted.
    auto* tree = window->findChild<data::DataSet*>(QStringLiteral("qArtZaloga"));
    ASSERT_NE(tree, nullptr);
    int searches = 0;
    QObject::connect(tree, &data::DataSet::afterOpen, [&] { ++searches; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* timer = child<QTimer>("TimerSearchArt");
    // Waits up to 10 seconds for the delayed-search timer to stop and the window to leave its busy
    // state. Only then is a count of one meaningful.
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive() && !window->isBusy(), 10000);
    settle();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(check("cbLimitRows")->isChecked(), c.limitRows);
    EXPECT_EQ(grouping()->currentIndex(), c.grouping);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchOnOpening,
    ::testing::Values(OneSearchCase{"NoFile", {}, true, 0},
                      OneSearchCase{"LimitAndGroupingChanged", "300\r\n0\r\n400\r\n0\r\n1\r\n0\r\n0\r\n", false, 1},
                      OneSearchCase{"NoGrouping", "300\r\n0\r\n400\r\n0\r\n-1\r\n-1\r\n0\r\n", true, 0}),
    testsupport::CaseName());

// Layout files that do not parse must change neither the column order nor the widths, and must
// show no box.
TEST_F(OrderWindow, DamagedLayoutFilesLeaveTheDesignedLayoutAndAreWrittenAnew) {
    openWindow();
    const QStringList designed = ui::columnNames(lineHeader());
    QList<int> widths;
    for (int c = 0; c < lineHeader()->count(); ++c)
        widths << lineHeader()->sectionSize(c);
    closeWindow();
    // The grid file has an unclosed section and control bytes. The tree file names a column that
    // does not exist and gives a width that is not a number.
    writeFile(QStringLiteral("grid_postavke.ini"), "[nesmisel\nSIFRA=abc\n\x01\x02");
    writeFile(QStringLiteral("tree_art.ini"), "[Stolpci]\nNEOBSTOJEC\\sirina=500\nNAZIV\\sirina=ni-stevilo\n");
    openWindow();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(ui::columnNames(lineHeader()), designed);
    for (int c = 0; c < lineHeader()->count(); ++c)
        EXPECT_EQ(lineHeader()->sectionSize(c), widths[c]) << c;
    // The check comes right after opening, with no close in between, so the grid file has already
    // been rewritten during the opening.
    EXPECT_FALSE(readFile(QStringLiteral("grid_postavke.ini")).contains("nesmisel"));
}

// --- long operations

TEST_F(OrderWindow, TheStatusRefreshRunsUnderTheWaitCursorAndTakesNoOtherAction) {
    addDemoSuppliers();
    chooseCurrentSupplier(1);
    openWindow();
    // Sent orders 51 to 53 get the numbers 201 to 203. The server is told about each one under the
    // current year, so the refresh has work to do.
    for (int id : {51, 52, 53})
        addOrder(id, 1, 10, QString::number(150 + id));
    for (int id : {51, 52, 53})
        server().setOrderInfo(QString::number(150 + id), QString::number(year), {1, QString(), QString(), QString()});
    boxes.clear();
    std::optional<Qt::CursorShape> cursor;
    bool barShown = false;
    int clicks = 0;
    QTest::mouseClick(button("acOsveziStatuse"), Qt::LeftButton);
    // Runs when the refresh, which has started by then, first lets the event loop turn.
    QTimer::singleShot(0, window.get(), [&] {
        // Records the cursor shape and the progress bar while the refresh runs. It then tries to
        // add an order with a click and to press F2 on the order grid; both must be ignored.
        cursor = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
        barShown = child<QWidget>("ProgressBarStatus")->isVisible();
        QTest::mouseClick(button("acDodajNarocilo"), Qt::LeftButton);
        QTest::keyClick(orderGrid(), Qt::Key_F2);
        ++clicks;
    });
    settle();
    // A count of one shows the single-shot callback actually ran during the refresh.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QWidget>("ProgressBarStatus")->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI WHERE STATUS = 0")).toInt(), 0)
        << "no order was made while the refresh ran";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // Once the refresh is over, adding works again and makes exactly one order in preparation.
    press("acDodajNarocilo");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI WHERE STATUS = 0")).toInt(), 1);
}

// A result text of a line action shows in the status bar and goes when the timer runs out.
TEST_F(OrderWindow, AResultTextShowsInTheStatusBarUntilItsTimerRunsOut) {
    addDemoSuppliers();
    addArticle(1, QStringLiteral("B1"), 5, 1);
    addOrder(1, 1, 0);
    addLine(1, 1, QStringLiteral("B1"), 2);
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_TRUE(boxes.shown.isEmpty());
    // The server's answer about this one article: the refresh goes on and shows it.
    testserver::Control c;
    // The server is told to refuse article B1, so refreshing prices on order 1 produces a result
    // text for that line.
    c.refusedArticles = {QStringLiteral("B1")};
    steer(c);
    QToolButton* refresh = actionButton(window.get(), QStringLiteral("acOsveziCeneNaNarocilu"));
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    settle();
    auto* bar = child<QStatusBar>("StatusBar1");
    // The result text appears in the status bar rather than in a box.
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Napaka v poizvedbi: artikel B1 ni na voljo."));
    EXPECT_TRUE(boxes.shown.isEmpty());
    auto* timer = child<QTimer>("TimerStatus");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    QSignalSpy elapsed(timer, &QTimer::timeout);
    // Waits up to 10 seconds for the 3000 ms timer to fire. Once it fires, the message is cleared
    // and the timer stays stopped.
    ASSERT_TRUE(elapsed.wait(10000));
    EXPECT_EQ(bar->currentMessage(), QString());
    EXPECT_FALSE(timer->isActive());
}

} // namespace
