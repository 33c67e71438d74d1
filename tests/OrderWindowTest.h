#pragma once
// The one fixture of the order window's suites: the window on a fresh local store in a temporary
// current folder, with the supplier test server on loopback (or none), the dialogs it opens and an
// answerer of its modal windows; helpers to put suppliers, articles, orders and lines into the
// database, to pick a supplier and press buttons with real mouse events.

#include "LocalStore.h"
#include "StoreSql.h"
#include "SupplierRow.h"
#include "SupplierServerFixture.h"
#include "WindowClicks.h"
#include "qt_test_support.h"

#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/uOpozorilo.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTreeView.h"
#include "serverlink/uDMSync.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>

// Answers every modal window while alive, from a short repeating timer: message boxes with the next
// scripted button (else OK, else closed), the line and note dialogs with the next steps scripted for
// them (else closed, which cancels them), the warning form and any other window by closing it.
// Keeps what each box and warning form said.
class Boxes {
public:
    struct Shown {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool warningForm = false; // the open-lines warning form rather than a message box
    };

    Boxes() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(5);
    }
    // Leaves the modal windows to an answerer of the test's own.
    void stop() { m_timer.stop(); }
    // The answers to the next boxes that offer buttons to choose from, in order.
    void script(QList<QMessageBox::StandardButton> answers) { m_answers = std::move(answers); }
    // Steps run on the line dialog the next time it comes up; they end it themselves.
    void onLineDialog(std::function<void(TfrmUrejanjePostavke&)> steps) { m_lineDialogSteps.append(std::move(steps)); }
    void onNoteDialog(std::function<void(TfrmUrejanjeGlave&)> steps) { m_noteDialogSteps.append(std::move(steps)); }
    QStringList texts() const {
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    int lineDialogs = 0;
    int noteDialogs = 0;
    // Runs when a modal window has come up, before it is answered: a test looks at what stands
    // behind it.
    std::function<void()> onShown;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_busy)
            return;
        m_busy = true;
        if (onShown)
            onShown();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.append({box->text(), box->icon(), false});
            if (!m_answers.isEmpty() && box->standardButtons().testFlag(m_answers.first()))
                box->button(m_answers.takeFirst())->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        } else if (auto* dialog = qobject_cast<TfrmUrejanjePostavke*>(modal)) {
            runSteps(m_lineDialogSteps, *dialog, lineDialogs);
        } else if (auto* note = qobject_cast<TfrmUrejanjeGlave*>(modal)) {
            runSteps(m_noteDialogSteps, *note, noteDialogs);
        } else {
            if (auto* form = qobject_cast<TfrmOpozorilo*>(modal))
                shown.append({form->RichEdit1->toPlainText(), QMessageBox::NoIcon, true});
            modal->close();
        }
        m_busy = false;
    }

    // Counts the dialog and runs the next steps scripted for it; without any, closes it (Cancel).
    template <class Dialog> static void runSteps(QList<std::function<void(Dialog&)>>& steps, Dialog& dialog, int& count) {
        ++count;
        if (!steps.isEmpty())
            steps.takeFirst()(dialog);
        else
            dialog.close();
    }

    QList<QMessageBox::StandardButton> m_answers;
    QList<std::function<void(TfrmUrejanjePostavke&)>> m_lineDialogSteps;
    QList<std::function<void(TfrmUrejanjeGlave&)>> m_noteDialogSteps;
    bool m_busy = false;
    QTimer m_timer;
};

// What differs between the suites that drive the order window.
struct OrderWindowWorld {
    bool slovenian = false;    // numbers, money and dates as the shop reads them
    int orderKeysFrom = 100;   // new orders take keys above this; 0 leaves the generator alone
    int lineKeysFrom = 100000; // the same for new lines
    QSize windowSize{1184, 613};
    bool answerModals = true;  // boxes answers every modal window; off for a test's own answerer
};

// The order window's world: a fresh local store in a temporary current folder, its server link,
// the line and note dialogs the window opens, and the supplier test server on loopback for the
// suite (OfflineOrderWindowTest starts none). What differs between suites is a World.
class OrderWindowTest : public SupplierServerTest {
protected:
    using World = OrderWindowWorld;
    explicit OrderWindowTest(World world = {}) : m_world(world) {}

