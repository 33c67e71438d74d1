// The order window's line actions: adding articles from the tree, stepping quantities, the line
// and note dialogs, deleting and moving between lines, and the order's price refresh. Real window
// on the offscreen platform, real local database, the supplier test server on loopback; every
// action is started by a mouse click or a key press.
#include "BasketTestSupport.h"
#include "OrderWindowTest.h"

#include "platform/richtext/Rtf.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

namespace {

using testsupport::CaseName;
using testsupport::PrintTo;

// The window's message texts that tests compare against ModalScript::seen; the CR LF inside
// kNotEditable must match the box's text exactly, or the comparison fails.
const QString kNotEditable = QStringLiteral("Naročilo je že zaključeno!\r\nPopravljanje ni dovoljeno!");
const QString kDeleteQuestion = QStringLiteral("Ali naj zbrišem postavko?");
const QString kLineDialog = QStringLiteral("Vnesite količino in opombo");
const QString kNoteDialog = QStringLiteral("Urejanje opisa");

// Articles of the local copy, all known to the test server; those whose number is a multiple of
// ten have a price of their own for the demo account.
const QString A = testserver::demoArticle(10).sifra;
const QString B = testserver::demoArticle(20).sifra;
const QString C = testserver::demoArticle(30).sifra;
const QString D = testserver::demoArticle(1).sifra;
// Articles whose price the server refuses to give while refuseBroken() holds.
const QString Broken1 = testserver::demoArticle(2).sifra;
const QString Broken2 = testserver::demoArticle(3).sifra;

// One modal window at a time, as each comes up: the next step of the script handles it; a modal
// window beyond the script is closed. What each window showed (a box's text, a dialog's title)
// is kept in order.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;
    // Polls every 5 ms for the active modal widget instead of waiting for a show event, so a
    // dialog opened from inside a nested event loop is still caught; a script with no steps simply
    // closes each modal that comes up.
    explicit ModalScript(std::vector<Step> steps = {}) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // m_handling holds the modal whose step is running, so a timer tick that arrives while
            // that step processes events does not record or handle the same window a second time.
            if (!modal || modal == m_handling)
                return;
            m_handling = modal;
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A message box is recorded by its text, any other modal by its window title; that is
            // why kLineDialog and kNoteDialog are dialog titles while the others are box texts.
            seen << (box ? box->text() : modal->windowTitle());
            if (m_next < m_steps.size())
                m_steps[m_next++](modal);
            else
                modal->close();
            // Cleared after the step returns, so a later modal, even one at the same address, is
            // handled again.
            m_handling = nullptr;
        });
        m_timer.start(5);
    }
    // The recorded texts, one per modal in the order the modals appeared; tests compare it whole,
    // so an unexpected extra window makes the comparison fail.
    QStringList seen;

private:
    // Consumed front to back through m_next; once they run out, any further modal is closed
    // unanswered.
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QWidget* m_handling = nullptr;
    // Declared last so it is destroyed first, which stops the polling before the steps and seen
    // that its lambda uses are gone.
    QTimer m_timer;
};

// Steps for ModalScript.
ModalScript::Step answer(QMessageBox::StandardButton button) {
    // The step fails the test if the modal is not a QMessageBox, then clicks the given standard
    // button as a user would.
    return [button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(button)->click();
    };
}

// How a line dialog step ends the dialog: Enter in the quantity field, a click on OK, Escape, or
// close(), which stands in for the frame's close button.
enum class Close { Enter, OkButton, Escape, Frame };

// Types into the line dialog (a quantity replaces the selected one, a note is added at its end)
// and closes it as told.
ModalScript::Step inLineDialog(const QString& quantity, const QString& noteAdded, Close how) {
    // Captured by value, so the step outlives the call that built it and can run later from the
    // ModalScript timer.
    return [=](QWidget* w) {
        auto* d = qobject_cast<TfrmUrejanjePostavke*>(w);
        ASSERT_NE(d, nullptr);
        // The note is typed first, at the end of the existing text; focus then returns to the
        // quantity field and its text is selected, so the quantity typed next replaces the old
        // value instead of being appended to it.
        if (!noteAdded.isEmpty()) {
            d->memoOpis->setFocus();
            d->memoOpis->moveCursor(QTextCursor::End);
            typeText(d->memoOpis, noteAdded);
            d->edKolicinaDB->setFocus();
            d->edKolicinaDB->selectAll();
        }
        // With an empty quantity nothing is typed, so the dialog closes on whatever value it
        // showed, which is how a test checks that the shown value is kept.
        if (!quantity.isEmpty())
            QTest::keyClicks(d->edKolicinaDB, quantity);
        switch (how) {
        case Close::Enter: QTest::keyClick(d->edKolicinaDB, Qt::Key_Return); break;
        case Close::OkButton: QTest::mouseClick(d->btnOK, Qt::LeftButton); break;
        case Close::Escape: QTest::keyClick(d->edKolicinaDB, Qt::Key_Escape); break;
        case Close::Frame: d->close(); break;
        }
    };
}

// Fixture for each test below: one supplier with two groups and six articles in the local
// database, an order window opened on demand, and helpers that click actions, tree nodes and grid
// rows the way a user would.
class BasketActions : public OrderWindowTest {
protected:
    // Slovenian formatting makes decimals use a comma, as the typed "0,6" and the "0,3 s" message
    // show; added lines take keys from lineKeysFrom, and AddOneNew expects the first added line at
    // 1001; with answerModals off, each test answers modal windows through its own ModalScript.
    BasketActions()
        : OrderWindowTest({.slovenian = true, .orderKeysFrom = 0, .lineKeysFrom = 1000, .windowSize = {1184, 700},
                           .answerModals = false}) {}
    ui::DataTreeView* tree = nullptr;
    ui::DataGrid* grid = nullptr;

