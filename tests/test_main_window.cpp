/*
 * Tests TFormMain, the main window: its frame, menu and font, and the background picture stretched
 * over the MDI document area. It also tests the bounds file, which is read at start and written at
 * close as five CRLF-ended lines: x, y, width and height of the whole frame, and a maximized flag.
 * Further tests check that the menu opens one maximized document window at a time. Others check
 * that the schema upgrade runs once at first activation, before the order window opens when a
 * current-supplier file exists. Each test uses a temporary current directory, a LocalStore and a
 * TdmSync link, and documentMakers builds the document windows from them.
 */
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "serverlink/uDMSync.h"

#include "LocalStore.h"
#include "MainWindowMakers.h"
#include "qt_test_support.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <optional>

#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

// Relative names, so the files are read and written in the test's current directory.
const char* const kBoundsFile = "nastavitev_okna.vsf";
const char* const kCurrentSupplierFile = "NastavitveTrenutnaFirma.kvo";
// The size of the document area when no bounds are restored; RestoreBounds checks it whenever a
// case gives -1.
const QSize kDesignedClient(1184, 649);

// A failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A current-supplier file naming a supplier without a record: the order window opens on it without
// asking any server.
void writeCurrentSupplierFile() {
    narocilo::saveCurrentSupplier(kCurrentSupplierFile, narocilo::currentSupplier(1));
}

// Gives an empty array for a missing or unreadable file, which then differs from any expected
// bounds.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected bounds file text; QRect(10, 20, 800, 600) with flag 0 gives
// "10\r\n20\r\n800\r\n600\r\n0\r\n".
QByteArray boundsBytes(const QRect& whole, int flag) {
    return QStringLiteral("%1\r\n%2\r\n%3\r\n%4\r\n%5\r\n")
        .arg(whole.x()).arg(whole.y()).arg(whole.width()).arg(whole.height()).arg(flag)
        .toLatin1();
}

// The document area is found by its object name.
QMdiArea* documentArea(TFormMain& w) {
    return w.findChild<QMdiArea*>(QStringLiteral("Image1"));
}

// The document windows in the order they were opened.
QList<QWidget*> documents(TFormMain& w) {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : documentArea(w)->subWindowList())
        out.append(sub->widget());
    return out;
}

// The one open document window when it is of class T, else null.
template <class T> T* onlyDocument(TFormMain& w) {
    const QList<QWidget*> open = documents(w);
    return open.size() == 1 ? qobject_cast<T*>(open.first()) : nullptr;
}

// Matches the exact text of a top-level menu bar action; when nothing matches it records a
// non-fatal failure and returns null.
QAction* menuItem(TFormMain& w, const QString& caption) {
    for (QAction* item : w.menuBar()->actions())
        if (item->text() == caption)
            return item;
    ADD_FAILURE() << "no menu item " << caption.toStdString();
    return nullptr;
}

// Chooses a menu item that opens a document window; returns the one document window open
// afterwards.
QWidget* choose(TFormMain& w, const QString& caption) {
    menuItem(w, caption)->trigger();
    // Without delivering the queued call, the new document window would not yet exist when
    // onlyDocument looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the menu's handler runs after the choice
    return onlyDocument<QWidget>(w);
}

void showAndActivate(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Moves the activation to another window and back.
void activateAgain(QWidget& w) {
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Processes events while polling and gives up after 5000 ms, returning false.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 5000);
}

class MainWindow : public ::testing::Test {
protected:
    TempCurrentDir dir;
    // Declared before link, which takes the address of store.dm during construction.
    LocalStore store; // the settings window works on it
    TdmSync link{&store.dm};
};

// Checks that the menu bar holds three plain actions, with no submenus and no shortcuts, and that
// the document area is the central widget.
TEST_F(MainWindow, FrameMenuAndCaption) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kvoro B2B (v. 1.3)"));
    EXPECT_EQ(w.menuBar()->objectName(), QStringLiteral("MainMenu1"));
    QStringList captions, names;
    for (QAction* item : w.menuBar()->actions()) {
        captions << item->text();
        names << item->objectName();
        EXPECT_EQ(item->menu(), nullptr) << item->text().toStdString();
        EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"Naročila", "Nastavitve", "Izhod"}));
    EXPECT_EQ(names, (QStringList{"Narocilo1", "Nastavitve1", "Izhod1"}));
    EXPECT_EQ(w.centralWidget(), documentArea(w));
    EXPECT_EQ(w.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(w.font().pixelSize(), 11);
}

