// The order window's orders and their status against a real local database and the supplier test
// server: new orders, marking with its questions, sending, the status refresh, closing, going back
// to preparation, deleting, the status filter and the read-only rules.
#include "OrderWindowTest.h"

#include "platform/richtext/Rtf.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace {

using testsupport::PrintTo;
using QMB = QMessageBox;

// The question the sending and the marking ask first when an order has a line the supplier is
// short of; in SetUp that is A2, and the whole-road order asks for 5 of it.
const QString kStockQuestion =
    QStringLiteral("Ena ali več postavk ni na zalogi pri dobavitelju!\r\nAli želite poslati naročilo?");
// Asked after a Yes to the stock question when a line has no fetched price, which is A3 in SetUp;
// a No here stops the step as well.
const QString kPriceQuestion =
    QStringLiteral("Za eno ali več postavk nimate preračunane pravilne cene!\r\nAli želite poslati naročilo?");
// The last question before the order goes out; an order holding only A1, which is in stock and
// priced, gets this one alone.
const QString kSendQuestion = QStringLiteral("Ali res želite poslati naročilo dobavitelju?");
// The whole-road test expects this box right after a No to the stock question on an order still in
// preparation.
const QString kAlreadySent = QStringLiteral("Naročilo je že poslano!\r\nPošiljanje prekinjeno!");

// Each test chooses its own supplier, orders and filter before it calls openWindow, so the fixture
// only lays down the supplier and its articles.
class Orders : public OrderWindowTest {
protected:
    // The demo supplier current, its articles: A1 in stock, A2 short, A3 without a fetched price.
    void SetUp() override {
        OrderWindowTest::SetUp();
        addDemoSuppliers();
        // The third argument sets each article's level against the quantities the tests order: A1
        // at 10 covers orders of 1 or 2, A2 at 1 is short for an order of 5.
        addArticle(1, QStringLiteral("A1"), 10);
        addArticle(1, QStringLiteral("A2"), 1);
        addArticle(1, QStringLiteral("A3"), 50, 1);
    }
    // A new order through the button, with lines added through the store.
    int newOrderWith(const QList<std::pair<QString, double>>& lineList) {
        // The button both inserts the order and makes it current, so currentKey right after it is
        // the new order's key.
        press("acDodajNarocilo");
        const int key = currentKey();
        // Line keys start at 1000 plus ten times the order key, so key 6 gives 1060, 1061, 1062;
        // two orders' keys only stay apart while each gets fewer than ten lines.
        int autoId = 1000 + key * 10;
        for (const auto& [sifra, kolicina] : lineList)
            addLine(autoId++, key, sifra, kolicina);
        // Lines inserted behind the window's back are invisible to its line data set until it is
        // refreshed; recordCount in the whole-road test relies on this.
        lines().refresh();
        return key;
    }
    // Counts what the server received, so a test can tell a local status change from an order that
    // really went out.
    int sentOrders() const { return int(server().receivedOrders().size()); }
};

