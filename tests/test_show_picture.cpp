// The picture viewer: its window, the picture scaled to fit, and its place on the screen.

#include "CaseName.h"
#include "qt_test_support.h"

#include "desktop/uShowPicture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ShowPicture, IsAnUncaptionedWindowOfItsDesignedSize) {
    // The window has no title and a fixed size of 635×510. It stays hidden until show(), is not
    // modal, and its image widget covers the whole client rectangle.
    TfrmShowPicture w;
    EXPECT_TRUE(w.isWindow());
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(w.size(), QSize(635, 510));
    EXPECT_FALSE(w.isVisible());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.cxImage1->geometry(), w.rect()); // the image fills the window
}

TEST(ShowPicture, AssignPictureCopiesJAndOutlivesIt) {
    TfrmShowPicture w;
    w.J = std::make_unique<picture::Picture>(picture::Picture{2, 1, QByteArray("\xFF\x00\x00\x00\x00\xFF", 6)});
    // AssignPicture keeps its own copy, so the shown image stays intact after J is reset. Sampling
    // at 1/8 and 7/8 of the width keeps away from the middle, where scaling may blend the two
    // colours.
    w.AssignPicture();
    w.J.reset();
    const QImage shown = w.cxImage1->picture();
    ASSERT_EQ(shown.size(), QSize(2, 1));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 255));
    // Drawn: the left half red, the right half blue, scaled to the window.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage grabbed = w.cxImage1->grab().toImage();
    EXPECT_EQ(grabbed.pixel(grabbed.width() / 8, grabbed.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(grabbed.pixel(grabbed.width() * 7 / 8, grabbed.height() / 2), qRgb(0, 0, 255));
}

struct FitCase {
    std::string name;
    QSize picture, box;
    QRect drawn;
};

class FittedPicture : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedPicture, KeepsProportionsCentred) {
    // Scale is the smaller of the width and height ratios, and the leftover space is split evenly.
    // For 320×240 in 635×510 the scale is 635/320, so the height becomes 476 and the top
    // (510−476)/2 = 17. A 0×0 picture gives a null rectangle.
    EXPECT_EQ(ScaledPicture::fittedRect(GetParam().picture, GetParam().box), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FittedPicture,
                         ::testing::Values(FitCase{"WideInTall", {320, 240}, {635, 510}, {0, 17, 635, 476}},
                                           FitCase{"TallInWide", {100, 200}, {635, 510}, {190, 0, 255, 510}},
                                           FitCase{"SmallGrowsToFit", {10, 10}, {100, 50}, {25, 0, 50, 50}},
                                           FitCase{"NoPicture", {0, 0}, {100, 50}, {}}),
                         CaseName());

TEST(ShowPicture, CentredOnTheScreenRemainderDropped) {
    // Halves are truncated toward zero: (1920−639)/2 = 640.5 becomes 640. When the window is
    // larger than the screen, (800−1001)/2 = −100.5 becomes −100, not −101, and the position goes
    // negative.
    EXPECT_EQ(centredOnScreen({1920, 1080}, {639, 514}), QPoint(640, 283));
    EXPECT_EQ(centredOnScreen({800, 800}, {1001, 900}), QPoint(-100, -50));
}

} // namespace