// The background picture fills the document area, stretched without keeping its proportions:
// points at the same fraction of the area and of the picture have the same colour.
TEST_F(MainWindow, PictureIsStretchedToTheDocumentArea) {
    const QImage picture(QStringLiteral(":/desktop/images/Image1.jpg"));
    ASSERT_EQ(picture.size(), QSize(1680, 1050));
    // A colour picture is needed so that the channel distances below can tell positions apart.
    ASSERT_FALSE(picture.isGrayscale());

    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    // Two clients with opposite proportions show that the picture is stretched on each axis
    // separately rather than kept at its aspect.
    for (QSize client : {QSize(1000, 250), QSize(300, 700)}) {
        // Adds the frame's extra size to the wanted client size, so that the document area itself
        // becomes exactly that size; the wait covers a window system that resizes asynchronously.
        w.resize(client + (w.size() - documentArea(w)->size()));
        ASSERT_TRUE(waitFor([&] { return documentArea(w)->size() == client; }));
        QWidget* viewport = documentArea(w)->viewport();
        const QImage shown = viewport->grab().toImage();
        for (QPointF f : {QPointF(0.03, 0.03), QPointF(0.97, 0.03), QPointF(0.03, 0.97),
                          QPointF(0.97, 0.97), QPointF(0.5, 0.5), QPointF(0.2, 0.8)}) {
            // The same fraction maps into each image; for client 1000x250 at (0.97, 0.03) the
            // pixel is (969, 7), and in the picture (1628, 31).
            const QColor a = shown.pixelColor(int(f.x() * (shown.width() - 1)), int(f.y() * (shown.height() - 1)));
            const QColor b = picture.pixelColor(int(f.x() * (picture.width() - 1)), int(f.y() * (picture.height() - 1)));
            // The sum of RGB channel differences is kept under 40, which leaves room for scaling
            // and JPEG artefacts.
            const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                 std::abs(a.blue() - b.blue());
            EXPECT_LT(distance, 40) << "client " << client.width() << "x" << client.height() << " at "
                                    << f.x() << "," << f.y();
        }
    }
}

// --- restoring the bounds

struct RestoreCase {
    const char* name;
    std::optional<QByteArray> file;  // none: no bounds file
    std::optional<QPoint> position;  // of the whole window; none: where the platform puts it
    int wholeWidth;                  // -1: the designed client width
    int wholeHeight;                 // -1: the designed client height
};

class RestoreBounds : public MainWindow, public ::testing::WithParamInterface<RestoreCase> {};

// None of these cases may open maximized; a width or height given as -1 is checked against the
// designed client size instead.
TEST_P(RestoreBounds, AppliesTheValuesBeforeTheFirstBadLine) {
    const RestoreCase& c = GetParam();
    if (c.file)
        writeFile(kBoundsFile, *c.file);
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    EXPECT_FALSE(w.isMaximized());
    if (c.position) {
        EXPECT_EQ(w.frameGeometry().topLeft(), *c.position);
    }
    if (c.wholeWidth >= 0)
        EXPECT_EQ(w.frameGeometry().width(), c.wholeWidth);
    else
        EXPECT_EQ(documentArea(w)->width(), kDesignedClient.width());
    if (c.wholeHeight >= 0)
        EXPECT_EQ(w.frameGeometry().height(), c.wholeHeight);
    else
        EXPECT_EQ(documentArea(w)->height(), kDesignedClient.height());
}

// Lines are applied up to the first bad or missing one: a non-integer width keeps only the
// position, so its flag 1 is ignored; a missing height keeps width 800; only flag 1 maximizes, so
// 2 or a missing flag does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreBounds,
    ::testing::Values(
        RestoreCase{"NoFileKeepsTheDesignedSize", std::nullopt, std::nullopt, -1, -1},
        RestoreCase{"AllFiveLines", "10\r\n20\r\n800\r\n600\r\n0\r\n", QPoint(10, 20), 800, 600},
        RestoreCase{"WidthNotAnInteger", "10\r\n20\r\nabc\r\n600\r\n1\r\n", QPoint(10, 20), -1, -1},
        RestoreCase{"HeightMissing", "10\r\n20\r\n800\r\n", QPoint(10, 20), 800, -1},
        RestoreCase{"FlagTwoIsNotMaximized", "10\r\n20\r\n800\r\n600\r\n2\r\n", QPoint(10, 20), 800, 600},
        RestoreCase{"FlagMissing", "10\r\n20\r\n800\r\n600\r\n", QPoint(10, 20), 800, 600}),
    testsupport::CaseName());