TEST_F(Orders, TheWholeRoadFromPickingTheSupplierToClosingTheOrder) {
    openWindow();
    // With no supplier chosen before opening, the picker is empty and the window must not contact
    // any server.
    EXPECT_EQ(server().executions(), 0) << "no supplier yet: no server is asked";
    EXPECT_EQ(picker()->currentIndex(), -1);

    pickSupplier(QStringLiteral("Demo"));
    EXPECT_EQ(fileSupplier(), 1);
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Demo"));
    EXPECT_GT(server().executions(), 0) << "the open lines were asked for";
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A new order stands on top, empty, in preparation.
    addOrder(5, 1, 0);
    // Order 5 is inserted after the window opened, so it only appears once a filter click reads
    // the list again.
    window->findChild<QRadioButton*>(QStringLiteral("rgStatus0"))->click(); // "Vsi" re-reads the list
    settle();
    const int key = newOrderWith({{QStringLiteral("A1"), 2}, {QStringLiteral("A2"), 5}, {QStringLiteral("A3"), 1}});
    EXPECT_GT(key, 5);
    // The new order has the highest key and stands first, as row 0, and is left in Browse rather
    // than in an edit state.
    EXPECT_EQ(orderKeys().first(), key);
    EXPECT_EQ(orders().recNo(), 0);
    EXPECT_EQ(orders().state(), data::DataSetState::Browse);
    EXPECT_TRUE(current("STEVILKA").isNull());
    EXPECT_TRUE(current("LETO").isNull());
    EXPECT_EQ(current("DATUM").toDate(), QDate::currentDate());
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
    EXPECT_EQ(stored(key, "KOMERCIALIST").toString().trimmed(), QStringLiteral("K1"));
    EXPECT_EQ(stored(key, "PARTNER").toInt(), kPartner);
    // With no number and no year the header shows just the colon between them; after sending it
    // reads number:year.
    EXPECT_EQ(basketHeader(), QStringLiteral("Naročilo št: :"));
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(lines().recordCount(), 3);

    // No to the stock question: nothing is marked and nothing sent.
    boxes.script({QMB::No});
    // The send action on an order in preparation runs the same checks as marking, in the same
    // order, before its own question.
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kStockQuestion, kAlreadySent}));
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
    EXPECT_EQ(sentOrders(), 0);

    // Yes to the stock question, No to the price question: still nothing.
    boxes.clear();
    boxes.script({QMB::Yes, QMB::No});
    // Marking through the popup item asks only the two check questions, never the send question,
    // and sends nothing.
    popupItem(QStringLiteral("Označi za pošiljanje"));
    EXPECT_EQ(boxes.texts(), (QStringList{kStockQuestion, kPriceQuestion}));
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);

    // Yes to both: marked, and the order may no longer be changed.
    boxes.clear();
    boxes.script({QMB::Yes, QMB::Yes});
    popupItem(QStringLiteral("Označi za pošiljanje"));
    EXPECT_EQ(boxes.texts(), (QStringList{kStockQuestion, kPriceQuestion}));
    // Status 1 is marked for sending: deleting is disabled and both the order and its lines become
    // read-only.
    EXPECT_EQ(stored(key, "STATUS").toInt(), 1);
    EXPECT_FALSE(enabled("acBrisiNarocilo"));
    EXPECT_TRUE(orders().isReadOnly());
    EXPECT_TRUE(lines().isReadOnly());

    // Sending asks again, then sends; the server numbers the order.
    boxes.clear();
    // Three Yes answers: the marked order is checked again, then confirmed, then a success box
    // with the Information icon follows.
    boxes.script({QMB::Yes, QMB::Yes, QMB::Yes});
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kStockQuestion, kPriceQuestion, kSendQuestion,
                                          QStringLiteral("Vsa naročila uspešno poslana!")}));
    EXPECT_EQ(boxes.shown.last().icon, QMB::Information);
    ASSERT_EQ(sentOrders(), 1);
    EXPECT_EQ(server().receivedOrders().front().lines.size(), 3u);
    EXPECT_EQ(currentKey(), key);
    // The server's answer moves the order to status 10 and fills number, year and send date, while
    // the same row stays current.
    EXPECT_EQ(current("STATUS").toInt(), 10);
    const QString number = current("STEVILKA").toString().trimmed();
    EXPECT_EQ(number, QStringLiteral("100"));
    EXPECT_EQ(current("LETO").toInt(), year);
    EXPECT_FALSE(current("DATUM_POSLANO").isNull());
    EXPECT_EQ(basketHeader(), QStringLiteral("Naročilo št: 100:%1").arg(year));
    EXPECT_FALSE(enabled("acPosljiNarocilo"));
    EXPECT_TRUE(enabled("acSpremeniStatusZakljuceno"));

    // The server confirms; the status refresh brings it, the order stays current.
    server().setOrderInfo(number, QString::number(year), {2, QStringLiteral("Potrjeno."), QStringLiteral("2;5;1"), QString()});
    boxes.clear();
    press("acOsveziStatuse");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(currentKey(), key);
    EXPECT_EQ(current("STATUS").toInt(), 20);
    // The progress bar is only visible while the refresh runs, so it must be hidden again once the
    // press has settled.
    EXPECT_FALSE(child<QWidget>("ProgressBarStatus")->isVisible());

    // Closing a confirmed order asks nothing and sets status 30, which keeps the order read-only.
    press("acSpremeniStatusZakljuceno");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(stored(key, "STATUS").toInt(), 30);
    EXPECT_EQ(current("STATUS").toInt(), 30);
    EXPECT_TRUE(orders().isReadOnly());
}