    // Rows are inserted before chooseCurrentSupplier(1), so the supplier's groups and articles are
    // all in place when it becomes current.
    void SetUp() override {
        OrderWindowTest::SetUp();
        // The supplier points at the test server's port; ServerGone later rewrites this PORT to a
        // closed one to cut the supplier off.
        testdb::SupplierRow supplier = testdb::SupplierRow::ordering(1, port());
        supplier.naziv = QStringLiteral("Demo");
        supplier.vseNastavljeno = 1;
        supplier.insert(store.dm.ADConnection);
        exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G1', 'Vijaki')");
        exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G2', 'Orodje')");
        article(A, "G1");
        article(B, "G1");
        article(C, "G2");
        article(D, "G2");
        article(Broken1, "G2");
        article(Broken2, "G2");
        chooseCurrentSupplier(1);
    }

    // Tells the running test server to refuse a price for Broken1 and Broken2; the call applies
    // only from that moment on, which is why tests make it after openWindow.
    static void refuseBroken() {
        testserver::Control c;
        c.refusedArticles = QStringList{Broken1, Broken2};
        steer(c);
    }
    // Shows only the orders sent and later, as the status filter's third choice does.
    void showSentOrders() {
        // Without this, a sent order (status 10 in these tests) is not listed, so neither its
        // lines nor its note can be reached.
        QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("rgStatus2")), Qt::LeftButton);
        settle();
    }

    // An article whose real price has not been fetched yet (RABAT_ART_KUP 1).
    void article(const QString& code, const char* group) {
        // Every article starts with price 1, stock 5 and RABAT_ART_KUP 1; tests recognise a
        // fetched price by that flag turning 0.
        exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, ENOTA, GRUPA, STOPNJA_DDV, "
                            "PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP) VALUES (1, '%1', 'Artikel %1', 'kos', '%2', 0, "
                            "1, 5, 0, 1)")
                 .arg(code, QLatin1String(group)));
    }
    // Each order gets the note 'Dostava v petek', which NoteDialog expects to find in the note
    // dialog.
    void order(int key, int status) {
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, BESEDILO) "
                            "VALUES (%1, 1, %2, 'Dostava v petek')")
                 .arg(key)
                 .arg(status));
    }
    // Parameters are bound rather than formatted into the SQL, so notes with non-ASCII letters
    // such as "rdeče" are stored intact.
    void line(int id, int orderKey, const QString& code, double quantity, const char* note = "") {
        data::Query q(store.dm.ADConnection, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, "
                                                           "SIFRA, KOLICINA, ATEXT) VALUES (:I, :O, :S, :K, :A)"));
        q.setParam(QStringLiteral("I"), id);
        q.setParam(QStringLiteral("O"), orderKey);
        q.setParam(QStringLiteral("S"), code);
        q.setParam(QStringLiteral("K"), quantity);
        q.setParam(QStringLiteral("A"), QString::fromUtf8(note));
        q.execSQL();
    }
    // The stored lines of an order in key order: code and quantity.
    QList<std::pair<QString, double>> storedLines(int orderKey) {
        // Ordered by AUTO_ID, so lines added by the window (keys from 1001) come after the ones
        // inserted by a test, and expected lists can be written in that order.
        data::Query q(store.dm.ADConnection,
                      QStringLiteral("SELECT SIFRA, KOLICINA FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = %1 "
                                     "ORDER BY AUTO_ID")
                          .arg(orderKey));
        q.open();
        QList<std::pair<QString, double>> rows;
        for (int r = 0; r < q.recordCount(); ++r)
            rows.append({q.value(r, 0).toString(), q.value(r, 1).toDouble()});
        return rows;
    }
    QVariant storedLine(int lineId, const char* field) {
        return scalar(QStringLiteral("SELECT %1 FROM ZJ_NAR_KUPCI_KNJ WHERE AUTO_ID = %2").arg(QLatin1String(field)).arg(lineId));
    }

    // Opens the window as the program does, lets its opening work end and waits for the tree.
    void openWindow() {
        // Lives until openWindow returns and has no steps, so any modal that comes up while the
        // window opens is recorded and closed.
        ModalScript opening; // the open lines the server may report
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        tree = window->findChild<ui::DataTreeView*>(QStringLiteral("cxDBTreeList1"));
        grid = window->findChild<ui::DataGrid*>(QStringLiteral("cxViewPostavke"));
        ASSERT_TRUE(tree && grid);
        // Waits up to 10 s for the tree's data set to hold records, since the tree fills after the
        // window is shown; the test stops here if it never fills.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->treeModel()->dataSet()->recordCount() > 0; }, 10000));
        settle();
    }
    // Looks an action up by object name; returns null for an unknown name, which callers check
    // with ASSERT_NE.
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    QAbstractButton* buttonOf(const char* actionName) { return actionButton(window.get(), QLatin1String(actionName)); }
    // Clicks the action's on-screen button rather than triggering the action, so a button that is
    // hidden or missing fails the test; settle() lets the work the click starts finish first.
    void click(const char* actionName) {
        QAbstractButton* b = buttonOf(actionName);
        ASSERT_NE(b, nullptr) << actionName;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // The tree node of an article (or, with group set, of a group).
    QModelIndex node(const QString& code, bool group = false) {
        // Walks the tree's data set rows; group rows are told apart by PARENT being "-1", so a
        // group and an article sharing a code never match each other.
        const data::DataSet* ds = tree->treeModel()->dataSet();
        for (int r = 0; r < ds->recordCount(); ++r)
            if (tree->treeModel()->text(r, QStringLiteral("SIFRA")) == code &&
                (tree->treeModel()->text(r, QStringLiteral("PARENT")) == QLatin1String("-1")) == group)
                return tree->treeModel()->indexOfRow(r);
        // An invalid index when no row matches; clickNode asserts on it, and treeValue turns it
        // into an empty string.
        return {};
    }
    void clickNode(const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(index.isValid());
        // The row is scrolled into view first, because visualRect of an off-screen row would make
        // the click land outside it.
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(index).center());
    }
    void selectLine(int row) {
        // Column 1 is clicked rather than column 0; the click makes that row the grid's current
        // line, which the line actions work on.
        const QModelIndex cell = grid->dataModel()->index(row, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    }
    QString statusMessage() { return window->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage(); }
    // A value of the tree's row of an article.
    QString treeValue(const QString& code, const char* field) {
        const QModelIndex n = node(code);
        // Maps the tree index back to its data set row so the field is read from the data the tree
        // shows, not from the database.
        return n.isValid() ? tree->treeModel()->text(tree->treeModel()->datasetRow(n), QLatin1String(field)) : QString();
    }
};