// The restored bounds survive maximizing, so showNormal returns to them; because the window is not
// maximized at close, the written flag is 0.
TEST_F(MainWindow, MaximizedFileOpensMaximizedAndRestoresToItsBoundsWhichClosingWritesBack) {
    writeFile(kBoundsFile, "10\r\n20\r\n800\r\n600\r\n1\r\n");
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    EXPECT_TRUE(w.isMaximized());
    w.showNormal();
    ASSERT_TRUE(waitFor([&] { return !w.isMaximized() && w.frameGeometry() == QRect(10, 20, 800, 600); }))
        << "whole window after un-maximizing: " << w.frameGeometry().x() << "," << w.frameGeometry().y()
        << " " << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    // What the user saw again is what the file keeps.
    ASSERT_TRUE(w.close());
    EXPECT_EQ(readFile(kBoundsFile), QByteArray("10\r\n20\r\n800\r\n600\r\n0\r\n"));
}

// --- writing the bounds

TEST_F(MainWindow, RestoredBoundsAreWrittenBackUnchanged) {
    // Three open-and-close runs in a row prove that reading and writing the bounds are exact
    // inverses.
    const QByteArray bounds = "10\r\n20\r\n800\r\n600\r\n0\r\n";
    writeFile(kBoundsFile, bounds);
    for (int run = 0; run < 3; ++run) {
        TFormMain w(documentMakers(store.dm, link));
        showAndActivate(w);
        ASSERT_TRUE(w.close());
        EXPECT_EQ(readFile(kBoundsFile), bounds) << "run " << run;
    }
}

// The whole frame geometry is written, not the client area, and closing leaves the window where it
// was.
TEST_F(MainWindow, ClosingWritesTheWholeWindowBounds) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    w.move(30, 40);
    ASSERT_TRUE(waitFor([&] { return w.frameGeometry().topLeft() == QPoint(30, 40); }));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(readFile(kBoundsFile), boundsBytes(w.frameGeometry(), 0));
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(30, 40));
}

TEST_F(MainWindow, ClosingWhileMaximizedWritesMaximizedBoundsAndOne) {
    writeFile(kBoundsFile, "10\r\n20\r\n800\r\n600\r\n0\r\n");
    {
        TFormMain w(documentMakers(store.dm, link));
        showAndActivate(w);
        w.showMaximized();
        // Waiting until the frame differs from the restored bounds makes sure the maximize has
        // taken effect before closing.
        ASSERT_TRUE(waitFor([&] { return w.isMaximized() && w.frameGeometry() != QRect(10, 20, 800, 600); }));
        ASSERT_TRUE(w.close());
        // Maximized bounds are written with flag 1, so the next window opens maximized.
        EXPECT_EQ(readFile(kBoundsFile), boundsBytes(w.frameGeometry(), 1));
    }
    TFormMain next(documentMakers(store.dm, link));
    showAndActivate(next);
    EXPECT_TRUE(next.isMaximized());
}

struct MinimizedCase {
    const char* name;
    bool maximizedFirst;
};

class ClosingMinimized : public MainWindow, public ::testing::WithParamInterface<MinimizedCase> {};

// A minimized window writes its restored bounds with flag 0, even when it was maximized before
// minimizing, so the next window opens normal at 10, 20, 800x600.
TEST_P(ClosingMinimized, WritesTheRestoredBoundsAndZero) {
    writeFile(kBoundsFile, "10\r\n20\r\n800\r\n600\r\n0\r\n");
    {
        TFormMain w(documentMakers(store.dm, link));
        showAndActivate(w);
        if (GetParam().maximizedFirst) {
            w.showMaximized();
            ASSERT_TRUE(waitFor([&] { return w.isMaximized(); }));
        }
        w.showMinimized();
        ASSERT_TRUE(waitFor([&] { return w.isMinimized(); }));
        ASSERT_TRUE(w.close());
        EXPECT_EQ(readFile(kBoundsFile), QByteArray("10\r\n20\r\n800\r\n600\r\n0\r\n"));
    }
    TFormMain next(documentMakers(store.dm, link));
    showAndActivate(next);
    EXPECT_FALSE(next.isMaximized());
    EXPECT_FALSE(next.isMinimized());
    EXPECT_EQ(next.frameGeometry(), QRect(10, 20, 800, 600));
}