TEST_F(Orders, ARefusingServerPutsTheOrderBackIntoPreparationAndItsTextIsShownUnchanged) {
    chooseCurrentSupplier(1);
    openWindow();
    const int key = newOrderWith({{QStringLiteral("A1"), 1}});
    testserver::Control c;
    // The server is told to refuse with this text; the test expects it shown word for word as a
    // plain box with no icon.
    c.rezText = QStringLiteral("Naročilo zavrnjeno: presežen kreditni limit.");
    steer(c);
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kSendQuestion, QStringLiteral("Naročilo zavrnjeno: presežen kreditni limit.")}));
    EXPECT_EQ(boxes.shown.last().icon, QMB::NoIcon) << "a plain message";
    // A refusal returns the order to status 0, both stored and current, so it can be deleted and
    // edited again.
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
    EXPECT_EQ(currentKey(), key);
    EXPECT_EQ(current("STATUS").toInt(), 0);
    EXPECT_TRUE(enabled("acBrisiNarocilo"));
    EXPECT_FALSE(orders().isReadOnly());
}

TEST_F(Orders, AnOkThatNumbersNoOrderIsNotSuccessAndTheOrderStaysMarkedForSending) {
    chooseCurrentSupplier(1);
    openWindow();
    const int key = newOrderWith({{QStringLiteral("A1"), 1}});
    testserver::Control c;
    c.orderYear = year;
    // The server answers without error but gives the order no number; the window must treat that
    // as not accepted, not as success.
    c.numberNoOrders = true;
    steer(c);
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kSendQuestion, narocilo::kNiSprejeto}));
    EXPECT_EQ(boxes.shown.last().icon, QMB::NoIcon) << "a plain message";
    // The order keeps status 1 and no number, so the next press sends it again.
    EXPECT_EQ(stored(key, "STATUS").toInt(), 1);
    EXPECT_TRUE(stored(key, "STEVILKA").isNull());
    EXPECT_EQ(currentKey(), key);
    EXPECT_EQ(current("STATUS").toInt(), 1);

    // Sent again to a server that numbers it: now it is sent, and said so.
    c.numberNoOrders = false;
    steer(c);
    boxes.clear();
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), (QStringList{kSendQuestion, QStringLiteral("Vsa naročila uspešno poslana!")}));
    EXPECT_EQ(stored(key, "STATUS").toInt(), 10);
    EXPECT_FALSE(stored(key, "STEVILKA").toString().trimmed().isEmpty());
    EXPECT_EQ(sentOrders(), 1);
}

// The connection breaks while an order is being sent. Before the server had the whole request the
// order was not sent; after it, the order may already be at the supplier: the user is told which,
// the order stays marked for sending, and sending it again asks first when it may be there.
struct BrokenSendingCase {
    const char* name;
    // True for the case where the request reaches the server whole and only its answer is lost.
    bool answerLost;
    const char* told;      // the start of the message
    QString askedOnResend; // the first question of the next sending
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct.
void PrintTo(const BrokenSendingCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenSending : public Orders, public testing::WithParamInterface<BrokenSendingCase> {};

TEST_P(BrokenSending, TellsWhetherTheOrderMayBeAtTheSupplierAndAsksBeforeSendingAgain) {
    chooseCurrentSupplier(1);
    openWindow();
    const int key = newOrderWith({{QStringLiteral("A1"), 1}});
    testserver::Control c;
    c.orderYear = year;
    if (GetParam().answerLost) {
        // The request arrives whole; the answer comes later than the client waits.
        RemoteLimits limits;
        // The client's silence limit of 300 ms is far below the server's 2000 ms delay, so the
        // client stops waiting while the server already holds the order.
        limits.silenceMs = 300;
        link.setLimits(limits);
        c.delayMs = 2000;
    } else {
        // The connection breaks inside the answer to the prepare: no request went out.
        c.cutAfterBytes = remote::frame(remote::encodeMessage(remote::Welcome{})).size() + 5;
    }
    steer(c);
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    ASSERT_EQ(boxes.shown.size(), 2) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.shown[0].text, kSendQuestion);
    // Only the start of the second box is compared, as the told text is only the start of the
    // message; the box must carry the Critical icon.
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QString::fromUtf8(GetParam().told))) << qPrintable(boxes.shown[1].text);
    EXPECT_EQ(boxes.shown[1].icon, QMB::Critical);
    EXPECT_EQ(stored(key, "STATUS").toInt(), 1);
    // The server holds the order only in the lost-answer case, yet the local status stays 1 in
    // both.
    EXPECT_EQ(sentOrders(), GetParam().answerLost ? 1 : 0);

    // Limits and control are reset so that the second and third presses meet a well-behaved server
    // with no delay and no cut.
    link.setLimits(RemoteLimits{});
    c = {};
    c.orderYear = year;
    steer(c);
    boxes.clear();
    // A No to the resend's first question must leave the server's count and the status as they
    // were.
    boxes.script({QMB::No});
    press("acPosljiNarocilo");
    EXPECT_EQ(boxes.texts(), QStringList{GetParam().askedOnResend});
    EXPECT_EQ(sentOrders(), GetParam().answerLost ? 1 : 0);
    EXPECT_EQ(stored(key, "STATUS").toInt(), 1);

    boxes.clear();
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    // After a Yes the resend succeeds; in the lost-answer case the server's count stays at 1 and
    // its status becomes 10.
    EXPECT_EQ(boxes.texts(), (QStringList{GetParam().askedOnResend, QStringLiteral("Vsa naročila uspešno poslana!")}));
    EXPECT_EQ(stored(key, "STATUS").toInt(), 10);
}

