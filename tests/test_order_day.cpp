// A shop user's whole day in the order window, on a real local database and the supplier test
// server on loopback, driven with mouse and keys the way the user works: pick the supplier, refresh
// its articles, search, group, fetch a real price, fill an order, write its note, refresh its
// prices, send it, follow its status to the end, and find the window as it was left the next time.

#include "LocalStore.h"
#include "SupplierServerFixture.h"
#include "qt_test_support.h"

#include "desktop/basket/LineGrid.h"
#include "desktop/narocilo/ArticleRows.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/uNarocilo.h"
#include "desktop/uOpozorilo.h"
#include "desktop/uUrejanjeGlave.h"
#include "desktop/uUrejanjePostavke.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTreeView.h"
#include "serverlink/uDMSync.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// What one modal window that came up said.
struct Shown {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool warningForm = false; // the open-lines warning form rather than a message box
};

// Answers every modal window while alive, from a short repeating timer: message boxes with the next
// scripted button (else OK, else closed), the line dialog with the next scripted steps (else
// closed, which cancels it), the warning form by closing it. Keeps what each one said.
class DayBoxes {
public:
    DayBoxes() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(5);
    }
    void script(QList<QMessageBox::StandardButton> answers) { answers_ = std::move(answers); }
    // Steps run on the line dialog the next time it comes up; they end it themselves.
    void onLineDialog(std::function<void(TfrmUrejanjePostavke&)> steps) { lineDialogSteps_.append(std::move(steps)); }
    QStringList texts() const {
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }
    void clear() { shown.clear(); }
    int lineDialogs = 0;
    QList<Shown> shown;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || busy_)
            return;
        busy_ = true;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.append({box->text(), box->icon(), false});
            if (!answers_.isEmpty() && box->standardButtons().testFlag(answers_.first()))
                box->button(answers_.takeFirst())->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        } else if (auto* dialog = qobject_cast<TfrmUrejanjePostavke*>(modal)) {
            ++lineDialogs;
            if (!lineDialogSteps_.isEmpty())
                lineDialogSteps_.takeFirst()(*dialog);
            else
                dialog->close();
        } else {
            if (auto* form = qobject_cast<TfrmOpozorilo*>(modal))
                shown.append({form->RichEdit1->toPlainText(), QMessageBox::NoIcon, true});
            modal->close();
        }
        busy_ = false;
    }

    QList<QMessageBox::StandardButton> answers_;
    QList<std::function<void(TfrmUrejanjePostavke&)>> lineDialogSteps_;
    bool busy_ = false;
    QTimer timer_;
};

const QString kSendQuestion = QStringLiteral("Ali res želite poslati naročilo dobavitelju?");
const QString kAllSent = QStringLiteral("Vsa naročila uspešno poslana!");
const QString kFound = QStringLiteral("Število najdenih artiklov: %1");

class OrderDay : public SupplierServerTest {
protected:
    TempCurrentDir dir;
    LocalStore store;
    TdmSync link{&store.dm};
    TfrmUrejanjePostavke lineDialog;
    TfrmUrejanjeGlave noteDialog;
    DayBoxes boxes;
    std::unique_ptr<TfrmNarocilo> window;
    int year = QDate::currentDate().year();
    QLocale localeBefore;

    void SetUp() override {
        SupplierServerTest::SetUp();
        // The shop works in Slovenian: numbers, money and dates as the user reads them.
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        lineDialog.edKolicinaDB->setLocale(QLocale());
        store.dm.setSync(&link);
        frmUrejanjePostavke = &lineDialog;
        frmUrejanjeGlave = &noteDialog;
        exec(QStringLiteral("SET GENERATOR ZJ_NAR_KUPCI_GEN TO 100"));
        addSupplier(1, QStringLiteral("Demo"));
        addSupplier(2, QStringLiteral("Drugi dobavitelj"));
        testserver::Control c;
        c.orderYear = year;
        steer(c);
    }
    void TearDown() override {
        window.reset();
        frmUrejanjePostavke = nullptr;
        frmUrejanjeGlave = nullptr;
        QLocale::setDefault(localeBefore);
        SupplierServerTest::TearDown();
    }

