// A shop user's whole day in the order window, on a real local database and the supplier test
// server on loopback, driven with mouse and keys the way the user works: pick the supplier, refresh
// its articles, search, group, fetch a real price, fill an order, write its note, refresh its
// prices, send it, follow its status to the end, and find the window as it was left the next time.

#include "OrderWindowTest.h"

#include "desktop/narocilo/ArticleGroupingBox.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "desktop/narocilo/ArticleRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QShortcut>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace {

// Keeps the text each item-view cell is drawn with: what the user reads there, delegates included.
class DrawnTexts : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem)
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                drawn[{cell->index.row(), cell->index.column()}] = cell->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::map<std::pair<int, int>, QString> drawn;
};

// The text a cell of a view is drawn with now.
QString drawnText(QAbstractItemView* view, const QModelIndex& index) {
    DrawnTexts style;
    view->setStyle(&style);
    view->viewport()->grab();
    view->setStyle(nullptr);
    const auto it = style.drawn.find({index.row(), index.column()});
    return it == style.drawn.end() ? QStringLiteral("(not drawn)") : it->second;
}

const QString kStockQuestion =
    QStringLiteral("Ena ali več postavk ni na zalogi pri dobavitelju!\r\nAli želite poslati naročilo?");
const QString kSendQuestion = QStringLiteral("Ali res želite poslati naročilo dobavitelju?");
const QString kAllSent = QStringLiteral("Vsa naročila uspešno poslana!");
const QString kFound = QStringLiteral("Število najdenih artiklov: %1");

// The user's day at the order window: the Slovenian shop, two suppliers at the test server.
class OrderDay : public OrderWindowTest {
protected:
    OrderDay() : OrderWindowTest({.slovenian = true, .lineKeysFrom = 0, .windowSize = {1184, 700}}) {}

    void SetUp() override {
        OrderWindowTest::SetUp();
        addSupplier({1, QStringLiteral("Demo"), port()});
        addSupplier({2, QStringLiteral("Drugi dobavitelj"), port()});
    }

    // --- the window