// The lost-answer case warns before resending; the case where nothing went out asks only the usual
// send question.
INSTANTIATE_TEST_SUITE_P(
    Orders, BrokenSending,
    testing::Values(BrokenSendingCase{"AnswerLost", true, "Naročilo je morda že pri dobavitelju: ",
                                      QStringLiteral("Naročilo je morda že pri dobavitelju: odgovor na prejšnje "
                                                     "pošiljanje se je izgubil.\r\nAli ga res želite poslati znova?")},
                    BrokenSendingCase{"RequestNeverWent", false, "Naročilo ni bilo poslano: ", kSendQuestion}),
    testsupport::CaseName());

// The default filter shows only statuses 0 and 1, so a sent order drops out and the remaining
// order 3 becomes current.
TEST_F(Orders, WithTheOpenFilterASentOrderLeavesTheListAndTheFirstRowIsCurrent) {
    addOrder(3, 1, 0);
    chooseCurrentSupplier(1);
    openWindow();
    const int key = newOrderWith({{QStringLiteral("A1"), 1}});
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    EXPECT_EQ(stored(key, "STATUS").toInt(), 10);
    EXPECT_EQ(orderKeys(), QList<int>{3});
    EXPECT_EQ(currentKey(), 3);
}

// An order without lines is refused before any question, with an Information box, and keeps status
// 0.
TEST_F(Orders, AnOrderWithoutLinesIsNotMarked) {
    chooseCurrentSupplier(1);
    openWindow();
    const int key = newOrderWith({});
    popupItem(QStringLiteral("Označi za pošiljanje"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Naročilo nima postavk! Operacija zavrnjena!")});
    EXPECT_EQ(boxes.shown.first().icon, QMB::Information);
    EXPECT_EQ(stored(key, "STATUS").toInt(), 0);
}

// The refusals and the enabling by the current order's status.
struct StatusCase {
    const char* name;
    // The order's status before the test, from 0 in preparation to 30 closed.
    int status;
    bool deleteEnabled, sendEnabled, closeEnabled;
    QStringList backToPreparation; // the boxes of "V pripravi"
    // The stored status after the "V pripravi" item.
    int afterBack;
    QStringList closing;           // the boxes of "Zaključi naročilo"
    // The stored status after the closing action.
    int afterClosing;
};

const QString kCannotChange = QStringLiteral("Statusa ni mogoče spremeniti!");
const QString kOnlyConfirmed = QStringLiteral("Naročilo lahko zaključiti le, ko je v stanju \"Potrjeno\"!");

class ByStatus : public Orders, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ByStatus, EnablingAndRefusals) {
    const StatusCase& c = GetParam();
    // Only statuses of 10 and up get a number, as a sent order has one.
    addOrder(7, 1, c.status, c.status >= 10 ? QVariant(QStringLiteral("150")) : QVariant());
    chooseCurrentSupplier(1);
    openWindow();
    // Filter 0 shows every status, so order 7 is listed and current even when it is sent or
    // closed.
    chooseFilter(0);
    ASSERT_EQ(currentKey(), 7);
    boxes.clear();
    EXPECT_EQ(enabled("acBrisiNarocilo"), c.deleteEnabled);
    EXPECT_EQ(enabled("acPosljiNarocilo"), c.sendEnabled);
    EXPECT_EQ(enabled("acSpremeniStatusZakljuceno"), c.closeEnabled);
    EXPECT_TRUE(enabled("acDodajNarocilo"));
    EXPECT_TRUE(enabled("acOsveziStatuse"));

    // From 0 or 1 the item asks nothing and leaves status 0; from 10 and up it refuses with
    // kCannotChange.
    popupItem(QStringLiteral("V pripravi"));
    EXPECT_EQ(boxes.texts(), c.backToPreparation);
    EXPECT_EQ(stored(7, "STATUS").toInt(), c.afterBack);

    // Puts the status back, since going back to preparation turned 1 into 0; the update has no
    // WHERE as order 7 is the only order.
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = %1").arg(c.status));
    press("acOsveziStatuse");
    // The refresh may show boxes of its own, which are not part of the closing's expected boxes.
    boxes.clear();
    // The button is disabled below 10: the popup item is the same action.
    window->findChild<QAction*>(QStringLiteral("acSpremeniStatusZakljuceno"))->setEnabled(true);
    press("acSpremeniStatusZakljuceno");
    EXPECT_EQ(boxes.texts(), c.closing);
    EXPECT_EQ(stored(7, "STATUS").toInt(), c.afterClosing);
}

// Per the table, closing silently sets 30 from 10 and from 20, and refuses with kOnlyConfirmed
// from 0, 1 and 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByStatus,
    ::testing::Values(StatusCase{"VPripravi", 0, true, true, false, {}, 0, {kOnlyConfirmed}, 0},
                      StatusCase{"ZaPosiljanje", 1, false, true, false, {}, 0, {kOnlyConfirmed}, 1},
                      StatusCase{"Poslano", 10, false, false, true, {kCannotChange}, 10, {}, 30},
                      StatusCase{"Potrjeno", 20, false, false, true, {kCannotChange}, 20, {}, 30},
                      StatusCase{"Zakljuceno", 30, false, false, true, {kCannotChange}, 30, {kOnlyConfirmed}, 30}),
    testsupport::CaseName());