// --- the actions

TEST_F(BasketActions, EveryActionHasItsPictureCaptionAndShortcut) {
    // An order in preparation (status 0) is created so that the window has an active order when it
    // opens.
    order(7, 0);
    openWindow();
    struct Expected {
        const char* name;
        bool picture;
        const char* caption;
    };
    // acSpremeniKolicino and acUrediNarocilo are expected to have no icon and are left out of the
    // button check below, so only the eight other actions need a button of their own.
    for (const Expected& e : {Expected{"acDodajVNarocilo", true, ""}, Expected{"acZbrisiPostavko", true, ""},
                              Expected{"acPostavkaMinus", true, ""}, Expected{"acPostavkaPlus", true, ""},
                              Expected{"acPostavkaPrior", true, ""}, Expected{"acPostavkaNext", true, ""},
                              Expected{"acBrisiPostavko", true, "Briši postavko (Ctrl + F7)"},
                              Expected{"acOsveziCeneNaNarocilu", true, "Osveži cene na naročilu"},
                              Expected{"acSpremeniKolicino", false, ""}, Expected{"acUrediNarocilo", false, "Uredi naročilo"}}) {
        QAction* a = action(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(!a->icon().isNull(), e.picture) << e.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
    }
    // Ctrl+F7 is checked on the action itself; DeleteLine presses it in the grid to delete a line.
    EXPECT_EQ(action("acBrisiPostavko")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F7));
    for (const char* shown : {"acDodajVNarocilo", "acZbrisiPostavko", "acPostavkaMinus", "acPostavkaPlus",
                              "acPostavkaPrior", "acPostavkaNext", "acBrisiPostavko", "acOsveziCeneNaNarocilu"})
        EXPECT_NE(buttonOf(shown), nullptr) << shown << " has a button";
}

// --- adding articles

struct ExistingCase {
    const char* name;
    double before;
    double after;
};

class AddExisting : public BasketActions, public testing::WithParamInterface<ExistingCase> {};

// The existing quantity is rounded half to even before one is added: 2.5 rounds to 2, giving 3;
// 3.5 rounds to 4, giving 5; Escape in the dialog keeps the raised value already stored.
TEST_P(AddExisting, RaisesTheRoundedQuantityByOneAndOpensTheLineDialog) {
    order(7, 0);
    line(1, 7, A, GetParam().before);
    openWindow();
    // The script is created after openWindow, so only the dialog opened by the add action is
    // recorded.
    ModalScript modals({inLineDialog({}, {}, Close::Escape)});
    clickNode(node(A));
    click("acDodajVNarocilo");
    EXPECT_EQ(modals.seen, QStringList{kLineDialog});
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, GetParam().after}}));
}

INSTANTIATE_TEST_SUITE_P(Basket, AddExisting,
                         testing::Values(ExistingCase{"Two", 2, 3}, ExistingCase{"TwoAndAHalfRoundsToTwo", 2.5, 3},
                                         ExistingCase{"ThreeAndAHalfRoundsToFour", 3.5, 5}),
                         CaseName());

// The three ways of adding the tree's current article: the action's button, a double click on its
// node, or Enter in the tree.
enum class Trigger { Button, DoubleClick, Enter };
struct TriggerCase {
    const char* name;
    Trigger trigger;
};

class AddOneNew : public BasketActions, public testing::WithParamInterface<TriggerCase> {};

TEST_P(AddOneNew, StoresQuantityOneAtOnceAndCancellingTheDialogKeepsIt) {
    order(7, 0);
    openWindow();
    QString shownQuantity;
    // The step runs while the dialog is open; it records the quantity shown and checks the
    // database before typing, proving the line is stored before the dialog can be cancelled.
    ModalScript modals({[&](QWidget* w) {
        auto* d = qobject_cast<TfrmUrejanjePostavke*>(w);
        shownQuantity = d->edKolicinaDB->text();
        // The line is stored before the dialog shows.
        EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{B, 1}}));
        // Types 9 and a note, then closes the dialog from the frame; the checks after the trigger
        // expect neither change to reach the stored line.
        inLineDialog(QStringLiteral("9"), QStringLiteral("ne"), Close::Frame)(w);
    }});
    clickNode(node(B));
    switch (GetParam().trigger) {
    case Trigger::Button: click("acDodajVNarocilo"); break;
    case Trigger::DoubleClick:
        // The double click targets B's node directly; B was made current by the single click
        // above.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(node(B)).center());
        settle();
        break;
    case Trigger::Enter:
        QTest::keyClick(tree, Qt::Key_Return);
        settle();
        break;
    }
    EXPECT_EQ(modals.seen, QStringList{kLineDialog});
    EXPECT_EQ(shownQuantity, QStringLiteral("1"));
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{B, 1}}));
    // The window gave the new line key 1001, the first after lineKeysFrom; it must belong to order
    // 7 and have no note.
    EXPECT_EQ(storedLine(1001, "ATEXT").toString(), QString()) << "the note typed in the cancelled dialog is not kept";
    EXPECT_EQ(storedLine(1001, "ID_ZJ_NAR_KUPCI").toInt(), 7);
}

INSTANTIATE_TEST_SUITE_P(Basket, AddOneNew,
                         testing::Values(TriggerCase{"Button", Trigger::Button},
                                         TriggerCase{"DoubleClickInTheTree", Trigger::DoubleClick},
                                         TriggerCase{"EnterInTheTree", Trigger::Enter}),
                         CaseName());

struct SeveralCase {
    const char* name;
    bool groupClickedLast; // the focus ends on the group row
};

class AddSeveral : public BasketActions, public testing::WithParamInterface<SeveralCase> {};