    void openWindow() {
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        activate();
        settle();
        // The first search runs a moment after the window is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !child<QTimer>("TimerSearchArt")->isActive(); }, 10000));
        settle();
    }
    // The window the user works in has the keyboard, so that its shortcuts reach it (the offscreen
    // platform does not give it back by itself once a modal window has closed).
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    // The tool button that runs an action of the window.
    QToolButton* buttonOf(const char* action) const {
        QToolButton* b = actionButton(window.get(), QLatin1String(action));
        if (!b)
            ADD_FAILURE() << "no button for " << action;
        return b;
    }
    void press(const char* action) {
        QToolButton* b = buttonOf(action);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << action;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // A drop-down list opened with a click, its entry chosen with the keys.
    void choose(const char* comboName, const QString& entry) {
        chooseEntry(child<QComboBox>(comboName), entry);
        settle();
    }

    // Drags with the left button from one point of a widget to another.
    static void drag(QWidget* w, const QPoint& from, const QPoint& to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        settle();
    }
    // Widens a column by dragging its right edge in the header.
    static void widen(QHeaderView* header, int section, int by) {
        const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
        const int y = header->height() / 2;
        drag(header->viewport(), QPoint(edge, y), QPoint(edge + by, y));
    }

    // --- the article tree

    ui::DataTreeView* tree() const { return child<ui::DataTreeView>("cxDBTreeList1"); }
    ui::DataTreeModel* treeModel() const { return tree()->treeModel(); }
    data::DataSet* treeRows() const { return treeModel()->dataSet(); }
    int found() const {
        const QString shown = text("cxRecCount");
        const QString prefix = kFound.arg(QString());
        return shown.startsWith(prefix) ? shown.mid(prefix.size()).toInt() : -1;
    }
    // Replaces the search box's text by typing, and presses Enter.
    void search(const QString& typed) {
        auto* box = child<QLineEdit>("edtSearch");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    }
    int treeRowOf(const QString& sifra) const {
        const int field = treeRows()->fieldIndex(QStringLiteral("SIFRA"));
        for (int r = 0; r < treeRows()->recordCount(); ++r)
            if (treeRows()->value(r, field).toString().trimmed() == sifra)
                return r;
        return -1;
    }
    QString treeText(const QString& sifra, const char* field) const {
        return treeModel()->text(treeRowOf(sifra), QLatin1String(field));
    }
    QColor treeColour(const QString& sifra) const {
        return treeModel()->data(treeModel()->indexOfRow(treeRowOf(sifra)), Qt::BackgroundRole).value<QColor>();
    }
    // The captions of the visible top-level nodes, in order.
    QStringList shownGroups() const {
        QStringList names;
        for (int i = 0; i < treeModel()->rowCount(); ++i) {
            const QModelIndex node = treeModel()->index(i, 0);
            if (tree()->isNodeVisible(node))
                names << node.data().toString().trimmed();
        }
        return names;
    }
    // Clicks a node (its group opened first with a double-click when closed).
    void clickNode(const QString& sifra, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SCOPED_TRACE(qPrintable(sifra));
        clickTreeNode(tree(), treeModel()->indexOfRow(treeRowOf(sifra)), modifiers);
    }
    // Right-clicks a node and chooses an item of its popup menu with the keys.
    void popupItem(const QString& sifra, const QString& caption) {
        clickNode(sifra);
        const QPoint at = tree()->visualRect(treeModel()->indexOfRow(treeRowOf(sifra))).center();
        QTest::mousePress(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree()->viewport(), &request);
        QTest::mouseRelease(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
        auto* menu = child<QMenu>("PopupMenuArtTree");
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        for (QAction* a : menu->actions())
            if (a->text() == caption && a->isVisible()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                settle();
                return;
            }
        ADD_FAILURE() << "no popup item " << qPrintable(caption);
        menu->close();
    }

    // --- the orders and the basket

    QVariant order(const char* field) const { return orders().fieldByName(QLatin1String(field)).value(); }
    int orderKey() const { return order("ID_ZJ_NAR_KUPCI").toInt(); }
    // What the order list shows in the current order's column of a field.
    QString orderCell(const char* field) const {
        const auto& columns = orderGrid()->dataModel()->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field)) {
                // The list is wider than its panel: the user scrolls to the column.
                const QModelIndex index = orderGrid()->model()->index(orders().recNo(), c);
                orderGrid()->scrollTo(index);
                return drawnText(orderGrid(), index).trimmed();
            }
        return {};
    }
    ui::DataGrid* lineGrid() const { return child<ui::DataGrid>("cxViewPostavke"); }
    int lineColumn(const char* field) const {
        const auto& columns = lineGrid()->dataModel()->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field))
                return c;
        return -1;
    }
    // What the line grid shows in a line's cell of a field.
    basket::LineCell lineCell(int row, const char* field) const {
        const auto cell = basket::lineCell(*lineGrid(), lineGrid()->model()->index(row, lineColumn(field)),
                                           order("STATUS").toInt());
        EXPECT_TRUE(cell.has_value()) << field;
        return cell.value_or(basket::LineCell{});
    }
    int lineRowOf(const QString& sifra) const {
        const int field = lines().fieldIndex(QStringLiteral("SIFRA"));
        for (int r = 0; r < lines().recordCount(); ++r)
            if (lines().value(r, field).toString().trimmed() == sifra)
                return r;
        return -1;
    }
    QString quantityShown(const QString& sifra) const { return lineCell(lineRowOf(sifra), "KOLICINA").text; }
    void clickLine(const QString& sifra) {
        const QRect at = lineGrid()->visualRect(lineGrid()->model()->index(lineRowOf(sifra), lineColumn("NAZIV_ART")));
        QTest::mouseClick(lineGrid()->viewport(), Qt::LeftButton, {}, at.center());
        settle();
    }
    QString footerUnder(const char* field) const {
        return child<basket::LineGridFooter>("cxViewPostavkeFooter")->textUnder(QLatin1String(field));
    }
};

