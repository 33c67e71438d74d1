#pragma once
// The order window's article panel on a real local database whose code lists come from the supplier
// test server: supplier 1 ("Demo") points at the server with the first demo account, supplier 2
// ("Nedosegljiv") at a port where nothing listens. The window runs on Qt's offscreen platform in
// the Slovenian locale, with the picture viewer of the program; every modal box it opens is closed
// and its text kept.

#include "ModalAnswerer.h"
#include "OrderWindowTest.h"
#include "StoreFixture.h"

#include "desktop/uShowPicture.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

class ArticlePanelTest : public OrderWindowTest {
protected:
    ArticlePanelTest()
        : OrderWindowTest({.slovenian = true, .orderKeysFrom = 0, .lineKeysFrom = 0, .windowSize = {1184, 700},
                           .answerModals = false}) {}
    TfrmShowPicture viewer;
    std::unique_ptr<ModalAnswerer> answerer;
    RecordedProgress progress;

    void SetUp() override {
        OrderWindowTest::SetUp();
        addSupplier(1, port(), QStringLiteral("Demo"));
        addSupplier(2, deadPort, QStringLiteral("Nedosegljiv"));
        answerer = std::make_unique<ModalAnswerer>();
    }
    void TearDown() override {
        window.reset();
        answerer.reset();
        OrderWindowTest::TearDown();
    }

    void addSupplier(int sifra, int toPort, const QString& naziv) {
        testdb::SupplierRow row = testdb::SupplierRow::ordering(sifra, toPort);
        row.naziv = naziv;
        row.vseNastavljeno = 1;
        row.insert(store.dm.ADConnection);
    }
    // The supplier's code lists from the test server, before the window opens.
    void fillFromServer() { ASSERT_EQ(store.dm.PrenosSifrantov(1, progress, QString()), QStringLiteral("OK")); }

    // Opens the window with the given current supplier (none for 0) and waits for its first,
    // delayed search.
    void openWindow(int supplier) {
        if (supplier > 0)
            chooseCurrentSupplier(supplier);
        makeWindow(OrderDialogs{&viewer, nullptr, nullptr});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !child<QTimer>("TimerSearchArt")->isActive(); }, 10000));
        settle();
    }

    ui::DataTreeView* tree() const { return child<ui::DataTreeView>("cxDBTreeList1"); }
    ui::DataTreeModel* model() const { return tree()->treeModel(); }
    data::DataSet* query() const { return model()->dataSet(); }
    QLineEdit* searchBox() const { return child<QLineEdit>("edtSearch"); }

    // Types the text into the search box, replacing what it held, and presses Enter.
    void search(const QString& text) {
        type(text);
        QTest::keyClick(searchBox(), Qt::Key_Return);
        settle();
    }
    void type(const QString& text) {
        QLineEdit* box = searchBox();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        // QTest types ASCII only; a letter beyond it comes as the key event a keyboard layout sends.
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(box, char(c.unicode()));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
            QCoreApplication::sendEvent(box, &release);
        }
    }
    // The number cxRecCount shows; -1 while it shows none.
    int shownCount() const {
        const QString text = child<QLabel>("cxRecCount")->text();
        const QString prefix = QStringLiteral("Število najdenih artiklov: ");
        return text.startsWith(prefix) ? text.mid(prefix.size()).toInt() : -1;
    }
    // The codes of the visible top-level nodes, in order.
    QStringList visibleGroups() const {
        QStringList codes;
        for (int i = 0; i < model()->rowCount(); ++i) {
            const QModelIndex node = model()->index(i, 0);
            if (tree()->isNodeVisible(node))
                codes << model()->text(model()->datasetRow(node), QStringLiteral("SIFRA"));
        }
        return codes;
    }
    // The tree query's row of an article or group code; -1 when it holds none.
    int rowOf(const QString& sifra) const {
        const int field = query()->fieldIndex(QStringLiteral("SIFRA"));
        for (int r = 0; r < query()->recordCount(); ++r)
            if (query()->value(r, field).toString() == sifra)
                return r;
        return -1;
    }
    QString cell(const QString& sifra, const QString& field) const { return model()->text(rowOf(sifra), field); }
    QColor colourOf(const QString& sifra) const {
        return model()->data(model()->indexOfRow(rowOf(sifra)), Qt::BackgroundRole).value<QColor>();
    }
    // Clicks the node of the code with the mouse, its group opened first when it is closed.
    void clickNode(const QString& sifra, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SCOPED_TRACE(qPrintable(sifra));
        clickTreeNode(tree(), model()->indexOfRow(rowOf(sifra)), modifiers);
    }
    // Right-clicks the node and returns the popup menu it opened.
    QMenu* popupOn(const QString& sifra) {
        clickNode(sifra);
        const QPoint at = tree()->visualRect(model()->indexOfRow(rowOf(sifra))).center();
        QTest::mousePress(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree()->viewport(), &menuEvent);
        QTest::mouseRelease(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
        auto* menu = child<QMenu>("PopupMenuArtTree");
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        return menu;
    }
    static QAction* item(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Chooses a popup item with the keyboard, as a user does, and lets its work run.
    void choose(QMenu* menu, const QString& text) {
        QAction* a = item(menu, text);
        ASSERT_NE(a, nullptr) << qPrintable(text);
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
        settle();
    }
};