// Ctrl clicks build the selection C, G1, A, D (or C, A, D, G1); the group is skipped, A's existing
// line goes from 2 to 3, and C and D are added as new lines of quantity one in the order they were
// picked, with no dialog for several articles.
TEST_P(AddSeveral, InSelectionOrderWithoutDialogAndWithoutGroups) {
    order(7, 0);
    line(1, 7, A, 2);
    openWindow();
    ModalScript modals;
    if (GetParam().groupClickedLast) {
        clickNode(node(C));
        clickNode(node(A), Qt::ControlModifier);
        clickNode(node(D), Qt::ControlModifier);
        clickNode(node(QStringLiteral("G1"), true), Qt::ControlModifier);
    } else {
        clickNode(node(C));
        clickNode(node(QStringLiteral("G1"), true), Qt::ControlModifier);
        clickNode(node(A), Qt::ControlModifier);
        clickNode(node(D), Qt::ControlModifier);
    }
    click("acDodajVNarocilo");
    EXPECT_EQ(modals.seen, QStringList());
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, 3}, {C, 1}, {D, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Basket, AddSeveral,
                         testing::Values(SeveralCase{"FocusOnAnArticle", false}, SeveralCase{"FocusOnTheGroup", true}),
                         CaseName());

// Status 1 marks an order being sent: adding is refused with kNotEditable, yet with automatic
// prices turned on both picked articles still have their real prices fetched first.
TEST_F(BasketActions, AddingToAnOrderBeingSentFetchesThePricesAndAddsNothing) {
    order(7, 1);
    openWindow();
    // Turning the check box on makes adding fetch the real price before storing the line.
    window->findChild<QCheckBox*>(QStringLiteral("cbAutoUpdatePrice"))->setChecked(true);
    ModalScript modals;
    clickNode(node(A));
    clickNode(node(B), Qt::ControlModifier);
    click("acDodajVNarocilo");
    EXPECT_EQ(modals.seen, QStringList{kNotEditable});
    EXPECT_TRUE(storedLines(7).isEmpty());
    for (const QString& code : {A, B})
        EXPECT_EQ(scalar(QStringLiteral("SELECT RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = '%1'").arg(code)).toInt(), 0)
            << qPrintable(code) << ": the real price was fetched";
}

TEST_F(BasketActions, AddingOneWithAutomaticPricesShowsTheFetchedPriceInTheTree) {
    order(7, 0);
    openWindow();
    window->findChild<QCheckBox*>(QStringLiteral("cbAutoUpdatePrice"))->setChecked(true);
    ModalScript modals({inLineDialog({}, {}, Close::Enter)});
    clickNode(node(A));
    click("acDodajVNarocilo");
    EXPECT_EQ(modals.seen, QStringList{kLineDialog});
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, 1}}));
    // The tree's RABAT_ART_KUP of 0 shows the window re-read the article after fetching its price.
    EXPECT_EQ(treeValue(A, "RABAT_ART_KUP"), QStringLiteral("0"));
}

TEST_F(BasketActions, AFailedAutomaticPriceIsShownAndTheArticleIsAddedAllTheSame) {
    order(7, 0);
    openWindow();
    window->findChild<QCheckBox*>(QStringLiteral("cbAutoUpdatePrice"))->setChecked(true);
    // Broken1 is refused from here on, so adding A and Broken1 fetches one price and fails the
    // other.
    refuseBroken();
    ModalScript modals;
    clickNode(node(A));
    clickNode(node(Broken1), Qt::ControlModifier);
    click("acDodajVNarocilo");
    EXPECT_EQ(modals.seen, QStringList());
    // The failure only reaches the status bar, not a message box, so seen stays empty and both
    // lines are still stored.
    EXPECT_EQ(statusMessage(), QStringLiteral("Napaka v poizvedbi: artikel %1 ni na voljo.").arg(Broken1));
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, 1}, {Broken1, 1}}));
}

// --- permission

struct RefusalCase {
    const char* name;
    int status; // -1: no order at all
    const char* action;
    const char* message;
};

class Refused : public BasketActions, public testing::WithParamInterface<RefusalCase> {};

// Each case must give exactly one message box with the expected text and leave order 7 with its
// single line of A at 2.
TEST_P(Refused, TellsWhyAndChangesNothing) {
    if (GetParam().status >= 0) {
        order(7, GetParam().status);
        line(1, 7, A, 2);
    }
    openWindow();
    // Status 10 is a sent order, which is listed only once the status filter shows sent orders.
    if (GetParam().status >= 10)
        showSentOrders();
    if (GetParam().status >= 0)
        selectLine(0);
    clickNode(node(B));
    ModalScript modals;
    // Actions an order's status turns off are triggered as their shortcut or another button would.
    QAction* a = action(GetParam().action);
    // An order's status can switch these actions off, so the action is enabled by hand and
    // triggered directly; the refusal inside its handler is what is being tested.
    a->setEnabled(true);
    a->trigger();
    settle();
    EXPECT_EQ(modals.seen, QStringList{QString::fromUtf8(GetParam().message)});
    if (GetParam().status >= 0) {
        EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, 2}}));
    }
}

// Without an order the message is "Narocilo ni aktivno!"; with a sent or being-sent order every
// case gets the same kNotEditable text, including acZbrisiPostavko, the tree side's minus.
INSTANTIATE_TEST_SUITE_P(
    Basket, Refused,
    testing::Values(RefusalCase{"AddWithoutOrder", -1, "acDodajVNarocilo", "Narocilo ni aktivno!"},
                    RefusalCase{"PlusWithoutOrder", -1, "acPostavkaPlus", "Narocilo ni aktivno!"},
                    RefusalCase{"MinusWithoutOrder", -1, "acPostavkaMinus", "Narocilo ni aktivno!"},
                    RefusalCase{"AddToSentOrder", 10, "acDodajVNarocilo", "Naročilo je že zaključeno!\r\nPopravljanje ni dovoljeno!"},
                    RefusalCase{"PlusOnOrderBeingSent", 1, "acPostavkaPlus", "Naročilo je že zaključeno!\r\nPopravljanje ni dovoljeno!"},
                    RefusalCase{"MinusOnOrderBeingSent", 1, "acZbrisiPostavko", "Naročilo je že zaključeno!\r\nPopravljanje ni dovoljeno!"}),
    CaseName());

