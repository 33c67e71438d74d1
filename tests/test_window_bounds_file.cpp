#include "desktop/WindowBoundsFile.h"

#include "TinyDisk.h"
#include "qt_test_support.h"

#include <QFile>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using windowbounds::WindowBounds;

namespace {

using testsupport::PrintTo;

struct ParseCase {
    const char* name;
    QByteArray contents;
    QList<int> values;
};

class ParseBounds : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseBounds, ReadsTheLeadingIntegerLines) {
    EXPECT_EQ(windowbounds::parseBounds(GetParam().contents), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBounds,
    ::testing::Values(
        ParseCase{"Complete", "10\r\n20\r\n800\r\n600\r\n1\r\n", {10, 20, 800, 600, 1}},
        ParseCase{"NegativeEdges", "-8\r\n-8\r\n1936\r\n1056\r\n1\r\n", {-8, -8, 1936, 1056, 1}},
        ParseCase{"LastLineWithoutBreak", "10\r\n20\r\n800\r\n600\r\n0", {10, 20, 800, 600, 0}},
        ParseCase{"LineFeedsOnly", "10\n20\n800\n600\n0\n", {10, 20, 800, 600, 0}},
        ParseCase{"CarriageReturnsOnly", "10\r20\r800\r600\r0\r", {10, 20, 800, 600, 0}},
        ParseCase{"WidthNotAnInteger", "10\r\n20\r\nabc\r\n600\r\n1\r\n", {10, 20}},
        ParseCase{"FewerThanFiveLines", "10\r\n20\r\n800\r\n", {10, 20, 800}},
        ParseCase{"EmptyLineEndsReading", "10\r\n\r\n800\r\n600\r\n1\r\n", {10}},
        ParseCase{"DecimalFractionIsNotAnInteger", "10\r\n20.5\r\n", {10}},
        ParseCase{"BeyondIntRange", "10\r\n99999999999\r\n", {10}},
        ParseCase{"EmptyFile", "", {}},
        ParseCase{"LinesAfterTheFifthIgnored", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nxyz\r\n", {1, 2, 3, 4, 5}}),
    testsupport::CaseName());

TEST(FormatBounds, FiveDecimalLinesEachEndedByCrLf) {
    EXPECT_EQ(windowbounds::formatBounds({10, 20, 800, 600, true}),
              QByteArray("10\r\n20\r\n800\r\n600\r\n1\r\n"));
    EXPECT_EQ(windowbounds::formatBounds({-8, 0, 1184, 700, false}),
              QByteArray("-8\r\n0\r\n1184\r\n700\r\n0\r\n"));
}

TEST(BoundsFile, WrittenFileReadsBack) {
    TempCurrentDir dir;
    QString error;
    ASSERT_TRUE(windowbounds::writeBoundsFile("b.vsf", {-4, 7, 1024, 768, true}, &error)) << error.toStdString();
    EXPECT_EQ(windowbounds::readBoundsFile("b.vsf"), (QList<int>{-4, 7, 1024, 768, 1}));
}

TEST(BoundsFile, WritingReplacesTheWholeFile) {
    TempCurrentDir dir;
    QFile old("b.vsf");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200, 'x'));
    old.close();
    QString error;
    ASSERT_TRUE(windowbounds::writeBoundsFile("b.vsf", {1, 2, 3, 4, false}, &error));
    QFile written("b.vsf");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1\r\n2\r\n3\r\n4\r\n0\r\n"));
}

TEST(BoundsFile, MissingFileGivesNoValues) {
    TempCurrentDir dir;
    EXPECT_TRUE(windowbounds::readBoundsFile("b.vsf").isEmpty());
}

TEST(BoundsFile, FailedWriteNamesTheFile) {
    TempCurrentDir dir;
    // A folder in the file's place cannot be written over, not even by root.
    ASSERT_TRUE(QDir().mkdir("b.vsf"));
    QString error;
    EXPECT_FALSE(windowbounds::writeBoundsFile("b.vsf", {1, 2, 3, 4, false}, &error));
    EXPECT_TRUE(error.contains("b.vsf")) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Datoteke"))) << error.toStdString();
}

TEST(BoundsFile, AFullDiskKeepsTheEarlierFileAndSaysSo) {
    TinyDisk disk("size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    TempCurrentDir dir;
    QString error;
    ASSERT_TRUE(windowbounds::writeBoundsFile("b.vsf", {10, 20, 800, 600, true}, &error)) << error.toStdString();
    disk.fill();
    // The write fails only when its buffer is flushed; the earlier file must stay as it was.
    EXPECT_FALSE(windowbounds::writeBoundsFile("b.vsf", {1, 2, 3, 4, false}, &error));
    EXPECT_TRUE(error.contains("b.vsf")) << error.toStdString();
    disk.free();
    EXPECT_EQ(windowbounds::readBoundsFile("b.vsf"), (QList<int>{10, 20, 800, 600, 1}));
}

// --- the restored size, applied once the window is framed and in its normal state

// One moment at which the main window tries to apply the size: its client size and frame (whole
// minus client; empty while unframed) then, whether it is in its normal state, and the client
// size it must take (none: leave it).
struct Moment {
    QSize client;
    QSize frame;
    bool normal;
    std::optional<QSize> expected;
};

struct PendingCase {
    const char* name;
    QSize whole; // read from the file; -1 where no value was read
    std::vector<Moment> moments;
    QSize restoredAtTheEnd; // what a window of normal whole size 802 x 625 shows once restored
};

class PendingSize : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingSize, IsAppliedOnceTheWindowIsFramedAndNormal) {
    windowbounds::PendingWholeSize pending;
    pending.set(GetParam().whole);
    int i = 0;
    for (const Moment& m : GetParam().moments) {
        EXPECT_EQ(pending.clientSize(m.client, m.frame, m.normal), m.expected) << "moment " << i;
        ++i;
    }
    EXPECT_EQ(pending.restoredWholeSize(QSize(802, 625)), GetParam().restoredAtTheEnd);
}

const QSize kUnframed(0, 0);
const QSize kWmFrame(2, 25);

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingSize,
    ::testing::Values(
        // Framed when first shown (the offscreen platform, most desktops).
        PendingCase{"FramedWhenShown", {800, 600}, {{{800, 600}, {4, 4}, true, QSize(796, 596)},
                                                    {{796, 596}, {4, 4}, true, std::nullopt}},
                    {802, 625}},
        // An X11 window manager frames the window by its first activation.
        PendingCase{"FramedByTheFirstActivation", {800, 600}, {{{800, 600}, kUnframed, true, std::nullopt},
                                                               {{800, 600}, kWmFrame, true, QSize(798, 575)}},
                    {802, 625}},
        // Started maximized: framed only once maximized; the size waits for the user to restore
        // the window, and until then it is what a restore will show.
        PendingCase{"MaximizedBeforeItWasFramed", {800, 600},
                    {{{800, 600}, kUnframed, true, std::nullopt},
                     {{1280, 999}, kWmFrame, false, std::nullopt},
                     {{800, 600}, kWmFrame, true, QSize(798, 575)}},
                    {802, 625}},
        PendingCase{"NeverRestored", {800, 600}, {{{1280, 999}, kWmFrame, false, std::nullopt}}, {800, 600}},
        PendingCase{"OnlyTheWidthWasRead", {800, -1}, {{{800, 649}, kWmFrame, true, QSize(798, 649)}}, {802, 625}},
        PendingCase{"NothingWasRead", {-1, -1}, {{{1184, 670}, kWmFrame, true, std::nullopt}}, {802, 625}}),
    testsupport::CaseName());

}  // namespace