TEST_F(OrderDay, TheUsersDayFromPickingTheSupplierToClosingTheOrderAndBack) {
    // --- Morning: the window opens without a supplier; the user picks the demo supplier.
    openWindow();
    auto* picker = child<QComboBox>("DBLookupComboBox1");
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(found(), 0);
    choose("DBLookupComboBox1", QStringLiteral("Demo"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Demo"));
    EXPECT_EQ(narocilo::currentSupplierCode(narocilo::loadCurrentSupplier(narocilo::kCurrentSupplierFile)), 1);
    EXPECT_TRUE(child<QLabel>("lblStatus")->isHidden()) << "the supplier is set up";
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(text("lblCasOsvezitve").isEmpty()) << "never refreshed yet";

    // --- The articles and stock are refreshed, with progress, and the date is shown.
    auto* bar = child<QProgressBar>("progressPrenos");
    auto* status = child<QLabel>("lblStatusPrenos");
    bool barSeen = false;
    QStringList statusTexts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        barSeen = barSeen || bar->isVisible();
        if (status->isVisible() && !status->text().isEmpty() && !statusTexts.contains(status->text()))
            statusTexts << status->text();
    });
    watch.start(0);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QToolButton* refresh = child<QToolButton>("btnRefresh");
    EXPECT_EQ(refresh->defaultAction()->text(), QStringLiteral("Osveži artikle in zalogo"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    settle();
    watch.stop();
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(barSeen);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Osvežujem strukturo..."))) << qPrintable(statusTexts.join(u'|'));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(status->isVisible());
    const QDateTime refreshed = scalar(QStringLiteral("SELECT CAS_ZADNJE_OSVEZITVE FROM DOBAVITELJ WHERE SIFRA = 1")).toDateTime();
    EXPECT_GE(refreshed, before);
    EXPECT_EQ(text("lblCasOsvezitve"), QLocale().toString(refreshed, QLocale::ShortFormat));
    boxes.clear();
    EXPECT_EQ(found(), kArticles);
    EXPECT_EQ(shownGroups(), (QStringList{QStringLiteral("Vijaki in matice"), QString::fromUtf8("Električni material"),
                                          QString::fromUtf8("Ročno orodje"), QStringLiteral("Vodovod"),
                                          QStringLiteral("Barve in laki"), QStringLiteral("Vrt"),
                                          QStringLiteral("Zaščitna oprema"), QStringLiteral("Lepila in tesnila")}));

    // --- Searching: by name in lower case, then by code; typing alone does not search.
    auto* searchBox = child<QLineEdit>("edtSearch");
    searchBox->setFocus();
    QTest::keyClicks(searchBox, QStringLiteral("matica"));
    settle();
    EXPECT_EQ(found(), kArticles) << "nothing is searched before Enter";
    QTest::keyClick(searchBox, Qt::Key_Return);
    settle();
    EXPECT_EQ(found(), 3);
    for (const char* sifra : {"000001", "000015", "000029"})
        EXPECT_TRUE(treeText(QLatin1String(sifra), "NAZIV").startsWith(QStringLiteral("Matica "))) << sifra;
    EXPECT_TRUE(tree()->isExpanded(treeModel()->indexOfRow(treeRowOf(QStringLiteral("000001"))).parent()))
        << "a short result opens expanded";
    search(QStringLiteral("000012"));
    EXPECT_EQ(found(), 1);
    EXPECT_EQ(treeText(QStringLiteral("000012"), "SIFRA"), QStringLiteral("000012"));
    EXPECT_EQ(shownGroups(), QStringList{QStringLiteral("Barve in laki")}) << "empty groups are hidden";

    // --- The articles by merchandise group, the search box emptied again.
    search(QString());
    for (QRadioButton* item : child<QWidget>("cbPrikaziPo")->findChildren<QRadioButton*>())
        if (item->text() == QStringLiteral("blagovnih skupinah"))
            QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(5, item->height() / 2));
    settle();
    EXPECT_EQ(child<narocilo::ArticleGroupingBox>("cbPrikaziPo")->currentIndex(), 1);
    EXPECT_EQ(found(), kArticles);
    EXPECT_EQ(shownGroups(), (QStringList{QStringLiteral("Trgovsko blago"), QStringLiteral("Lastni program"),
                                          QStringLiteral("Uvoz"), QStringLiteral("Akcija"), QStringLiteral("Razprodaja")}));

    // --- One article's real price: its row turns from the not-fetched colour to green.
    const QString priced = QStringLiteral("000020");
    EXPECT_EQ(treeColour(priced), narocilo::kPriceNotOKColour);
    EXPECT_EQ(treeText(priced, "PRODAJNA_CENA"), QLocale().toCurrencyString(7.90, QString(), 2));
    popupItem(priced, QStringLiteral("Preračunaj pravo ceno in rabat"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(treeColour(priced), narocilo::kPriceOKColour);
    EXPECT_EQ(treeText(priced, "PRODAJNA_CENA"), QLocale().toCurrencyString(7.11, QString(), 2));
    EXPECT_EQ(treeText(priced, "RABAT"), QLocale().toString(7.5));
    EXPECT_EQ(treeColour(QStringLiteral("000010")), narocilo::kPriceNotOKColour) << "the other rows stay";

    // --- Every order in the list, so that the sent ones stay in sight; a new order stands on top,
    // without a number yet.
    auto* everyOrder = child<QRadioButton>("rgStatus0");
    EXPECT_EQ(everyOrder->text(), QStringLiteral("Vsi"));
    QTest::mouseClick(everyOrder, Qt::LeftButton, {}, QPoint(6, everyOrder->height() / 2));
    settle();
    EXPECT_TRUE(everyOrder->isChecked());
    EXPECT_EQ(buttonOf("acDodajNarocilo")->text(), QStringLiteral("Novo naročilo (F2)"));
    press("acDodajNarocilo");
    const int key = orderKey();
    EXPECT_GT(key, 100);
    EXPECT_EQ(orders().recNo(), 0);
    EXPECT_EQ(text("PanelKosarica"), QStringLiteral("Naročilo št: :"));
    EXPECT_TRUE(child<QLabel>("lblStatus")->isHidden()) << "the supplier is set up";
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
    EXPECT_EQ(lines().recordCount(), 0);

    // --- One article added: the line dialog comes up on it and takes the quantity typed.
    QString dialogCaption, dialogQuantity;
    boxes.onLineDialog([&](TfrmUrejanjePostavke& d) {
        dialogCaption = d.windowTitle();
        dialogQuantity = d.edKolicinaDB->text();
        QTest::keyClicks(d.edKolicinaDB, QStringLiteral("3"));
        QTest::keyClick(d.edKolicinaDB, Qt::Key_Return);
    });
    clickNode(priced);
    press("acDodajVNarocilo");
    EXPECT_EQ(boxes.lineDialogs, 1);
    EXPECT_EQ(dialogCaption, QStringLiteral("Vnesite količino in opombo"));
    EXPECT_EQ(dialogQuantity, QStringLiteral("1")) << "the new line stands at 1 until the user types";
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(quantityShown(priced), QStringLiteral("3"));
    EXPECT_EQ(lineCell(0, "RecNo").text, QStringLiteral("1."));
    EXPECT_EQ(lineCell(0, "NAZIV_ART").text, treeText(priced, "NAZIV"));
    EXPECT_EQ(lineCell(0, "prodajna_cena").text, QLocale().toCurrencyString(7.11));
    EXPECT_EQ(lineGrid()->model()->index(0, lineColumn("RABAT_ART_KUP")).data(Qt::CheckStateRole).toInt(),
              Qt::Checked)
        << "its real price is known";

    // --- Several at once, a merchandise group among them: no dialog, the group adds nothing, the
    // article already in the order goes up by one.
    clickNode(QStringLiteral("4"));
    clickNode(QStringLiteral("000010"), Qt::ControlModifier);
    clickNode(QStringLiteral("000011"), Qt::ControlModifier);
    clickNode(priced, Qt::ControlModifier);
    EXPECT_EQ(window->selectedArticleRows(),
              (std::vector<int>{treeRowOf(QStringLiteral("4")), treeRowOf(QStringLiteral("000010")),
                                treeRowOf(QStringLiteral("000011")), treeRowOf(priced)}));
    press("acDodajVNarocilo");
    EXPECT_EQ(boxes.lineDialogs, 1);
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    ASSERT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(quantityShown(priced), QStringLiteral("4"));
    EXPECT_EQ(quantityShown(QStringLiteral("000010")), QStringLiteral("1"));
    EXPECT_EQ(quantityShown(QStringLiteral("000011")), QStringLiteral("1"));
    EXPECT_EQ(lineCell(2, "RecNo").text, QStringLiteral("3."));

    // --- Quantities stepped with plus and minus on the clicked line; the footer follows.
    clickLine(QStringLiteral("000010"));
    press("acPostavkaPlus");
    press("acPostavkaPlus");
    EXPECT_EQ(quantityShown(QStringLiteral("000010")), QStringLiteral("3"));
    press("acPostavkaMinus");
    EXPECT_EQ(quantityShown(QStringLiteral("000010")), QStringLiteral("2"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(footerUnder("RecNo"), QStringLiteral("3"));
    EXPECT_EQ(footerUnder("KOLICINA"), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(KOLICINA) FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = %1").arg(key)).toDouble(), 7.0);

    // --- The order's note, typed in the basket with one word in bold.
    auto* note = child<QTextEdit>("edtOpomba");
    QTest::mouseClick(note->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClicks(note, QStringLiteral("Dostava v "));
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral("petek"));
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(note, QStringLiteral(" dopoldne"));
    settle();
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Dostava v petek dopoldne"));
    QTextCursor word(note->document());
    word.setPosition(12); // inside "petek"
    EXPECT_EQ(word.charFormat().fontWeight(), QFont::Bold);
    word.setPosition(4);
    EXPECT_NE(word.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(order("BESEDILO").toString().startsWith(QStringLiteral("{\\rtf1"))) << qPrintable(order("BESEDILO").toString());
    EXPECT_TRUE(order("BESEDILO").toString().contains(QStringLiteral("\\b"))) << qPrintable(order("BESEDILO").toString());
    EXPECT_EQ(order("BESEDILO_PLAIN").toString(), QStringLiteral("Dostava v petek dopoldne"));

    // --- The order's real prices refreshed: every line's price is known, the bar goes away.
    auto* pricesBar = child<QProgressBar>("ProgressBarRefreshPraveCene");
    bool pricesBarSeen = false;
    QObject::connect(&watch, &QTimer::timeout, [&] { pricesBarSeen = pricesBarSeen || pricesBar->isVisible(); });
    QList<int> redrawn; // tree rows the tree is told to draw again
    const auto redraws = QObject::connect(treeModel(), &QAbstractItemModel::dataChanged,
                                          [&](const QModelIndex& from) { redrawn << treeModel()->datasetRow(from); });
    watch.start(0);
    EXPECT_EQ(buttonOf("acOsveziCeneNaNarocilu")->text(), QStringLiteral("Osveži cene na naročilu"));
    press("acOsveziCeneNaNarocilu");
    watch.stop();
    QObject::disconnect(redraws);
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(pricesBarSeen);
    EXPECT_FALSE(pricesBar->isVisible());
    EXPECT_EQ(child<QStatusBar>("StatusBar1")->currentMessage(), QString()) << "no price failed";
    for (int row = 0; row < lines().recordCount(); ++row)
        EXPECT_EQ(lineGrid()->model()->index(row, lineColumn("RABAT_ART_KUP")).data(Qt::CheckStateRole).toInt(),
                  Qt::Checked)
            << row;
    EXPECT_EQ(lineCell(lineRowOf(QStringLiteral("000010")), "prodajna_cena").text,
              QLocale().toCurrencyString((0.5 + 3.70) * 0.9));
    EXPECT_EQ(treeColour(QStringLiteral("000010")), narocilo::kPriceOKColour);
    EXPECT_EQ(treeColour(QStringLiteral("000011")), narocilo::kPriceOKColour);
    // The tree draws the re-read rows again: their new prices and colours show at once.
    for (const char* sifra : {"000010", "000011"})
        EXPECT_TRUE(redrawn.contains(treeRowOf(QLatin1String(sifra)))) << sifra;
    // The article without stock at the supplier shows red in an order being prepared.
    EXPECT_EQ(lineCell(lineRowOf(QStringLiteral("000011")), "SIFRA").background, basket::NoStockColour);
    EXPECT_FALSE(lineCell(lineRowOf(QStringLiteral("000010")), "SIFRA").background.isValid());

    // --- The order is sent: the stock question and the sending question answered yes; the
    // server's number and year are shown, the note went with the order.
    boxes.script({QMessageBox::Yes, QMessageBox::Yes});
    EXPECT_EQ(buttonOf("acPosljiNarocilo")->text(), QStringLiteral("Pošlji naročilo"));
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kStockQuestion, kSendQuestion, kAllSent}));
    EXPECT_EQ(boxes.shown.value(2).icon, QMessageBox::Information);
    boxes.clear();
    EXPECT_EQ(orderKey(), key);
    EXPECT_EQ(order("STATUS").toInt(), 10);
    EXPECT_EQ(orderCell("STATUS"), QStringLiteral("Poslano"));
    EXPECT_EQ(orderCell("STEVILKA"), QStringLiteral("100"));
    EXPECT_EQ(orderCell("LETO"), QString::number(year));
    EXPECT_EQ(text("PanelKosarica"), QStringLiteral("Naročilo št: 100:%1").arg(year));
    EXPECT_FALSE(buttonOf("acPosljiNarocilo")->isEnabled());
    EXPECT_TRUE(buttonOf("acSpremeniStatusZakljuceno")->isEnabled());
    const auto received = server().receivedOrders();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].lines.size(), 3u);
    EXPECT_TRUE(received[0].besedilo.contains(QStringLiteral("petek"))) << qPrintable(received[0].besedilo);
    EXPECT_EQ(stored(key, "BESEDILO_PLAIN").toString(), QStringLiteral("Dostava v petek dopoldne"));
    EXPECT_EQ(orderCell("OpombaVrstica"), QStringLiteral("Dostava v petek dopoldne")) << "the list shows the note as text";
    // A sent order's lines are grey and can no longer be changed.
    EXPECT_EQ(lineCell(0, "SIFRA").background, basket::notActiveColour());
    EXPECT_FALSE(buttonOf("acPostavkaPlus")->isEnabled());

    // --- The supplier confirms; the status refresh brings it, with the delivered quantities.
    server().setOrderInfo(QStringLiteral("100"), QString::number(year),
                          {2, QStringLiteral("Potrjeno."), QStringLiteral("4;2;1"), QString()});
    EXPECT_EQ(buttonOf("acOsveziStatuse")->text(), QStringLiteral("Osveži statuse"));
    press("acOsveziStatuse");
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(orderKey(), key);
    EXPECT_EQ(order("STATUS").toInt(), 20);
    EXPECT_EQ(orderCell("STATUS"), QStringLiteral("Potrjeno"));
    EXPECT_FALSE(child<QProgressBar>("ProgressBarStatus")->isVisible());
    EXPECT_EQ(lineCell(lineRowOf(priced), "KOLICINA_DOBAVLJENA").text, QStringLiteral("4"));
    EXPECT_EQ(lineCell(lineRowOf(QStringLiteral("000010")), "KOLICINA_DOBAVLJENA").text, QStringLiteral("2"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Potrjeno.")) << "the supplier's note replaces the order's";

    // --- At the end of the day the order is closed.
    EXPECT_EQ(buttonOf("acSpremeniStatusZakljuceno")->text(), QStringLiteral("Zaključi naročilo"));
    press("acSpremeniStatusZakljuceno");
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(order("STATUS").toInt(), 30);
    EXPECT_EQ(stored(key, "STATUS").toInt(), 30);
    EXPECT_EQ(orderCell("STATUS"), QStringLiteral("Zaključeno"));
    EXPECT_FALSE(buttonOf("acBrisiNarocilo")->isEnabled());

    // --- Over the day the user made the window fit: a wider order list, wider names in the basket
    // and the tree, prices fetched whenever an article is added.
    QSplitter* panels = child<QSplitter>("splitter");
    QSplitterHandle* handle = panels->handle(1);
    drag(handle, handle->rect().center(), handle->rect().center() + QPoint(40, 0));
    const QList<int> panelWidths = panels->sizes();
    EXPECT_GT(panelWidths[0], 315 + 30) << "the order list was widened";
    QHeaderView* lineHeader = lineGrid()->horizontalHeader();
    const int nameColumn = lineColumn("NAZIV_ART");
    const int lineNameWidth = lineHeader->sectionSize(nameColumn) + 30;
    widen(lineHeader, nameColumn, 30);
    EXPECT_EQ(lineHeader->sectionSize(nameColumn), lineNameWidth);
    QHeaderView* treeHeader = tree()->header();
    const int treeNameWidth = treeHeader->sectionSize(0) + 25;
    widen(treeHeader, 0, 25);
    EXPECT_EQ(treeHeader->sectionSize(0), treeNameWidth);
    auto* autoPrice = child<QCheckBox>("cbAutoUpdatePrice");
    QTest::mouseClick(autoPrice, Qt::LeftButton, {}, QPoint(8, autoPrice->height() / 2));
    EXPECT_TRUE(autoPrice->isChecked());

    // --- Closing the window and opening it again: the same supplier, grouping, options and layout;
    // the server now reports the sent order's lines as open.
    EXPECT_TRUE(window->close());
    window.reset();
    openWindow();
    EXPECT_EQ(child<QComboBox>("DBLookupComboBox1")->currentText(), QStringLiteral("Demo"));
    ASSERT_EQ(boxes.shown.size(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.shown[0].warningForm);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Imate odprte naslednje postavke:")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Naročilo 100/%1: %2").arg(year).arg(priced)))
        << qPrintable(boxes.shown[0].text);
    EXPECT_EQ(child<narocilo::ArticleGroupingBox>("cbPrikaziPo")->currentIndex(), 1); // "blagovnih skupinah"
    EXPECT_TRUE(child<QCheckBox>("cbAutoUpdatePrice")->isChecked());
    EXPECT_EQ(child<QSplitter>("splitter")->sizes(), panelWidths);
    EXPECT_EQ(lineGrid()->horizontalHeader()->sectionSize(nameColumn), lineNameWidth);
    EXPECT_EQ(tree()->header()->sectionSize(0), treeNameWidth);
    EXPECT_EQ(found(), kArticles);
    EXPECT_EQ(shownGroups().size(), 5) << "by merchandise group, as it was left";
    EXPECT_EQ(text("lblCasOsvezitve"), QLocale().toString(refreshed, QLocale::ShortFormat));
    boxes.clear();

    // --- The next order: with automatic prices on, adding an article fetches its real price first
    // (its row turns green); the line dialog left with Escape keeps the new line at 1.
    press("acDodajNarocilo");
    const int next = orderKey();
    EXPECT_NE(next, key);
    const QString unpriced = QStringLiteral("000030");
    EXPECT_EQ(treeColour(unpriced), narocilo::kPriceNotOKColour);
    boxes.onLineDialog([](TfrmUrejanjePostavke& d) {
        QTest::keyClicks(d.edKolicinaDB, QStringLiteral("9"));
        QTest::keyClick(d.edKolicinaDB, Qt::Key_Escape);
    });
    clickNode(unpriced);
    press("acDodajVNarocilo");
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(boxes.lineDialogs, 2);
    EXPECT_EQ(treeColour(unpriced), narocilo::kPriceOKColour);
    ASSERT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(quantityShown(unpriced), QStringLiteral("1"));
    EXPECT_EQ(lineGrid()->model()->index(0, lineColumn("RABAT_ART_KUP")).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(lineCell(0, "prodajna_cena").text, QLocale().toCurrencyString((0.5 + 11.10) * 0.9));

    // A double-click on the line brings the dialog back: the quantity typed there is stored.
    boxes.onLineDialog([](TfrmUrejanjePostavke& d) {
        QTest::keyClicks(d.edKolicinaDB, QStringLiteral("2,5"));
        QTest::keyClick(d.edKolicinaDB, Qt::Key_Return);
    });
    const QPoint onLine = lineGrid()->visualRect(lineGrid()->model()->index(0, lineColumn("NAZIV_ART"))).center();
    // A real double-click: press and release, then the second press that the system reports as one.
    QTest::mouseClick(lineGrid()->viewport(), Qt::LeftButton, {}, onLine);
    QTest::mouseDClick(lineGrid()->viewport(), Qt::LeftButton, {}, onLine);
    settle();
    EXPECT_EQ(boxes.lineDialogs, 3);
    EXPECT_EQ(quantityShown(unpriced), QStringLiteral("2,5"));

    // Enter in the order list opens the note dialog; what is typed there is the order's note.
    boxes.onNoteDialog([](TfrmUrejanjeGlave& d) {
        QTest::keyClicks(d.memoOpomba, QStringLiteral("Nujno"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(orderGrid()->viewport(), Qt::LeftButton, {},
                      orderGrid()->visualRect(orderGrid()->model()->index(orders().recNo(), 1)).center());
    activate();
    QTest::keyClick(orderGrid(), Qt::Key_Return);
    settle();
    EXPECT_EQ(boxes.noteDialogs, 1);
    EXPECT_EQ(child<QTextEdit>("edtOpomba")->toPlainText(), QStringLiteral("Nujno"));
    EXPECT_TRUE(stored(next, "BESEDILO").toString().startsWith(QStringLiteral("{\\rtf1")));

    // The line is deleted again with its shortcut, the question answered yes.
    boxes.script({QMessageBox::Yes});
    clickLine(unpriced);
    activate();
    QTest::keyClick(lineGrid(), Qt::Key_F7, Qt::ControlModifier);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ali želite zbrisati postavko iz naročila?")});
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = %1").arg(next)).toInt(), 0);
}

} // namespace