// The two cases minimize from the normal state and from the maximized state.
INSTANTIATE_TEST_SUITE_P(Cases, ClosingMinimized,
                         ::testing::Values(MinimizedCase{"FromNormal", false},
                                           MinimizedCase{"FromMaximized", true}),
                         testsupport::CaseName());

// When the write fails, close returns false after one modal message naming the file, and both the
// main window and the order window stay open; once the folder is gone, closing succeeds and writes
// the bounds.
TEST_F(MainWindow, FailedWriteShowsTheErrorAndKeepsEverythingOpen) {
    // A folder in the file's place cannot be written over, not even by root.
    ASSERT_TRUE(QDir().mkdir(kBoundsFile));
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    QPointer<QWidget> order = choose(w, "Naročila");
    ASSERT_FALSE(order.isNull());
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(w.close());
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().contains(kBoundsFile)) << answerer.texts.first().toStdString();
    }
    EXPECT_TRUE(w.isVisible());
    ASSERT_FALSE(order.isNull());
    EXPECT_TRUE(order->isVisible());

    ASSERT_TRUE(QDir().rmdir(kBoundsFile));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readFile(kBoundsFile), boundsBytes(w.frameGeometry(), 0));
}

// Izhod writes the bounds, hides the main window and closes the settings window once; the settings
// window is freed later, which the wait allows for.
TEST_F(MainWindow, IzhodWritesTheBoundsAndClosesTheDocumentWindow) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    QPointer<QWidget> settings = choose(w, "Nastavitve");
    ASSERT_FALSE(settings.isNull());
    CloseCounter counter(settings);
    menuItem(w, "Izhod")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(counter.closes, 1);
    EXPECT_TRUE(waitFor([&] { return settings.isNull(); }));
    EXPECT_EQ(readFile(kBoundsFile), boundsBytes(w.frameGeometry(), 0));
}

// --- document windows

TEST_F(MainWindow, MenuOpensEachWindowMaximizedAsTheOnlyDocument) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    QPointer<QWidget> order = choose(w, "Naročila");
    ASSERT_NE(qobject_cast<TfrmNarocilo*>(order), nullptr);
    EXPECT_TRUE(documentArea(w)->subWindowList().first()->isMaximized());

    CloseCounter counter(order);
    QPointer<QWidget> settings = choose(w, "Nastavitve");
    // Closed, through its own closing, and freed before the menu item returns.
    EXPECT_EQ(counter.closes, 1);
    EXPECT_TRUE(order.isNull());
    ASSERT_NE(qobject_cast<TfrmSettings*>(settings), nullptr);
    EXPECT_TRUE(documentArea(w)->subWindowList().first()->isMaximized());

    EXPECT_NE(qobject_cast<TfrmNarocilo*>(choose(w, "Naročila")), nullptr);
    EXPECT_TRUE(settings.isNull());
}

class ChoosingTheOpenWindow : public MainWindow, public ::testing::WithParamInterface<const char*> {};

// Choosing the item of the window already open returns that same window and closes nothing.
TEST_P(ChoosingTheOpenWindow, ChangesNothing) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    const QString caption = QString::fromUtf8(GetParam());
    QPointer<QWidget> open = choose(w, caption);
    ASSERT_FALSE(open.isNull());
    CloseCounter counter(open);
    EXPECT_EQ(choose(w, caption), open.data());
    EXPECT_EQ(counter.closes, 0);
}

INSTANTIATE_TEST_SUITE_P(MenuItems, ChoosingTheOpenWindow, ::testing::Values("Naročila", "Nastavitve"),
                         [](const auto& info) { return info.index == 0 ? "Narocila" : "Nastavitve"; });

// Closing the MDI frame frees both the frame and the window inside it, empties the area, and lets
// the same item open a new window.
TEST_F(MainWindow, ClosedDocumentWindowFreesItselfAndCanOpenAgain) {
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    QPointer<QWidget> order = choose(w, "Naročila");
    ASSERT_FALSE(order.isNull());
    QPointer<QMdiSubWindow> frame = documentArea(w)->subWindowList().first();
    frame->close();
    EXPECT_TRUE(waitFor([&] { return order.isNull() && frame.isNull(); }));
    EXPECT_TRUE(documents(w).isEmpty());
    EXPECT_NE(qobject_cast<TfrmNarocilo*>(choose(w, "Naročila")), nullptr);
}

// --- first activation

