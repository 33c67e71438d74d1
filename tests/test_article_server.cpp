// The article panel's work with the supplier's server: the code-list refresh button and the
// article picture in the viewer, against the supplier test server.

#include "ArticlePanelFixture.h"
#include "CaseName.h"
#include "JpegSamples.h"

#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

namespace {

using testsupport::PrintTo;

const QString kRefresh = QString::fromUtf8("Osveži artikle in zalogo");

class ArticleServer : public ArticlePanelTest {
protected:
    void pressRefresh() {
        QTest::mouseClick(child<QToolButton>("btnRefresh"), Qt::LeftButton);
        settle();
    }
    QVariant refreshedAt(int supplier) {
        return scalar(QStringLiteral("SELECT CAS_ZADNJE_OSVEZITVE FROM DOBAVITELJ WHERE SIFRA = %1").arg(supplier));
    }
};

// What the window shows while the refresh runs, sampled from the event loop that the refresh turns.
struct DuringRefresh {
    bool waitCursor = false, barShown = false, treeEmpty = false, labelShown = false;
};

TEST_F(ArticleServer, TheRefreshBringsTheCodeListsWithProgressAndWritesTheDate) {
    openWindow(1);
    ASSERT_EQ(shownCount(), 0);
    DuringRefresh seen;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            seen.waitCursor = true;
        seen.barShown = seen.barShown || child<QProgressBar>("progressPrenos")->isVisible();
        seen.treeEmpty = seen.treeEmpty || model()->rowCount() == 0;
        seen.labelShown = seen.labelShown || child<QLabel>("lblStatusPrenos")->isVisible();
    });
    sampler.start(0);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    pressRefresh();
    sampler.stop();

    EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    EXPECT_TRUE(seen.waitCursor);
    EXPECT_TRUE(seen.barShown);
    EXPECT_TRUE(seen.treeEmpty);
    EXPECT_TRUE(seen.labelShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(child<QProgressBar>("progressPrenos")->isVisible());
    EXPECT_FALSE(child<QLabel>("lblStatusPrenos")->isVisible());
    // The date is written and shown; the tree holds the new articles.
    const QDateTime at = refreshedAt(1).toDateTime();
    EXPECT_GE(at, before);
    EXPECT_EQ(child<QLabel>("lblCasOsvezitve")->text(), QLocale().toString(at, QLocale::ShortFormat));
    EXPECT_EQ(shownCount(), kArticles);
    EXPECT_EQ(model()->rowCount(), 8);
    // The basket's article list was opened again with them.
    EXPECT_EQ(child<data::DataSet>("qArtZaloga2")->recordCount(), kArticles);
}

TEST_F(ArticleServer, WithoutASupplierTheRefreshAsksForOne) {
    openWindow(0);
    pressRefresh();
    EXPECT_EQ(answerer->texts, QStringList{QStringLiteral("Izberite podjetje!")});
    EXPECT_EQ(server().executions(), 0);
}