TEST_F(Orders, ASupplierNotSetUpRefusesEveryChange) {
    // The last field 0 leaves this supplier not set up, which shows the banner and makes both
    // lists read-only.
    addSupplier({3, QStringLiteral("Nenastavljen"), port(), 0});
    addOrder(8, 3, 0);
    addLine(1, 8, QStringLiteral("A1"), 1);
    chooseCurrentSupplier(3);
    openWindow();
    ASSERT_EQ(currentKey(), 8);
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(orders().isReadOnly());
    EXPECT_TRUE(lines().isReadOnly());
    boxes.clear();
    popupItem(QStringLiteral("Označi za pošiljanje"));
    popupItem(QStringLiteral("V pripravi"));
    window->findChild<QAction*>(QStringLiteral("acSpremeniStatusZakljuceno"))->setEnabled(true);
    press("acSpremeniStatusZakljuceno");
    const QString notActive = QStringLiteral("Podjetje še ni aktivirano!");
    // Marking, going back and closing each answer with the same not-activated box and change
    // nothing.
    EXPECT_EQ(boxes.texts(), (QStringList{notActive, notActive, notActive}));
    press("acDodajNarocilo");
    // Adding gives a fourth box, with the Critical icon, and no row is inserted.
    ASSERT_EQ(boxes.shown.size(), 4);
    EXPECT_EQ(boxes.shown.last().icon, QMB::Critical);
    EXPECT_EQ(orderKeys(), QList<int>{8}) << "the read-only list refuses the new order";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI")).toInt(), 1);
    EXPECT_EQ(stored(8, "STATUS").toInt(), 0);
}