// --- stepping

struct StepCase {
    const char* name;
    const char* action;
    double before;
    QMessageBox::StandardButton answer; // NoButton: no question expected
    std::optional<double> after;        // none: the line is gone
};

// Line C at 4 sits before the stepped line so the test can check the step changes only the
// selected row.
class Step : public BasketActions, public testing::WithParamInterface<StepCase> {};

// The stored quantity is rounded half to even before the step: 1.4 rounds to 1, so minus reaches 0
// and asks; 2.5 rounds to 2, giving 1; 1.6 rounds to 2, giving 3; minus on 3 gives 2 without a
// question.
TEST_P(Step, StepsTheRoundedQuantity) {
    order(7, 0);
    line(1, 7, C, 4);
    line(2, 7, A, GetParam().before);
    openWindow();
    // Row 1 is A's line, the second by key; row 0 is C's.
    selectLine(1);
    std::vector<ModalScript::Step> steps;
    // A question is only expected when the step would bring the quantity to 0; the answer decides
    // whether the line is deleted or kept at 1.
    if (GetParam().answer != QMessageBox::NoButton)
        steps.push_back(answer(GetParam().answer));
    ModalScript modals(steps);
    click(GetParam().action);
    EXPECT_EQ(modals.seen, GetParam().answer != QMessageBox::NoButton ? QStringList{kDeleteQuestion} : QStringList());
    QList<std::pair<QString, double>> expected{{C, 4}};
    if (GetParam().after)
        expected.append({A, *GetParam().after});
    EXPECT_EQ(storedLines(7), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Basket, Step,
    testing::Values(StepCase{"MinusOnOneAskedNoKeepsOne", "acPostavkaMinus", 1, QMessageBox::No, 1.0},
                    StepCase{"MinusOnOneAskedYesDeletes", "acPostavkaMinus", 1, QMessageBox::Yes, std::nullopt},
                    StepCase{"MinusOnOnePointFourAsks", "acPostavkaMinus", 1.4, QMessageBox::No, 1.0},
                    StepCase{"MinusFromTheTreeSide", "acZbrisiPostavko", 1.4, QMessageBox::Yes, std::nullopt},
                    StepCase{"MinusOnThreeAsksNothing", "acPostavkaMinus", 3, QMessageBox::NoButton, 2.0},
                    StepCase{"MinusOnTwoAndAHalf", "acPostavkaMinus", 2.5, QMessageBox::NoButton, 1.0},
                    StepCase{"PlusOnOnePointSix", "acPostavkaPlus", 1.6, QMessageBox::NoButton, 3.0},
                    StepCase{"PlusOnZero", "acPostavkaPlus", 0, QMessageBox::NoButton, 1.0}),
    CaseName());

// Reads the stored quantity from inside the question's step, showing that 0 is written before the
// question and 1 only after No is chosen.
TEST_F(BasketActions, MinusAnsweredNoStoresZeroFirstThenOne) {
    order(7, 0);
    line(1, 7, A, 1);
    openWindow();
    selectLine(0);
    double storedWhileAsked = -1;
    ModalScript modals({[&](QWidget* w) {
        storedWhileAsked = storedLine(1, "KOLICINA").toDouble();
        answer(QMessageBox::No)(w);
    }});
    click("acPostavkaMinus");
    EXPECT_EQ(storedWhileAsked, 0.0);
    EXPECT_EQ(storedLine(1, "KOLICINA").toDouble(), 1.0);
}

TEST_F(BasketActions, PriorAndNextMoveOneLineAndStopAtTheEnds) {
    order(7, 0);
    line(1, 7, A, 1);
    line(2, 7, B, 2);
    line(3, 7, C, 3);
    openWindow();
    selectLine(0);
    // recNo of the window's line data set, read after each click; it starts at 0, as the first
    // Prior shows.
    auto current = [&] { return window->findChild<data::DataSet*>(QStringLiteral("qryNarocilo_postavke"))->recNo(); };
    QList<int> rows;
    // Prior on the first line stays on 0 and Next on the last stays on 2, so the walk gives 0, 1,
    // 2, 2, 1.
    for (const char* a : {"acPostavkaPrior", "acPostavkaNext", "acPostavkaNext", "acPostavkaNext", "acPostavkaPrior"}) {
        click(a);
        rows << current();
    }
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 2, 1}));
}

struct DeleteCase {
    const char* name;
    bool byShortcut;
    QMessageBox::StandardButton answer;
};

class DeleteLine : public BasketActions, public testing::WithParamInterface<DeleteCase> {};

// Row 1 (B's line) is selected; Yes deletes just that line, No leaves both lines untouched.
TEST_P(DeleteLine, AsksFirst) {
    order(7, 0);
    line(1, 7, A, 1);
    line(2, 7, B, 2);
    openWindow();
    selectLine(1);
    ModalScript modals({answer(GetParam().answer)});
    if (GetParam().byShortcut) {
        // Ctrl+F7 is sent to the grid so the shortcut, not the button, starts the deletion.
        QTest::keyClick(grid, Qt::Key_F7, Qt::ControlModifier);
        settle();
    } else {
        click("acBrisiPostavko");
    }
    EXPECT_EQ(modals.seen, QStringList{QStringLiteral("Ali želite zbrisati postavko iz naročila?")});
    QList<std::pair<QString, double>> expected{{A, 1}};
    if (GetParam().answer == QMessageBox::No)
        expected.append({B, 2});
    EXPECT_EQ(storedLines(7), expected);
}

INSTANTIATE_TEST_SUITE_P(Basket, DeleteLine,
                         testing::Values(DeleteCase{"ButtonYes", false, QMessageBox::Yes},
                                         DeleteCase{"ButtonNo", false, QMessageBox::No},
                                         DeleteCase{"CtrlF7Yes", true, QMessageBox::Yes}),
                         CaseName());