    // A supplier set up at the test server with the first demo account; stock shown as quantities.
    void addSupplier(int sifra, const QString& naziv) {
        data::Query q(store.dm.ADConnection, QStringLiteral(
            "INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, NAZIV, PARTNER, PRODAJALNA, SKLADISCE, SKLADISCE_ZALOGA, "
            "AUSERNAME, APASSWORD, SIFRIRANJE_OD, SIFRIRANJE_DO, KOMERCIALIST, VSE_NASTAVLJENO, ZALOGA_NASTAVITEV, "
            "SKRIJ_RABATE) VALUES (:S, '127.0.0.1', :P, :N, :PA, 1, 1, '1, 2', 'trgovina', 'geslo123', 100, 199, "
            "'K1', 1, 0, 0)"));
        q.setParam("S", sifra);
        q.setParam("P", port());
        q.setParam("N", naziv);
        q.setParam("PA", kPartner);
        q.execSQL();
    }
    void exec(const QString& sql) { data::Query(store.dm.ADConnection, sql).execSQL(); }
    QVariant scalar(const QString& sql) {
        data::Query q(store.dm.ADConnection, sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
    QVariant stored(int order, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = %2")
                          .arg(QLatin1String(field))
                          .arg(order));
    }

    // --- the window

    // Lets the queued work of the last event run to its end (modal boxes included).
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void openWindow() {
        window = std::make_unique<TfrmNarocilo>();
        window->resize(1184, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        // The first search runs a moment after the window is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !child<QTimer>("TimerSearchArt")->isActive(); }, 10000));
        settle();
    }
    template <class T> T* child(const char* name) const {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    // The tool button that runs an action of the window.
    QToolButton* buttonOf(const char* action) const {
        auto* a = child<QAction>(action);
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->defaultAction() == a || b->objectName() == QStringLiteral("btn_") + QLatin1String(action))
                return b;
        ADD_FAILURE() << "no button for " << action;
        return nullptr;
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
        auto* combo = child<QComboBox>(comboName);
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
        const int row = combo->findText(entry);
        ASSERT_GE(row, 0) << qPrintable(entry);
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        settle();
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
        const QModelIndex node = treeModel()->indexOfRow(treeRowOf(sifra));
        ASSERT_TRUE(node.isValid()) << qPrintable(sifra);
        if (node.parent().isValid() && !tree()->isExpanded(node.parent()))
            QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               tree()->visualRect(node.parent()).center());
        tree()->scrollTo(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers, tree()->visualRect(node).center());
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

    ui::DataGrid* orderGrid() const { return child<ui::DataGrid>("cxGrid2DBTableView1"); }
    data::DataSet& orders() const { return *orderGrid()->dataModel()->source()->dataSet(); }
    QVariant order(const char* field) const { return orders().fieldByName(QLatin1String(field)).value(); }
    int orderKey() const { return order("ID_ZJ_NAR_KUPCI").toInt(); }
    // What the order list shows in the current order's column of a field.
    QString orderCell(const char* field) const {
        const auto& columns = orderGrid()->dataModel()->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field))
                return orderGrid()->model()->index(orders().recNo(), c).data().toString().trimmed();
        return {};
    }
    ui::DataGrid* lineGrid() const { return child<ui::DataGrid>("cxViewPostavke"); }
    data::DataSet& lines() const { return *child<data::DataSet>("qryNarocilo_postavke"); }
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

    // --- A new order: on top of the list, without a number yet.
    press("acDodajNarocilo");
    const int key = orderKey();
    EXPECT_GT(key, 100);
    EXPECT_EQ(orders().recNo(), 0);
    EXPECT_EQ(text("PanelKosarica"), QStringLiteral("Naročilo št: :"));
    EXPECT_TRUE(child<QLabel>("lblStatus")->isHidden()) << "the supplier is set up";
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
    EXPECT_EQ(lines().recordCount(), 0);

    // --- One article added: the line dialog comes up on it and takes the quantity typed.
    boxes.onLineDialog([](TfrmUrejanjePostavke& d) {
        QTest::keyClicks(d.edKolicinaDB, QStringLiteral("3"));
        QTest::keyClick(d.edKolicinaDB, Qt::Key_Return);
    });
    clickNode(priced);
    press("acDodajVNarocilo");
    EXPECT_EQ(boxes.lineDialogs, 1);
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
    watch.start(0);
    press("acOsveziCeneNaNarocilu");
    watch.stop();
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
    // The article without stock at the supplier shows red in an order being prepared.
    EXPECT_EQ(lineCell(lineRowOf(QStringLiteral("000011")), "SIFRA").background, basket::NoStockColour);
    EXPECT_FALSE(lineCell(lineRowOf(QStringLiteral("000010")), "SIFRA").background.isValid());
}

} // namespace
