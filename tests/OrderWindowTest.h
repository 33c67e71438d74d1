#pragma once
// The order window on a fresh local store in a temporary current folder, with the supplier test
// server on loopback: helpers to put suppliers, articles, orders and lines into the database, to
// pick a supplier and press buttons with real mouse events, and to answer every modal window.

#include "LocalStore.h"
#include "StoreSql.h"
#include "SupplierRow.h"
#include "SupplierServerFixture.h"
#include "WindowClicks.h"
#include "qt_test_support.h"

#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/uOpozorilo.h"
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

// Answers every modal window that comes up: message boxes with the next scripted answer (closing
// them when none is left), warning forms by closing them. Keeps what each one said.
class Boxes {
public:
    struct Shown {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool warningForm = false;
    };

    Boxes() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(5);
    }
    // The answers to the next boxes that offer buttons to choose from, in order.
    void script(QList<QMessageBox::StandardButton> answers) { answers_ = std::move(answers); }
    QStringList texts() const {
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    // Runs when a modal window has come up, before it is answered: a test looks at what stands
    // behind it.
    std::function<void()> onShown;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (onShown)
            onShown();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.append({box->text(), box->icon(), false});
            if (!answers_.isEmpty() && box->standardButtons().testFlag(answers_.first())) {
                box->button(answers_.takeFirst())->click();
                return;
            }
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
                return;
            }
        } else if (auto* form = qobject_cast<TfrmOpozorilo*>(modal)) {
            shown.append({form->RichEdit1->toPlainText(), QMessageBox::NoIcon, true});
        }
        modal->close();
    }

    QList<QMessageBox::StandardButton> answers_;
    QTimer timer_;
};

class OrderWindowTest : public SupplierServerTest {
protected:
    TempCurrentDir dir;
    LocalStore store;
    TdmSync link{&store.dm};
    quint16 deadPort = remotetest::closedPort();
    Boxes boxes;
    std::unique_ptr<TfrmNarocilo> window;
    int year = QDate::currentDate().year();

    void SetUp() override {
        SupplierServerTest::SetUp();
        dmSync = &link;
        // New orders and lines take keys above those the tests give their rows.
        exec(QStringLiteral("SET GENERATOR ZJ_NAR_KUPCI_GEN TO 100"));
        exec(QStringLiteral("SET GENERATOR ZJ_NAR_KUPCI_KNJ_GEN TO 100000"));
        testserver::Control c;
        c.orderYear = year;
        steer(c);
    }
    void TearDown() override {
        window.reset();
        dmSync = nullptr;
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
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void openWindow(const OrderDialogs& dialogs = {}) {
        window = std::make_unique<TfrmNarocilo>(store.dm, dialogs);
        window->resize(1184, 613);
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
};
