// Changing the order window's supplier when something fails on the way: the open-lines request
// (connection dropped, the server's own error), the status refresh (a delivered quantity that is not
// a number, a full disk) and the current-supplier file (its name taken by a folder). The window
// stands wholly on the new supplier before any box, shows each error once, and the same supplier
// chosen again is followed again.
#include "OrderWindowTest.h"
#include "TinyDisk.h"

#include "platform/ui/DataTreeView.h"
#include "store/uDMMain.h"

#include <QDir>
#include <QLocale>

namespace {

using testsupport::PrintTo;

class SupplierChange : public OrderWindowTest {
protected:
    // "Prvi" with order 11 (a line of P1) and the sent order 12 (number 150); "Drugi" with order 21
    // (a note and a line of D1) and the sent order 20 (number 140, a line of D2). Both at the test
    // server, which confirms both sent orders.
    void SetUp() override {
        OrderWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        addSupplier({1, QStringLiteral("Prvi"), port()});
        addSupplier({2, QStringLiteral("Drugi"), port()});
        addArticle(1, QStringLiteral("P1"), 10);
        addArticle(2, QStringLiteral("D1"), 10);
        addArticle(2, QStringLiteral("D2"), 10);
        addOrder(11, 1, 0);
        addLine(111, 11, QStringLiteral("P1"), 1);
        addOrder(12, 1, 10, QStringLiteral("150"));
        addOrder(20, 2, 10, QStringLiteral("140"));
        addLine(201, 20, QStringLiteral("D2"), 3);
        addOrder(21, 2, 0);
        addLine(211, 21, QStringLiteral("D1"), 2);
        exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = 'Opomba prvega' WHERE ID_ZJ_NAR_KUPCI = 11"));
        exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = 'Opomba drugega' WHERE ID_ZJ_NAR_KUPCI = 21"));
        confirm(QStringLiteral("150"), QStringLiteral("1"));
        confirm(QStringLiteral("140"), QStringLiteral("1,5"));
    }
    void TearDown() override {
        OrderWindowTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    void confirm(const QString& number, const QString& quantity, const QString& note = {}) {
        server().setOrderInfo(number, QString::number(year), {2, note, quantity, QString()});
    }
    // Opens the window on "Prvi" with every order listed, and forgets its boxes.
    void openOnFirst() {
        chooseCurrentSupplier(1);
        openWindow();
        chooseFilter(0);
        ASSERT_EQ(orderKeys(), (QList<int>{12, 11}));
        boxes.clear();
    }

    // What the window shows of the suppliers, read where the user reads it.
    struct Screen {
        QString picker;
        int storeSupplier = 0;
        QList<int> orders;
        QString note;
        QStringList lineArticles;
        QStringList treeArticles;
    };
    Screen screen() const {
        Screen s;
        s.picker = picker()->currentText();
        s.storeSupplier = store.dm.Dobavitelj();
        s.orders = orderKeys();
        s.note = child<QTextEdit>("edtOpomba")->toPlainText();
        const int sifra = lines().fieldIndex(QStringLiteral("SIFRA"));
        for (int row = 0; row < lines().recordCount(); ++row)
            s.lineArticles << lines().value(row, sifra).toString().trimmed();
        auto& tree = *child<data::DataSet>("qArtZaloga");
        if (tree.isActive()) {
            const int code = tree.fieldIndex(QStringLiteral("SIFRA"));
            for (int row = 0; row < tree.recordCount(); ++row)
                s.treeArticles << tree.value(row, code).toString().trimmed();
        }
        return s;
    }
    // On "Drugi": its orders, the first one current with its note and line, nothing of "Prvi".
    static void expectSecond(const Screen& s, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(s.picker, QStringLiteral("Drugi"));
        EXPECT_EQ(s.storeSupplier, 2);
        EXPECT_EQ(s.orders, (QList<int>{21, 20}));
        EXPECT_EQ(s.note, QStringLiteral("Opomba drugega"));
        EXPECT_EQ(s.lineArticles, QStringList{QStringLiteral("D1")});
        EXPECT_FALSE(s.treeArticles.contains(QStringLiteral("P1"))) << s.treeArticles.join(u' ').toStdString();
    }
    // Lets the delayed article search run.
    void waitForTree() {
        auto* timer = child<QTimer>("TimerSearchArt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
        settle();
    }
};

struct FailureCase {
    const char* name;
    void (*fail)();    // makes the next supplier change fail
    void (*recover)(); // takes the cause away
    QString error;     // a part of the one error box's text
};

class SupplierChangeFails : public SupplierChange, public ::testing::WithParamInterface<FailureCase> {
public:
    static void steerFault(bool drop, const std::optional<QString>& raise) {
        testserver::Control c;
        c.orderYear = QDate::currentDate().year();
        c.dropConnection = drop;
        c.raiseError = raise;
        steer(c);
    }
    static void noFault() { steerFault(false, {}); }
    static void deliveredQuantity(const QString& quantity) {
        server().setOrderInfo(QStringLiteral("140"), QString::number(QDate::currentDate().year()),
                              {2, QString(), quantity, QString()});
    }
    static void takeFileName() {
        QFile::remove(narocilo::kCurrentSupplierFile);
        EXPECT_TRUE(QDir().mkdir(narocilo::kCurrentSupplierFile));
    }
    static void giveFileName() { EXPECT_TRUE(QDir().rmdir(narocilo::kCurrentSupplierFile)); }
};

TEST_P(SupplierChangeFails, TheWindowStandsWhollyOnTheNewSupplierAndTheSameChoiceWorksAgain) {
    const FailureCase& c = GetParam();
    openOnFirst();
    std::optional<Screen> behind;
    boxes.onShown = [&] {
        if (!behind)
            behind = screen();
    };
    c.fail();
    pickSupplier(QStringLiteral("Drugi"));

    ASSERT_EQ(boxes.shown.size(), 1) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.shown.first().text.contains(c.error)) << boxes.shown.first().text.toStdString();
    ASSERT_TRUE(behind);
    expectSecond(*behind, "behind the error box");
    waitForTree();
    const Screen after = screen();
    expectSecond(after, "after the error");
    EXPECT_TRUE(after.treeArticles.contains(QStringLiteral("D1")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The cause gone, the same choice follows the supplier again: the file holds it and the
    // status refresh has confirmed its sent order.
    c.recover();
    boxes.clear();
    pickSupplier(QStringLiteral("Drugi"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(fileSupplier(), 2);
    EXPECT_EQ(stored(20, "STATUS").toInt(), 20);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KOLICINA_DOBAVLJENA FROM ZJ_NAR_KUPCI_KNJ WHERE AUTO_ID = 201")).toDouble(), 1.5);
    expectSecond(screen(), "chosen again");

    // And another supplier can be chosen.
    pickSupplier(QStringLiteral("Prvi"));
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    EXPECT_EQ(store.dm.Dobavitelj(), 1);
    EXPECT_EQ(fileSupplier(), 1);
}

using F = SupplierChangeFails;
INSTANTIATE_TEST_SUITE_P(
    Cases, SupplierChangeFails,
    ::testing::Values(
        FailureCase{"OpenLinesConnectionDropped", [] { F::steerFault(true, {}); }, F::noFault, QString()},
        FailureCase{"OpenLinesServersOwnError", [] { F::steerFault(false, QStringLiteral("Strežnik se vzdržuje.")); },
                    F::noFault, QStringLiteral("Strežnik se vzdržuje.")},
        FailureCase{"DeliveredQuantityWithAPoint", [] { F::deliveredQuantity(QStringLiteral("1.5")); },
                    [] { F::deliveredQuantity(QStringLiteral("1,5")); }, QString()},
        FailureCase{"DeliveredQuantityNotANumber", [] { F::deliveredQuantity(QStringLiteral("abc")); },
                    [] { F::deliveredQuantity(QStringLiteral("1,5")); }, QString()},
        FailureCase{"FileNameTakenByAFolder", F::takeFileName, F::giveFileName, narocilo::kCurrentSupplierFile}),
    testsupport::CaseName());

TEST_F(SupplierChange, AfterAFailedChangeTheStatusActionsActOnTheShownSuppliersOrder) {
    openOnFirst();
    QFile::remove(narocilo::kCurrentSupplierFile);
    ASSERT_TRUE(QDir().mkdir(narocilo::kCurrentSupplierFile));
    pickSupplier(QStringLiteral("Drugi"));
    ASSERT_EQ(boxes.shown.size(), 1);
    // The sent order of "Drugi" is confirmed by the refresh; closing it closes that order only.
    clickOrder(1);
    ASSERT_EQ(currentKey(), 20);
    press("acSpremeniStatusZakljuceno");
    EXPECT_EQ(stored(20, "STATUS").toInt(), 30);
    EXPECT_EQ(stored(12, "STATUS").toInt(), 20);
    EXPECT_EQ(stored(11, "STATUS").toInt(), 0);
}

// --- a full disk

// The test's current folder and its database on a small tmpfs that the test fills.
class SupplierChangeOnAFullDisk : private TinyDisk, public SupplierChange {
protected:
    void SetUp() override {
        if (!mounted())
            GTEST_SKIP() << "no small full filesystem here: " << reason().toStdString();
        SupplierChange::SetUp();
    }
    void TearDown() override {
        if (!mounted())
            return;
        TinyDisk::free();
        SupplierChange::TearDown();
    }
    using TinyDisk::fill;
    using TinyDisk::free;
};

TEST_F(SupplierChangeOnAFullDisk, TheFirstPickListsTheSuppliersOrdersAndTheFilterWorks) {
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET STATUS = 30 WHERE ID_ZJ_NAR_KUPCI = 20"));
    openWindow();
    ASSERT_EQ(picker()->currentIndex(), -1);
    fill();
    pickSupplier(QStringLiteral("Drugi"));
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.shown.first().text.contains(narocilo::kCurrentSupplierFile)) << boxes.shown.first().text.toStdString();
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Drugi"));
    EXPECT_EQ(store.dm.Dobavitelj(), 2);
    EXPECT_EQ(orderKeys(), QList<int>{21});
    chooseFilter(2);
    EXPECT_EQ(orderKeys(), QList<int>{20});
    chooseFilter(0);
    EXPECT_EQ(orderKeys(), (QList<int>{21, 20}));
    EXPECT_EQ(boxes.shown.size(), 1);

    free();
    boxes.clear();
    pickSupplier(QStringLiteral("Drugi"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(fileSupplier(), 2);
}

TEST_F(SupplierChangeOnAFullDisk, AStatusRefreshThatCannotWriteLeavesTheWindowOnTheNewSupplier) {
    openOnFirst();
    // The supplier's note on its sent order does not fit on the disk; the file's few bytes do.
    confirm(QStringLiteral("140"), QStringLiteral("1,5"), QString(2 * 1024 * 1024, u'n'));
    fill(64 * 1024);
    std::optional<Screen> behind;
    boxes.onShown = [&] {
        if (!behind)
            behind = screen();
    };
    pickSupplier(QStringLiteral("Drugi"));
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    ASSERT_TRUE(behind);
    expectSecond(*behind, "behind the error box");
    expectSecond(screen(), "after the error");
    EXPECT_EQ(stored(20, "STATUS").toInt(), 10);
    EXPECT_EQ(fileSupplier(), 2);

    free();
    boxes.clear();
    pickSupplier(QStringLiteral("Drugi"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(stored(20, "STATUS").toInt(), 20);
}

} // namespace