// --- the line dialog from the grid

struct LineDialogCase {
    const char* name;
    const char* typed;
    Close close;
    QMessageBox::StandardButton answer; // NoButton: no question expected
    std::optional<double> quantity;     // stored afterwards; none: the line is gone
    const char* note;
};

class LineDialog : public BasketActions, public testing::WithParamInterface<LineDialogCase> {};

// The question is chosen by the rounded typed quantity while the stored value is the typed one:
// "0,4" and "0,5" both round to 0 and ask, "0,6" rounds to 1 and is stored as 0.6 with the note
// extended; after No, quantity and note stay as they were.
TEST_P(LineDialog, StoresOrAsksByTheRoundedQuantity) {
    order(7, 0);
    line(1, 7, A, 2, "rdeče");
    openWindow();
    // Every case types the quantity and appends " in modro" to the note; only a stored case keeps
    // that text.
    std::vector<ModalScript::Step> steps{inLineDialog(QString::fromUtf8(GetParam().typed), QStringLiteral(" in modro"),
                                                      GetParam().close)};
    QStringList expected{kLineDialog};
    if (GetParam().answer != QMessageBox::NoButton) {
        steps.push_back(answer(GetParam().answer));
        expected << kDeleteQuestion;
    }
    ModalScript modals(steps);
    // The cell's rectangle is read before the single click, so the double click below goes to the
    // same cell of row 0.
    const QRect cell = grid->visualRect(grid->dataModel()->index(0, 1));
    selectLine(0);
    // A double click on a grid line opens the line dialog for that line.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    settle();
    EXPECT_EQ(modals.seen, expected);
    if (GetParam().quantity) {
        EXPECT_EQ(storedLine(1, "KOLICINA").toDouble(), *GetParam().quantity);
        EXPECT_EQ(storedLine(1, "ATEXT").toString(), QString::fromUtf8(GetParam().note));
    } else {
        EXPECT_TRUE(storedLines(7).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Basket, LineDialog,
    testing::Values(LineDialogCase{"ZeroNo", "0", Close::Enter, QMessageBox::No, 2.0, "rdeče"},
                    LineDialogCase{"ZeroYes", "0", Close::OkButton, QMessageBox::Yes, std::nullopt, ""},
                    LineDialogCase{"MinusTwoNo", "-2", Close::OkButton, QMessageBox::No, 2.0, "rdeče"},
                    LineDialogCase{"ZeroPointFourNo", "0,4", Close::Enter, QMessageBox::No, 2.0, "rdeče"},
                    LineDialogCase{"ZeroPointFiveNo", "0,5", Close::Enter, QMessageBox::No, 2.0, "rdeče"},
                    LineDialogCase{"ZeroPointSixStored", "0,6", Close::Enter, QMessageBox::NoButton, 0.6,
                                   "rdeče in modro"},
                    LineDialogCase{"Escape", "7", Close::Escape, QMessageBox::NoButton, 2.0, "rdeče"},
                    LineDialogCase{"CloseButton", "7", Close::Frame, QMessageBox::NoButton, 2.0, "rdeče"}),
    CaseName());

// Enter in the grid opens the same dialog; its position must be derived from the basket panel and
// its width taken before showing.
TEST_F(BasketActions, EnterInTheGridOpensTheLineDialogOverTheBasket) {
    order(7, 0);
    line(1, 7, A, 2);
    openWindow();
    selectLine(0);
    QPoint at;
    // lineDialog is the fixture's dialog instance; its width is read before the dialog shows so
    // the expected centring uses the width the window knows when it places the dialog.
    const int width = lineDialog->frameGeometry().width(); // what the window knows of it before showing
    ModalScript modals({[&](QWidget* w) {
        at = w->pos();
        inLineDialog(QStringLiteral("5"), {}, Close::Enter)(w);
    }});
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    EXPECT_EQ(modals.seen, QStringList{kLineDialog});
    EXPECT_EQ(storedLine(1, "KOLICINA").toDouble(), 5.0);
    auto* basket = window->findChild<QWidget*>(QStringLiteral("PanelMiddle"));
    const QPoint xy = basket->mapToGlobal(basket->contentsRect().topLeft());
    // The dialog's top lies 20 pixels above the basket's content area, and it is centred across
    // the basket: with the content left at 100, a basket 800 wide and a dialog 400 wide, x is 100
    // + 400 - 200 = 300.
    EXPECT_EQ(at.y(), xy.y() - 20);
    EXPECT_EQ(at.x(), xy.x() + basket->width() / 2 - width / 2);
    // After the dialog closes, the grid's current cell must be row 0 in the KOLICINA column.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->dataModel()->columns()[grid->currentIndex().column()].field, QStringLiteral("KOLICINA"));
}

TEST_F(BasketActions, TheLineDialogOnASentOrderOnlyShows) {
    order(7, 10);
    line(1, 7, A, 2, "rdeče");
    openWindow();
    showSentOrders();
    bool readOnly = false;
    ModalScript modals({[&](QWidget* w) {
        // Both the quantity and the note field must be read-only while a sent order's line is
        // shown.
        readOnly = lineDialog->edKolicinaDB->isReadOnly() && lineDialog->memoOpis->isReadOnly();
        // A 0 is typed and Enter pressed anyway; the stored quantity must stay 2 and no deletion
        // question may follow.
        inLineDialog(QStringLiteral("0"), {}, Close::Enter)(w);
    }});
    selectLine(0);
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(modals.seen, QStringList{kLineDialog}) << "a line only shown is not offered for deletion";
    EXPECT_EQ(storedLine(1, "KOLICINA").toDouble(), 2.0);
}

// --- the note dialog from the order list

struct NoteCase {
    const char* name;
    int status;
    bool ok; // closed with OK, else with the frame's close button
    bool stored;
};

class NoteDialog : public BasketActions, public testing::WithParamInterface<NoteCase> {};

// Enter in the order list opens the note dialog; it is read-only for any status but 0, and only OK
// on an order in preparation stores the extended note.
TEST_P(NoteDialog, EnterInTheOrderListEditsTheNote) {
    order(7, GetParam().status);
    openWindow();
    if (GetParam().status >= 10)
        showSentOrders();
    auto* orders = window->findChild<ui::DataGrid*>(QStringLiteral("cxGrid2DBTableView1"));
    ASSERT_NE(orders, nullptr);
    // A click on row 0 of the order list makes order 7 current and gives the list focus for the
    // Enter below.
    QTest::mouseClick(orders->viewport(), Qt::LeftButton, Qt::NoModifier,
                      orders->visualRect(orders->dataModel()->index(0, 1)).center());
    QString shown;
    bool readOnly = false;
    QPoint at;
    ModalScript modals({[&](QWidget* w) {
        shown = noteDialog->memoOpomba->toPlainText();
        readOnly = noteDialog->memoOpomba->isReadOnly();
        at = w->pos();
        noteDialog->memoOpomba->moveCursor(QTextCursor::End);
        typeText(noteDialog->memoOpomba, QStringLiteral(" ali četrtek"));
        if (GetParam().ok)
            QTest::mouseClick(noteDialog->btnOK, Qt::LeftButton);
        else
            w->close();
    }});
    QTest::keyClick(orders, Qt::Key_Return);
    settle();
    EXPECT_EQ(modals.seen, QStringList{kNoteDialog});
    EXPECT_EQ(shown, QStringLiteral("Dostava v petek"));
    EXPECT_EQ(readOnly, GetParam().status != 0);
    auto* basket = window->findChild<QWidget*>(QStringLiteral("PanelMiddle"));
    // The note dialog is placed at the basket's top-left content corner, 150 pixels lower.
    EXPECT_EQ(at, basket->mapToGlobal(basket->contentsRect().topLeft()) + QPoint(0, 150));
    const QString note = scalar(QStringLiteral("SELECT BESEDILO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7")).toString();
    if (GetParam().stored) {
        // The note is stored as rich text, so the plain text is taken from it; BESEDILO_PLAIN gets
        // the same plain text as a second column.
        EXPECT_EQ(richtext::plainTextOf(note), QStringLiteral("Dostava v petek ali četrtek"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT BESEDILO_PLAIN FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7")).toString(),
                  QStringLiteral("Dostava v petek ali četrtek"));
    } else {
        // When nothing is stored, the column keeps the plain text inserted by order(), character
        // for character.
        EXPECT_EQ(note, QStringLiteral("Dostava v petek"));
    }
}

INSTANTIATE_TEST_SUITE_P(Basket, NoteDialog,
                         testing::Values(NoteCase{"InPreparationOk", 0, true, true},
                                         NoteCase{"InPreparationClosed", 0, false, false},
                                         NoteCase{"SentOkStoresNothing", 10, true, false}),
                         CaseName());

// --- the order's price refresh

struct PriceCase {
    const char* name;
    QString second, third;
    QString lastFailing; // the code whose message stays in the status bar; empty: none
};

class PriceRefresh : public BasketActions, public testing::WithParamInterface<PriceCase> {};

// The refresh runs for a sent order (status 10) as well; failing lines do not stop it, and the
// status bar keeps only the last failure's message.
TEST_P(PriceRefresh, FetchesEveryLineAndKeepsTheLastFailure) {
    order(7, 10);
    line(1, 7, A, 1);
    line(2, 7, GetParam().second, 2);
    line(3, 7, GetParam().third, 3);
    openWindow();
    showSentOrders();
    refuseBroken();
    // A change behind the window's back that only a re-read shows.
    for (const QString& code : {A, GetParam().second, GetParam().third})
        exec(QStringLiteral("UPDATE ZJ_ARTIKEL SET NAZIV = 'Prebrano' WHERE SIFRA = '%1'").arg(code));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBarRefreshPraveCene"));
    QList<int> barValues;
    // Records the bar's values; values are kept only from the first positive one on, so an initial
    // reset to 0 is not counted.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 || !barValues.isEmpty())
            barValues << v; // from the first step on (the bar may start from its unset value)
    });
    ModalScript modals;
    click("acOsveziCeneNaNarocilu");
    EXPECT_EQ(modals.seen, QStringList());
    // A step per line, failed ones included, then back to 0.
    EXPECT_EQ(barValues, (QList<int>{1, 2, 3, 0}));
    for (const QString& code : {A, GetParam().second, GetParam().third}) {
        EXPECT_EQ(treeValue(code, "NAZIV").trimmed(), QStringLiteral("Prebrano")) << qPrintable(code);
        const bool fails = code == Broken1 || code == Broken2;
        // A refused article keeps RABAT_ART_KUP at 1; every fetched one shows 0.
        EXPECT_EQ(treeValue(code, "RABAT_ART_KUP"), fails ? QStringLiteral("1") : QStringLiteral("0")) << qPrintable(code);
    }
    if (GetParam().lastFailing.isEmpty()) {
        EXPECT_EQ(statusMessage(), QString());
    } else {
        EXPECT_EQ(statusMessage(), QStringLiteral("Napaka v poizvedbi: artikel %1 ni na voljo.").arg(GetParam().lastFailing));
    }
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
    // Lines, their order and quantities are untouched by the refresh, and the grid still shows all
    // three.
    EXPECT_EQ(storedLines(7), (QList<std::pair<QString, double>>{{A, 1}, {GetParam().second, 2}, {GetParam().third, 3}}));
    EXPECT_EQ(grid->dataModel()->rowCount(), 3);
}

// With both Broken1 and Broken2 failing, Broken2 comes last, so its message is the one left in the
// status bar.
INSTANTIATE_TEST_SUITE_P(Basket, PriceRefresh,
                         testing::Values(PriceCase{"AllFetched", B, C, {}},
                                         PriceCase{"SecondFails", Broken1, C, Broken1},
                                         PriceCase{"SecondAndThirdFail", Broken1, Broken2, Broken2}),
                         CaseName());

// The server goes away after the second line (the first fetched, the second refused as an
// article): the refresh stops at the third line at once, with one message that counts the lines
// left without a fresh price.
struct GoneCase {
    const char* name;
    bool portClosed;                  // the supplier's port now leads nowhere
    testserver::Control control;      // or the server misbehaves so
    const char* reason;               // the start of the reason the message gives after its opening
};

class ServerGone : public BasketActions, public testing::WithParamInterface<GoneCase> {};

// Five lines whose quantities equal their keys; after A is fetched and Broken1 refused, the
// supplier becomes unreachable, the refresh stops with one message box, and 4 of the 5 lines stay
// without a fresh price.
TEST_P(ServerGone, StopsTheOrdersPriceRefreshWithOneMessage) {
    order(7, 0);
    for (const auto& [id, code] : std::vector<std::pair<int, QString>>{{1, A}, {2, Broken1}, {3, B}, {4, C}, {5, D}})
        line(id, 7, code, id);
    openWindow();
    refuseBroken();
    RemoteLimits limits;
    // Waits at most 300 ms for the server to answer, which is why the silent case's message reads
    // "0,3 s".
    limits.silenceMs = 300;
    link.setLimits(limits);
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBarRefreshPraveCene"));
    const quint16 deadPort = remotetest::closedPort();
    QList<int> barValues;
    // When the bar reaches 2, the second line's turn, the server is cut off: either the supplier's
    // port is rewritten to a closed one or the test server is steered into delay or drop.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0 || !barValues.isEmpty())
            barValues << v; // from the first step on (the bar may start from its unset value)
        if (v != 2)
            return;
        if (GetParam().portClosed)
            exec(QStringLiteral("UPDATE DOBAVITELJ SET PORT = %1 WHERE SIFRA = 1").arg(deadPort));
        else
            steer(GetParam().control);
    });
    // The server's execution count before the refresh; the check below allows at most three calls,
    // which proves nothing was asked after the failure.
    const int callsBefore = server().executions();
    ModalScript modals;
    click("acOsveziCeneNaNarocilu");
    ASSERT_EQ(modals.seen.size(), 1) << qPrintable(modals.seen.join(u'|'));
    const QString message = modals.seen.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Osveževanje cen je prekinjeno: ") + QString::fromUtf8(GetParam().reason)))
        << qPrintable(message);
    // The message's last line counts the lines left without a fresh price; here 4 of 5.
    EXPECT_TRUE(message.endsWith(QStringLiteral("\r\nNeosveženih postavk: 4 od 5."))) << qPrintable(message);
    // The bar steps to 2 and then resets to 0 when the refresh stops, never reaching 3.
    EXPECT_EQ(barValues, (QList<int>{1, 2, 0}));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(treeValue(A, "RABAT_ART_KUP"), QStringLiteral("0"));
    for (const QString& code : {Broken1, B, C, D})
        EXPECT_EQ(treeValue(code, "RABAT_ART_KUP"), QStringLiteral("1")) << qPrintable(code);
    // Nothing was asked after the line that found the server gone.
    EXPECT_LE(server().executions() - callsBefore, 3);
    // The window must leave its busy state after the stop, so the next action can run.
    EXPECT_FALSE(window->isBusy());
}