struct StartCase {
    const char* name;
    bool currentSupplierFile;
};

class FirstActivation : public MainWindow, public ::testing::WithParamInterface<StartCase> {};

// The upgrade runs exactly once, at the first activation, and later activations do not run it
// again; the order window opens after it, and only when a current-supplier file exists.
TEST_P(FirstActivation, UpgradesOnceThenOpensTheOrderWindowWhenASupplierWasChosen) {
    if (GetParam().currentSupplierFile)
        writeCurrentSupplierFile();
    TFormMain w(documentMakers(store.dm, link));
    int upgrades = 0;
    w.setSchemaUpgrade([&] {
        ++upgrades;
        EXPECT_TRUE(documents(w).isEmpty()) << "the order window opens only after the upgrade";
        return QStringLiteral("OK");
    });
    showAndActivate(w);
    EXPECT_EQ(upgrades, 1);
    activateAgain(w);
    activateAgain(w);
    EXPECT_EQ(upgrades, 1);
    if (GetParam().currentSupplierFile)
        EXPECT_NE(onlyDocument<TfrmNarocilo>(w), nullptr);
    else
        EXPECT_TRUE(documents(w).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstActivation,
                         ::testing::Values(StartCase{"WithCurrentSupplierFile", true},
                                           StartCase{"WithoutCurrentSupplierFile", false}),
                         testsupport::CaseName());

// Drops the activation events of a window, as a window system without a window manager does
// not activate it.
class ActivationBlocker : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

// Even with no activation events, showing the window is enough to run the upgrade once and open
// the order window.
TEST_F(MainWindow, FirstActivationRunsOnceShownEvenWithoutAnActivation) {
    writeCurrentSupplierFile();
    TFormMain w(documentMakers(store.dm, link));
    ActivationBlocker blocker;
    w.installEventFilter(&blocker);
    int upgrades = 0;
    w.setSchemaUpgrade([&] {
        ++upgrades;
        return QStringLiteral("OK");
    });
    w.show();
    ASSERT_TRUE(waitFor([&] { return !documents(w).isEmpty(); }));
    EXPECT_EQ(upgrades, 1);
    EXPECT_NE(onlyDocument<TfrmNarocilo>(w), nullptr);
}

// The upgrade activates the window again from inside itself, and that nested activation does not
// start a second run.
TEST_F(MainWindow, ActivationDuringTheUpgradeDoesNotStartItAgain) {
    writeCurrentSupplierFile();
    TFormMain w(documentMakers(store.dm, link));
    int upgrades = 0;
    w.setSchemaUpgrade([&] {
        ++upgrades;
        activateAgain(w);
        return QStringLiteral("OK");
    });
    showAndActivate(w);
    EXPECT_EQ(upgrades, 1);
    EXPECT_NE(onlyDocument<TfrmNarocilo>(w), nullptr);
}

// The callback records how many documents are open while the upgrade's message box is up, which
// must be 0; the single recorded text shows that no second window repeats the returned text.
TEST_F(MainWindow, FailedUpgradeIsShownBeforeTheOrderWindowOpens) {
    writeCurrentSupplierFile();
    TFormMain w(documentMakers(store.dm, link));
    // The upgrade reports its failure in a modal window of its own.
    w.setSchemaUpgrade([] {
        const QString rez = QStringLiteral("Napaka pri nadgradnji baze.");
        QMessageBox::critical(nullptr, QStringLiteral("Nadgradnja"), rez);
        return rez;
    });
    std::optional<qsizetype> documentsWhileShown;
    ModalAnswerer answerer([&](QWidget*) { documentsWhileShown = documents(w).size(); });
    // The modal window takes the activation; the order window opens once it is closed.
    w.show();
    ASSERT_TRUE(waitFor([&] { return !documents(w).isEmpty(); }));
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Napaka pri nadgradnji baze.")});
    EXPECT_EQ(documentsWhileShown, 0);
    EXPECT_NE(onlyDocument<TfrmNarocilo>(w), nullptr);
}

// With no upgrade set, the order window opens and no modal window appears.
TEST_F(MainWindow, WithoutAnUpgradeTheOrderWindowStillOpens) {
    writeCurrentSupplierFile();
    ModalAnswerer answerer;
    TFormMain w(documentMakers(store.dm, link));
    showAndActivate(w);
    EXPECT_NE(onlyDocument<TfrmNarocilo>(w), nullptr);
    EXPECT_TRUE(answerer.texts.isEmpty());
}

}  // namespace