TEST_F(Orders, DeletingAnOrderAsksAndKeepsItsLines) {
    addOrder(4, 1, 0);
    addOrder(6, 1, 0);
    addLine(1, 6, QStringLiteral("A1"), 2);
    addLine(2, 6, QStringLiteral("A2"), 3);
    chooseCurrentSupplier(1);
    openWindow();
    // Order 6 has the higher key and so stands first and current.
    ASSERT_EQ(currentKey(), 6);

    boxes.script({QMB::No});
    press("acBrisiNarocilo");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ali želite zbrisati naročilo?")});
    EXPECT_EQ(orderKeys(), (QList<int>{6, 4}));

    boxes.script({QMB::Yes});
    press("acBrisiNarocilo");
    EXPECT_EQ(orderKeys(), QList<int>{4});
    EXPECT_EQ(currentKey(), 4);
    EXPECT_TRUE(stored(6, "STATUS").isNull());
    // Deleting removes the order's row while its two lines stay in the line table; the window's
    // line list still empties.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = 6")).toInt(), 2);
    EXPECT_EQ(lines().recordCount(), 0);
}

TEST_F(Orders, TheFilterItemsHoldThroughReopenings) {
    // Five orders, one per status; only sent and later statuses get numbers 103, 104, 105.
    for (const auto& [id, status] : {std::pair{1, 0}, {2, 1}, {3, 10}, {4, 20}, {5, 30}})
        addOrder(id, 1, status, status >= 10 ? QVariant(QString::number(100 + id)) : QVariant());
    chooseCurrentSupplier(1);
    openWindow();
    // The window opens on filter item 1, statuses 0 and 1; item 2 shows statuses 10 to 30; item 0
    // shows all.
    EXPECT_EQ(orderKeys(), (QList<int>{2, 1})) << "the designed item: open and marked";
    chooseFilter(2);
    EXPECT_EQ(orderKeys(), (QList<int>{5, 4, 3}));
    press("acOsveziStatuse");
    EXPECT_EQ(orderKeys(), (QList<int>{5, 4, 3})) << "the refresh reopens the list with the filter";
    chooseFilter(0);
    EXPECT_EQ(orderKeys(), (QList<int>{5, 4, 3, 2, 1}));
    chooseFilter(1);
    EXPECT_EQ(orderKeys(), (QList<int>{2, 1}));
    // A new order under the open filter joins the list on top of the two already there.
    press("acDodajNarocilo");
    EXPECT_EQ(orderKeys().size(), 3);
    EXPECT_EQ(orderKeys().mid(1), (QList<int>{2, 1}));
}