// A 3000 ms delay is ten times the 300 ms silence limit, so the wait runs out long before the
// server answers.
testserver::Control silentServer() {
    testserver::Control c;
    c.delayMs = 3000;
    return c;
}
testserver::Control droppingServer() {
    testserver::Control c;
    c.dropConnection = true;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Basket, ServerGone,
    testing::Values(GoneCase{"Stopped", true, {}, "odpri_q: Napaka pri klicu servisa"},
                    GoneCase{"Silent", false, silentServer(), "Napaka pri prenosu postavke: Strežnik ni odgovoril v 0,3 s."},
                    GoneCase{"DropsTheConnection", false, droppingServer(),
                             "Napaka pri prenosu postavke: Strežnik je prekinil povezavo"}),
    CaseName());

// Runs a step when a widget is shown.
class OnShow : public QObject {
public:
    // The filter is installed on the widget itself, so only that widget's own events pass through
    // it.
    OnShow(QWidget* w, std::function<void()> step) : m_step(std::move(step)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && m_step)
            std::exchange(m_step, nullptr)();
        // Returning false lets the Show event reach the widget as usual.
        return false;
    }

private:
    std::function<void()> m_step;
};

TEST_F(BasketActions, APriceRefreshStoppedByALocalErrorResumesTheDisplayAndHidesTheBar) {
    order(7, 0);
    line(1, 7, A, 1);
    line(2, 7, B, 2);
    openWindow();
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBarRefreshPraveCene"));
    // The local database goes away once the refresh has begun.
    const QString moved = store.db.path + QStringLiteral(".drugje");
    // Runs when the progress bar appears, that is, after the refresh has started; the connection
    // is closed before the rename.
    OnShow lost(bar, [&] {
        store.dm.ADConnection.close();
        ASSERT_TRUE(QFile::rename(store.db.path, moved));
    });
    {
        ModalScript modals;
        click("acOsveziCeneNaNarocilu");
        // The file is moved back as soon as the click returns, before any check, so later steps
        // and the fixture find the database again.
        ASSERT_TRUE(QFile::rename(moved, store.db.path));
        ASSERT_EQ(modals.seen.size(), 1) << "the error is shown";
    }
    // Even after a local error the bar must be hidden and back at 0.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
    // Back again, the grid follows the lines as before.
    ModalScript dialog({inLineDialog({}, {}, Close::Escape)});
    // Adding C after the failure proves the window works normally again: the dialog opens, a third
    // line is stored, and the grid follows with three rows.
    clickNode(node(C));
    click("acDodajVNarocilo");
    EXPECT_EQ(dialog.seen, QStringList{kLineDialog});
    EXPECT_EQ(storedLines(7).size(), 3);
    EXPECT_EQ(grid->dataModel()->rowCount(), 3);
    EXPECT_FALSE(window->isBusy());
}

} // namespace