    TempCurrentDir dir;
    LocalStore store;
    TdmSync link{&store.dm};
    Boxes boxes;
    std::unique_ptr<TfrmUrejanjePostavke> lineDialog;
    std::unique_ptr<TfrmUrejanjeGlave> noteDialog;
    std::unique_ptr<TfrmNarocilo> window;
    quint16 deadPort = remotetest::closedPort();
    int year = QDate::currentDate().year();

    void SetUp() override {
        SupplierServerTest::SetUp();
        if (!m_world.answerModals)
            boxes.stop();
        if (m_world.slovenian)
            QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        store.dm.setSync(&link);
        dmSync = &link;
        // Made after the locale is set, so that their editors read numbers as the shop writes them.
        lineDialog = std::make_unique<TfrmUrejanjePostavke>();
        noteDialog = std::make_unique<TfrmUrejanjeGlave>();
        // New orders and lines take keys above those the tests give their rows.
        if (m_world.orderKeysFrom > 0)
            exec(QStringLiteral("SET GENERATOR ZJ_NAR_KUPCI_GEN TO %1").arg(m_world.orderKeysFrom));
        if (m_world.lineKeysFrom > 0)
            exec(QStringLiteral("SET GENERATOR ZJ_NAR_KUPCI_KNJ_GEN TO %1").arg(m_world.lineKeysFrom));
        if (serving()) {
            testserver::Control c;
            c.orderYear = year;
            steer(c);
        }
    }
    void TearDown() override {
        window.reset();
        dmSync = nullptr;
        QLocale::setDefault(m_localeBefore);
        SupplierServerTest::TearDown();
    }

    // --- the database