TEST_F(Orders, BackToPreparationOnAnEmptyListChangesNothing) {
    // A sent order is hidden by the default filter, so the list opens empty.
    addOrder(9, 1, 10, QStringLiteral("120"));
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_TRUE(orders().isEmpty());
    // The refresh at opening asks the server about order 9, and the boxes it raises are cleared
    // here.
    boxes.clear(); // the server does not know the sent order
    rightClickOrders(QPoint(20, 20));
    auto* menu = window->findChild<QMenu*>(QStringLiteral("PopupMenuStatusNarocila"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // Clicks the middle of the popup's first item as a user would, so the item runs on an empty
    // list.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    settle();
    // With no current order the item shows nothing and neither deletes nor changes order 9.
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI")).toInt(), 1);
    EXPECT_EQ(stored(9, "STATUS").toInt(), 10);
}

TEST_F(Orders, F2MakesANewOrderAndF7AsksToDeleteIt) {
    chooseCurrentSupplier(1);
    openWindow();
    // Window shortcuts only fire in the active window, so the window is made active before the
    // keys are sent to the grid.
    QApplication::setActiveWindow(window.get());
    orderGrid()->setFocus();
    QTest::keyClick(orderGrid(), Qt::Key_F2);
    settle();
    // F2 adds an order; F7 asks the delete question and, after a Yes, removes it.
    ASSERT_EQ(orderKeys().size(), 1);
    boxes.script({QMB::Yes});
    QTest::keyClick(orderGrid(), Qt::Key_F7);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ali želite zbrisati naročilo?")});
    EXPECT_TRUE(orderKeys().isEmpty());
}

TEST_F(Orders, ClickingAnOrderMakesItCurrentWithItsRules) {
    addOrder(1, 1, 0);
    addOrder(2, 1, 1);
    chooseCurrentSupplier(1);
    openWindow();
    // Row 0 is order 2, marked; row 1 is order 1, in preparation; the rules follow whichever row
    // is clicked.
    ASSERT_EQ(orderKeys(), (QList<int>{2, 1}));
    EXPECT_FALSE(enabled("acBrisiNarocilo"));
    clickOrder(1);
    EXPECT_EQ(currentKey(), 1);
    EXPECT_TRUE(enabled("acBrisiNarocilo"));
    EXPECT_FALSE(orders().isReadOnly());
    clickOrder(0);
    EXPECT_EQ(currentKey(), 2);
    EXPECT_FALSE(enabled("acBrisiNarocilo"));
    EXPECT_TRUE(orders().isReadOnly());
}

// A note typed into the current order survives what reads the list again, and the closing.
TEST_F(Orders, ATypedNoteIsStoredBeforeTheListIsReadAgainAndAtClosing) {
    addOrder(1, 1, 0);
    addOrder(2, 1, 0);
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_EQ(currentKey(), 2);
    auto* note = child<QTextEdit>("edtOpomba");
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Dostava zjutraj"));
    settle();
    // The refresh reads the list again, so the typed note must be stored first or it would be
    // lost; order 2 stays current.
    press("acOsveziStatuse");
    EXPECT_TRUE(stored(2, "BESEDILO").toString().contains(QStringLiteral("Dostava zjutraj")));
    EXPECT_EQ(currentKey(), 2);

    clickOrder(1);
    ASSERT_EQ(currentKey(), 1);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Pokliciti pred dostavo"));
    settle();
    // Closing the window stores the note of the current order without any box.
    closeWindow();
    EXPECT_TRUE(stored(1, "BESEDILO").toString().contains(QStringLiteral("Pokli")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The list hands out the note's text on one line, read with the row, so that painting a cell never
// reads rich text; a note being typed and a note the status refresh brings follow.
TEST_F(Orders, TheListsNoteIsTheNotesTextOnOneLineReadWithItsRow) {
    // Order 1 is sent with number 160 so that the status refresh applies the server's note to it.
    addOrder(1, 1, 10, QStringLiteral("160"));
    addOrder(2, 1, 0);
    // A stored RTF note with a bold word and two paragraphs, on order 2, which stands on row 0.
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = '{\\rtf1\\ansi {\\b Prva} vrstica\\par Druga\\par}' "
                        "WHERE ID_ZJ_NAR_KUPCI = 2"));
    // The server's note holds a CR LF line break, which the list must show as a space.
    server().setOrderInfo(QStringLiteral("160"), QString::number(year),
                          {1, QStringLiteral("Dobava v torek\r\nob 8h"), QString(), QString()});
    chooseCurrentSupplier(1);
    openWindow();
    chooseFilter(0);
    ASSERT_EQ(orderKeys(), (QList<int>{2, 1}));
    // The note column is found by its header, so the test does not depend on the column's
    // position.
    const auto noteCell = [this](int row) {
        QAbstractItemModel* model = orderGrid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Opomba"))
                return model->index(row, c).data().toString();
        ADD_FAILURE() << "no note column";
        return QString();
    };
    // The paragraphs join with single spaces and the trailing paragraph break adds nothing.
    EXPECT_EQ(noteCell(0), QStringLiteral("Prva vrstica Druga"));
    EXPECT_EQ(noteCell(1), QStringLiteral("Dobava v torek ob 8h"));

    auto* note = child<QTextEdit>("edtOpomba");
    note->setFocus();
    note->moveCursor(QTextCursor::End);
    // Typing at the end of the current note must show in its list cell once events settle.
    QTest::keyClicks(note, QStringLiteral(" Tretja"));
    settle();
    EXPECT_EQ(noteCell(0), QStringLiteral("Prva vrstica Druga Tretja"));
}

// A formatted note goes with the order and stays as typed through the status refresh: the supplier's
// test server answers the note the order was sent with.
TEST_F(Orders, AFormattedNoteStaysAsTypedThroughSendingAndTheStatusRefresh) {
    chooseCurrentSupplier(1);
    openWindow();
    // With every status shown, the sent order stays listed and current through the refresh.
    window->findChild<QRadioButton*>(QStringLiteral("rgStatus0"))->click(); // every order, the sent ones too
    settle();
    const int key = newOrderWith({{QStringLiteral("A1"), 2}});
    auto* note = child<QTextEdit>("edtOpomba");
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Dostava "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The format set on the editor applies to the characters typed after it, so only the second
    // word is bold.
    note->setCurrentCharFormat(bold);
    QTest::keyClicks(note, QStringLiteral("zjutraj"));
    settle();

    // Sending stores the note first and sends it as stored.
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    ASSERT_EQ(sentOrders(), 1);
    ASSERT_EQ(stored(key, "STATUS").toInt(), 10);
    // The stored note must be RTF, and the server must have received exactly that string.
    const QString typed = stored(key, "BESEDILO").toString();
    ASSERT_TRUE(richtext::isRtf(typed)) << typed.toStdString();
    EXPECT_EQ(server().receivedOrders().front().besedilo, typed);

    boxes.clear();
    press("acOsveziStatuse");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // The refresh brings back the note the server holds, which must equal what was stored, bold
    // word included.
    EXPECT_EQ(stored(key, "BESEDILO").toString(), typed);
    ASSERT_EQ(currentKey(), key);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Dostava zjutraj"));
    const QTextCursor word = note->document()->find(QStringLiteral("zjutraj"));
    ASSERT_FALSE(word.isNull());
    EXPECT_EQ(word.charFormat().fontWeight(), QFont::Bold);
}

// The line actions take the current supplier from the window's current-supplier data source.
TEST_F(Orders, RealPricesOfTheLinesAreFetchedFromTheCurrentSuppliersServer) {
    addArticle(1, QStringLiteral("000001"), 5, 1);
    addOrder(1, 1, 0);
    addLine(1, 1, QStringLiteral("000001"), 2);
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_NE(window->findChild<QAction*>(QStringLiteral("acOsveziCeneNaNarocilu")), nullptr);
    // The action is pressed through its toolbar button, which runs it with the window's current
    // supplier.
    QToolButton* refresh = actionButton(window.get(), QStringLiteral("acOsveziCeneNaNarocilu"));
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    settle();
    // After the fetch the article's discount is 0, and neither a status message nor a box is left.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = '000001'")).toInt(), 0);
    EXPECT_EQ(child<QStatusBar>("StatusBar1")->currentMessage(), QString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The set-up state follows the supplier also when it has no orders to make current.
TEST_F(Orders, ASupplierWithoutOrdersGetsItsOwnSetUpState) {
    addSupplier({3, QStringLiteral("Nenastavljen"), port(), 0});
    // Order 8 lets the not-set-up state be reached with a current order; the Demo supplier then
    // has none.
    addOrder(8, 3, 0);
    chooseCurrentSupplier(3);
    openWindow();
    ASSERT_TRUE(bannerShown());

    pickSupplier(QStringLiteral("Demo"));
    EXPECT_TRUE(orders().isEmpty());
    // Picking Demo, which has no orders, must still hide the banner and let a new order be added.
    EXPECT_FALSE(bannerShown());
    press("acDodajNarocilo");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI WHERE SIFRA_DOBAVITELJ = 1")).toInt(), 1);

    // With supplier 3's orders removed, its state must follow from the supplier alone, with no
    // current order.
    exec(QStringLiteral("DELETE FROM ZJ_NAR_KUPCI WHERE SIFRA_DOBAVITELJ = 3"));
    pickSupplier(QStringLiteral("Nenastavljen"));
    EXPECT_TRUE(bannerShown());
    press("acDodajNarocilo");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI WHERE SIFRA_DOBAVITELJ = 3")).toInt(), 0);
}

// A marked order of a supplier that is not set up: the marking step refuses, the sending still
// asks and sends it, as the order was marked while the supplier was set up.
TEST_F(Orders, AMarkedOrderOfASupplierNotSetUpIsStillSentAfterTheRefusal) {
    addSupplier({3, QStringLiteral("Nenastavljen"), port(), 0});
    addArticle(3, QStringLiteral("A1"), 10);
    // The order already has status 1, marked, though its supplier is not set up.
    addOrder(8, 3, 1);
    addLine(1, 8, QStringLiteral("A1"), 1);
    chooseCurrentSupplier(3);
    openWindow();
    ASSERT_EQ(currentKey(), 8);
    boxes.script({QMB::Yes});
    press("acPosljiNarocilo");
    // The marking check shows the not-activated box, then sending goes on with its question and
    // succeeds.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Podjetje še ni aktivirano!"), kSendQuestion,
                                          QStringLiteral("Vsa naročila uspešno poslana!")}));
    EXPECT_EQ(stored(8, "STATUS").toInt(), 10);
    EXPECT_EQ(sentOrders(), 1);
}

} // namespace