TEST_F(ArticleServer, AFailedRefreshIsShownKeepsTheDateAndReloadsTheTreeFromTheTables) {
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'L', 'Lokalna')");
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, ZALOGA) VALUES (2, 'L1', 'Ostane', 'L', 1)");
    openWindow(2);
    answerer->texts.clear(); // the open lines and status of an unreachable server
    ASSERT_EQ(shownCount(), 1);

    pressRefresh();

    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_TRUE(answerer->texts[0].startsWith(QString::fromUtf8("odpri_q: Napaka pri klicu servisa, preverite strežnik "
                                                             "127.0.0.1 na portu: %1")
                                               .arg(deadPort)))
        << qPrintable(answerer->texts[0]);
    EXPECT_TRUE(refreshedAt(2).isNull());
    EXPECT_TRUE(child<QLabel>("lblCasOsvezitve")->text().isEmpty());
    EXPECT_EQ(shownCount(), 1);
    EXPECT_EQ(rowOf("L1") >= 0, true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Other work asked for while the refresh runs (the real price, a picture, another refresh, a
// search) is refused by the busy window: no box, no server call, and the refresh loses nothing.
TEST_F(ArticleServer, WorkAskedForDuringTheRefreshIsRefusedAndNothingIsLost) {
    fillFromServer();
    openWindow(1);
    search("000010");
    clickNode("000010");
    const int callsBefore = server().executions();
    QStringList asked;
    QTimer interrupt;
    interrupt.setSingleShot(true);
    QObject::connect(&interrupt, &QTimer::timeout, [&] {
        for (QAction* a : child<QMenu>("PopupMenuArtTree")->actions()) {
            a->trigger();
            asked << a->text();
        }
        child<QToolButton>("btnRefresh")->defaultAction()->trigger();
        child<QToolButton>("btnSearch")->defaultAction()->trigger();
    });
    interrupt.start(0);

    pressRefresh();
    settle();

    EXPECT_EQ(asked.size(), 2) << "the event loop did not turn during the refresh";
    EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    EXPECT_EQ(server().executions(), callsBefore + 3); // the refresh's own three queries
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 AND RABAT_ART_KUP = 1").toInt(),
              kArticles);
    EXPECT_FALSE(refreshedAt(1).isNull());
    EXPECT_EQ(shownCount(), 1); // the search of the refresh's end, with the text as it stood
}

// ---- the picture

struct PictureCase {
    std::string name;
    std::optional<QByteArray> serverBytes; // what DBGETIMAGE answers instead of the picture
    std::optional<QString> rezText;        // the result text the server answers instead
    QString sifra;                         // the node whose picture is asked for
    QString box;                           // the start of the box's text; empty for none
    bool viewerShown;
    QSize shown; // the picture in the viewer; empty for none
};

class Picture : public ArticleServer, public testing::WithParamInterface<PictureCase> {};

TEST_P(Picture, IsShownInTheViewerOrItsFailureInABox) {
    const PictureCase& c = GetParam();
    fillFromServer();
    openWindow(1);
    search("0000");
    testserver::Control control;
    control.pictureBytes = c.serverBytes;
    control.rezText = c.rezText;
    steer(control);

    choose(popupOn(c.sifra), QString::fromUtf8("Pokaži sliko"));

    if (c.box.isEmpty())
        EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    else {
        ASSERT_EQ(answerer->texts.size(), 1);
        EXPECT_TRUE(answerer->texts[0].startsWith(c.box)) << qPrintable(answerer->texts[0]);
    }
    EXPECT_EQ(viewer.isVisible(), c.viewerShown);
    if (c.viewerShown) {
        // In the middle of the screen, the remainder of each half dropped; not modal.
        const QSize screen = viewer.screen()->size();
        EXPECT_EQ(viewer.pos(), QPoint((screen.width() - viewer.frameGeometry().width()) / 2,
                                       (screen.height() - viewer.frameGeometry().height()) / 2));
        EXPECT_FALSE(viewer.isModal());
    }
    if (c.shown.isEmpty())
        EXPECT_TRUE(viewer.cxImage1->picture().isNull());
    else
        EXPECT_EQ(viewer.cxImage1->picture().size(), c.shown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QByteArray sample(jpegsamples::Options o) { return jpegsamples::write(jpegsamples::quadrants(64, 48), o); }

jpegsamples::Options sideways() {
    jpegsamples::Options o;
    o.orientation = 6;
    return o;
}

jpegsamples::Options cmyk() {
    jpegsamples::Options o;
    o.colours = jpegsamples::Colours::AdobeCmyk;
    return o;
}

QByteArray bomb() {
    jpegsamples::Options o;
    o.progressive = true;
    return jpegsamples::withRepeatedLastScan(sample(o), 100'000);
}

QByteArray cutShort() {
    const QByteArray whole = jpegsamples::write(jpegsamples::photo(64, 48));
    return whole.left(whole.size() * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Picture,
    testing::Values(
        PictureCase{"ArticlePicture", std::nullopt, std::nullopt, "000005", QString(), true, {320, 240}},
        PictureCase{"NotAJpegFile", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), std::nullopt, "000005",
                    QStringLiteral("Slike ni mogoče prebrati: Not a JPEG file: starts with 0x89 0x50"), true, {}},
        PictureCase{"EmptyAnswer", QByteArray(), std::nullopt, "000005", QStringLiteral("Slike ni mogoče prebrati: "),
                    true, {}},
        PictureCase{"GroupCodeTheServerDoesNotKnow", std::nullopt, std::nullopt, "G03",
                    QStringLiteral("Slika artikla G03 ne obstaja."), false, {}},
        PictureCase{"ServerResultText", std::nullopt, QStringLiteral("Slike ni na strežniku."), "000005",
                    QStringLiteral("Slike ni na strežniku."), false, {}},
        PictureCase{"PhonePhotoSideways", sample(sideways()), std::nullopt, "000005", QString(), true, {48, 64}},
        PictureCase{"Cmyk", sample(cmyk()), std::nullopt, "000005", QString(), true, {64, 48}},
        PictureCase{"DecompressionBomb", bomb(), std::nullopt, "000005",
                    QStringLiteral("Slike ni mogoče prikazati: zapisana je v več kot 50 prehodih"), true, {}},
        PictureCase{"CutShort", cutShort(), std::nullopt, "000005",
                    QStringLiteral("Slika je nepopolna: datoteka se konča pred koncem slike"), true, {64, 48}}),
    testsupport::CaseName());

// A picture that cannot be shown does not leave the one before it in the viewer.
TEST_F(ArticleServer, ARefusedPictureReplacesTheOneShownBefore) {
    fillFromServer();
    openWindow(1);
    search("0000");
    choose(popupOn("000005"), QString::fromUtf8("Pokaži sliko"));
    ASSERT_EQ(viewer.cxImage1->picture().size(), QSize(320, 240));
    testserver::Control control;
    control.pictureBytes = bomb();
    steer(control);
    choose(popupOn("000006"), QString::fromUtf8("Pokaži sliko"));
    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.cxImage1->picture().isNull());
}

TEST_F(ArticleServer, AnUnreachableServerGivesTheConnectFailureForThePicture) {
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'L', 'Lokalna')");
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, ZALOGA) VALUES (2, 'L1', 'Ostane', 'L', 1)");
    openWindow(2);
    answerer->texts.clear();
    choose(popupOn("L1"), QString::fromUtf8("Pokaži sliko"));
    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_TRUE(answerer->texts[0].startsWith(QStringLiteral("odpri_q: "))) << qPrintable(answerer->texts[0]);
    EXPECT_FALSE(viewer.isVisible());
}

} // namespace
