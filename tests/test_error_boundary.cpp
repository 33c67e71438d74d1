// Errors stop at the event that met them: a handler's or a slot's error is shown once the event is
// over, every other receiver of the signal still runs, and the program goes on.

#include "OrderWindowTest.h"

#include "MainWindowMakers.h"
#include "platform/data/Connection.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

class OrderWindowBoundary : public OrderWindowTest {};

TEST_F(OrderWindowBoundary, LinesThatFailToFollowTheOrderStopNeitherTheListNorTheBasketHeader) {
    addDemoSuppliers();
    addArticle(1, QStringLiteral("A1"), 5);
    addOrder(11, 1, 0, QStringLiteral("11"));
    addOrder(12, 1, 0, QStringLiteral("12"));
    addLine(1, 11, QStringLiteral("A1"), 1);
    addLine(2, 12, QStringLiteral("A1"), 2);
    addLine(3, 12, QStringLiteral("A1"), 3);
    chooseCurrentSupplier(1);
    openWindow();
    ASSERT_EQ(orderKeys(), (QList<int>{12, 11}));
    ASSERT_EQ(lines().recordCount(), 2);
    const QString header = basketHeader();
    boxes.clear();

    // The database file goes away: the lines of the next order cannot be selected.
    const QString gone = dir.path() + QStringLiteral("/PRESTAVLJENA.FDB");
    store.dm.ADConnection.setParams(testdb::paramsFor(gone));
    clickOrder(1);
    EXPECT_EQ(orders().recNo(), 1);
    EXPECT_EQ(orderGrid()->currentIndex().row(), 1);
    EXPECT_NE(basketHeader(), header);
    EXPECT_FALSE(lines().isActive()); // nothing of the previous order's lines is left
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.texts().join(QLatin1Char('\n')).contains(gone)) << boxes.texts().join(QLatin1Char('\n')).toStdString();

    // Once the database is back, the next change of order brings the lines again.
    store.dm.ADConnection.setParams(store.db.params());
    clickOrder(0);
    EXPECT_EQ(currentKey(), 12);
    ASSERT_TRUE(lines().isActive());
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(basketHeader(), header);
}

// --- the main window on a database that cannot be opened

class UnopenableDatabase : public ::testing::Test {
protected:
    TempCurrentDir dir;
    QString missing = dir.path() + QStringLiteral("/NI_BAZE.FDB");
    TdmMain dm;
    TdmSync link{&dm};

    UnopenableDatabase() {
        try {
            dm.DataModuleCreate(testdb::programFolder(), {missing});
            ADD_FAILURE() << "a missing database opened";
        } catch (const data::DbError&) {
        }
    }

    static int documents(TFormMain& w) { return w.findChild<QMdiArea*>(QStringLiteral("Image1"))->subWindowList().size(); }
    static QAction* menuItem(TFormMain& w, const QString& caption) {
        for (QAction* item : w.menuBar()->actions())
            if (item->text() == caption)
                return item;
        return nullptr;
    }
    // A real click on a menu item of the menu bar; its handler runs once the click is over.
    static void click(TFormMain& w, const QString& caption) {
        QAction* item = menuItem(w, caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, w.menuBar()->actionGeometry(item).center());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(UnopenableDatabase, NarocilaShowsTheErrorAndTheMainWindowStaysUsable) {
    TFormMain w(documentMakers(dm, link));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ModalAnswerer answerer;
    click(w, QStringLiteral("Naročila"));
    ASSERT_FALSE(answerer.texts.isEmpty());
    EXPECT_TRUE(answerer.texts.join(QLatin1Char('\n')).contains(missing)) << answerer.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(documents(w), 0);

    // The settings window still opens (telling what it could not read), and "Izhod" ends as always.
    answerer.texts.clear();
    click(w, QStringLiteral("Nastavitve"));
    EXPECT_EQ(documents(w), 1);
    click(w, QStringLiteral("Izhod"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UnopenableDatabase, TheFirstActivationWithACurrentSupplierShowsTheErrorAndGoesOn) {
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));
    ModalAnswerer answerer;
    TFormMain w(documentMakers(dm, link));
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 10000));
    EXPECT_TRUE(answerer.texts.first().contains(missing)) << answerer.texts.first().toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(documents(w), 0);
}

// --- the program itself, under an X server

// Starts the program on a database it cannot open, beside a current-supplier file, and answers
// each box as a user does: the error box with Enter, the upgrade's log with Escape. Once three
// boxes were answered it says whether the program still runs and shows its main window, then ends
// the program as the system does (SIGTERM) and gives its exit status.
const char* kDriver = R"(
"$1" "$2" > program.log 2>&1 &
pid=$!
boxes=0
for i in $(seq 1 300); do
  if ! kill -0 $pid 2>/dev/null; then wait $pid; echo "ENDED $?"; sed 's/^/LOG /' program.log; exit 0; fi
  for w in $(xdotool search --onlyvisible --name '^Napaka$' 2>/dev/null); do
    xdotool windowfocus --sync $w key Return 2>/dev/null && { boxes=$((boxes+1)); echo "BOX Napaka"; }
  done
  for w in $(xdotool search --onlyvisible --name '^Nadgradnja baze$' 2>/dev/null); do
    xdotool windowfocus --sync $w key Escape 2>/dev/null && { boxes=$((boxes+1)); echo "BOX Nadgradnja baze"; }
  done
  [ $boxes -ge 3 ] && break
  sleep 0.2
done
sleep 1
kill -0 $pid 2>/dev/null && echo RUNNING
xdotool search --onlyvisible --name '^Kvoro B2B' 2>/dev/null | head -1 | sed 's/^/MAIN /'
kill -TERM $pid
wait $pid
echo "STATUS $?"
)";

TEST(ProgramUnderX, StartedOnAnUnopenableDatabaseWithACurrentSupplierItKeepsRunningAfterTheBoxes) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    TempCurrentDir dir;
    narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, narocilo::currentSupplier(1));

    // An X server of its own: it takes a free display number itself and tells which, so that
    // servers of tests running beside this one are never shared.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(30000));
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(30000))
        display += xvfb.readAllStandardOutput();
    ASSERT_TRUE(display.contains('\n')) << "Xvfb named no display";
    struct StopServer {
        QProcess& p;
        ~StopServer() {
            p.terminate();
            p.waitForFinished(30000);
        }
    } stopServer{xvfb};

    QProcess run;
    run.setWorkingDirectory(dir.path());
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program draws on the X server
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    run.setProcessEnvironment(env);
    run.start(QStringLiteral("bash"), {"-c", QString::fromUtf8(kDriver), "bash", testdb::programFolder() + QStringLiteral("DeridU2D"),
                                       dir.path() + QStringLiteral("/PREMAKNJENA.FDB")});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the driver did not end";
    const QStringList out = QString::fromUtf8(run.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string shown = out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(out.filter(QStringLiteral("BOX ")),
              (QStringList{"BOX Napaka", "BOX Nadgradnja baze", "BOX Napaka"})) << shown;
    EXPECT_TRUE(out.contains(QStringLiteral("RUNNING"))) << shown;
    EXPECT_EQ(out.filter(QStringLiteral("MAIN ")).size(), 1) << shown;
    EXPECT_TRUE(out.contains(QStringLiteral("STATUS 0"))) << shown;
}

} // namespace