    struct Supplier {
        int sifra;
        QString naziv;
        int port;
        int vseNastavljeno = 1;
        QVariant zalogaNastavitev = 0;
        QVariant skrijRabate = 0;
        QString colour{};
    };
    void addSupplier(const Supplier& s) {
        testdb::SupplierRow row = testdb::SupplierRow::ordering(s.sifra, s.port);
        row.naziv = s.naziv;
        row.prodajalna = 1;
        row.komercialist = QStringLiteral("K1");
        row.vseNastavljeno = s.vseNastavljeno;
        row.zalogaNastavitev = s.zalogaNastavitev;
        row.skrijRabate = s.skrijRabate;
        row.prostoC1Color = s.colour;
        row.insert(store.dm.ADConnection);
    }
    // The demo supplier at the test server, set up; the unreachable one at a closed port.
    void addDemoSuppliers() {
        addSupplier({1, QStringLiteral("Demo"), port()});
        addSupplier({2, QStringLiteral("Nedosegljiv"), deadPort});
    }
    void addArticle(int supplier, const QString& sifra, double zaloga, int rabatArtKup = 0) {
        data::Query q(store.dm.ADConnection, QStringLiteral(
            "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, ENOTA, STOPNJA_DDV, PRODAJNA_CENA, ZALOGA, RABAT, "
            "RABAT_ART_KUP) VALUES (:D, :S, :S, 'KOS', 0, 10, :Z, 5, :R)"));
        q.setParam("D", supplier);
        q.setParam("S", sifra);
        q.setParam("Z", zaloga);
        q.setParam("R", rabatArtKup);
        q.execSQL();
    }
    void addOrder(int id, int supplier, int status, const QVariant& stevilka = {}) {
        data::Query q(store.dm.ADConnection, QStringLiteral(
            "INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, STEVILKA, LETO, DATUM) "
            "VALUES (:I, :D, :S, :N, :L, CURRENT_DATE)"));
        q.setParam("I", id);
        q.setParam("D", supplier);
        q.setParam("S", status);
        q.setParam("N", stevilka);
        q.setParam("L", stevilka.isNull() ? QVariant() : QVariant(year));
        q.execSQL();
    }
    void addLine(int autoId, int order, const QString& sifra, double kolicina) {
        data::Query q(store.dm.ADConnection, QStringLiteral(
            "INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (:A, :O, :S, :K)"));
        q.setParam("A", autoId);
        q.setParam("O", order);
        q.setParam("S", sifra);
        q.setParam("K", kolicina);
        q.execSQL();
    }
    void exec(const QString& sql) { testsql::exec(store.dm.ADConnection, sql); }
    QVariant scalar(const QString& sql) { return testsql::scalar(store.dm.ADConnection, sql); }
    QVariant stored(int order, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = %2")
                          .arg(QLatin1String(field))
                          .arg(order));
    }
    void chooseCurrentSupplier(int code) {
        narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(code));
    }
    int fileSupplier() {
        return narocilo::currentSupplierCode(narocilo::loadCurrentSupplier(narocilo::kCurrentSupplierFile));
    }

    // --- the window

    // Lets the queued work of the last event run: the window's handlers run once the event that
    // triggered them is over, each to its end (modal boxes included).
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Makes the window as the program does, at the world's size, with the fixture's line and note
    // dialogs or the given ones; the test shows it.
    void makeWindow() { makeWindow(OrderDialogs{nullptr, noteDialog.get(), lineDialog.get()}); }
    void makeWindow(const OrderDialogs& dialogs) {
        window.reset();
        window = std::make_unique<TfrmNarocilo>(store.dm, dialogs);
        window->resize(m_world.windowSize);
    }
    void openWindow() { openWindow(OrderDialogs{nullptr, noteDialog.get(), lineDialog.get()}); }
    void openWindow(const OrderDialogs& dialogs) {
        makeWindow(dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Closes the window as the user does and frees it.
    void closeWindow() {
        EXPECT_TRUE(window->close());
        window.reset();
    }
    template <class T> T* child(const char* name) const {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* picker() const { return child<QComboBox>("DBLookupComboBox1"); }
    // Opens the picker's list with a click and chooses the supplier's entry.
    void pickSupplier(const QString& naziv) {
        chooseEntry(picker(), naziv);
        settle();
    }
    QToolButton* button(const char* action) const {
        return child<QToolButton>((std::string("btn_") + action).c_str());
    }
    void press(const char* action) {
        QToolButton* b = button(action);
        ASSERT_TRUE(b->isEnabled()) << action;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    ui::DataGrid* orderGrid() const { return child<ui::DataGrid>("cxGrid2DBTableView1"); }
    data::DataSet& orders() const { return *orderGrid()->dataModel()->source()->dataSet(); }
    data::DataSet& lines() const { return *child<data::DataSet>("qryNarocilo_postavke"); }
    QList<int> orderKeys() const {
        QList<int> keys;
        const int field = orders().fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"));
        for (int row = 0; row < orders().recordCount(); ++row)
            keys << orders().value(row, field).toInt();
        return keys;
    }
    int currentKey() const { return orders().fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).value().toInt(); }
    QVariant current(const char* field) const { return orders().fieldByName(QLatin1String(field)).value(); }
    void clickOrder(int row) {
        ui::DataGrid* grid = orderGrid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        settle();
    }
    // A right click in the order list, with the context-menu request the window system makes of it.
    void rightClickOrders(const QPoint& at) {
        QWidget* viewport = orderGrid()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
    }
    // Right-clicks the current order and chooses an item of the popup menu.
    void popupItem(const QString& caption) {
        ui::DataGrid* grid = orderGrid();
        const QRect at = grid->visualRect(grid->model()->index(qMax(orders().recNo(), 0), 1));
        rightClickOrders(at.center());
        auto* menu = window->findChild<QMenu*>(QStringLiteral("PopupMenuStatusNarocila"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); })) << "the popup menu did not open";
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                settle();
                return;
            }
        ADD_FAILURE() << "no popup item " << caption.toStdString();
        menu->close();
    }
    void chooseFilter(int item) {
        auto* radio = child<QRadioButton>(QStringLiteral("rgStatus%1").arg(item).toLatin1().constData());
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        settle();
    }
    QString basketHeader() const { return child<QLabel>("PanelKosarica")->text(); }
    bool bannerShown() const { return !child<QLabel>("lblStatus")->isHidden(); }
    bool enabled(const char* action) const { return button(action)->isEnabled(); }
    QHeaderView* lineHeader() const { return child<ui::DataGrid>("cxViewPostavke")->horizontalHeader(); }
    QHeaderView* treeHeader() const { return child<ui::DataTreeView>("cxDBTreeList1")->header(); }

    // --- files in the current folder

    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    World m_world;
    QLocale m_localeBefore;
};

// The same world for a suite whose supplier never reaches a server: it starts none.
class OfflineOrderWindowTest : public OrderWindowTest {
protected:
    using OrderWindowTest::OrderWindowTest;
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};
