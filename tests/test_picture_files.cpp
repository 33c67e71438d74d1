// Pictures as cameras and image programs write them, read with the program's decoder: colour
// spaces, progressive files, restart markers, EXIF orientation, files cut short, and files of far
// more scans than any encoder writes.

#include "platform/picture/Jpeg.h"
#include "platform/picture/Orientation.h"

#include "CaseName.h"
#include "JpegSamples.h"

#include <QImage>
#include <gtest/gtest.h>

using jpegsamples::Colours;
using jpegsamples::kQuadrantColours;
using jpegsamples::Options;
using picture::decodeJpeg;
using picture::Picture;
using picture::PictureError;

namespace {

// copy() makes the returned image own its pixels. Callers such as asImage(decodeJpeg(...)) pass a
// temporary Picture that is destroyed right after the call.
QImage asImage(const Picture& p) {
    return QImage(reinterpret_cast<const uchar*>(p.rgb.constData()), p.width, p.height, p.width * 3,
                  QImage::Format_RGB888)
        .copy();
}

QRgb grey(QRgb c) {
    // These are the luma weights of JPEG's YCbCr. They sum to 1.0, so white stays at 255. For
    // example, (255, 0, 0) gives qRound(76.245) = 76.
    const int y = qRound(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
    return qRgb(y, y, y);
}

// The default tolerance of 10 can be narrowed per call, for example to 6 or 4, or widened to 40.
void expectNear(const QImage& image, int x, int y, QRgb expected, int tolerance = 10) {
    const QRgb got = image.pixel(x, y);
    EXPECT_NEAR(qRed(got), qRed(expected), tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(qGreen(got), qGreen(expected), tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(qBlue(got), qBlue(expected), tolerance) << "at " << x << "," << y;
}

// The colour in the middle of each quadrant: top left, top right, bottom left, bottom right.
void expectQuadrants(const QImage& image, const QRgb (&corners)[4], int tolerance = 10) {
    // Integer division picks the quadrant middles. For 96 × 64 these are (24,16), (72,16), (24,48)
    // and (72,48).
    const int w = image.width(), h = image.height();
    expectNear(image, w / 4, h / 4, corners[0], tolerance);
    expectNear(image, w * 3 / 4, h / 4, corners[1], tolerance);
    expectNear(image, w / 4, h * 3 / 4, corners[2], tolerance);
    expectNear(image, w * 3 / 4, h * 3 / 4, corners[3], tolerance);
}

// kQuadrantColours is indexed [row][column], so R, G, B and W are the top-left, top-right,
// bottom-left and bottom-right colours that expectQuadrants checks in that order.
constexpr QRgb R = kQuadrantColours[0][0], G = kQuadrantColours[0][1], B = kQuadrantColours[1][0],
               W = kQuadrantColours[1][1];

// ---- what encoders write

struct EncoderCase {
    std::string name;
    Options options;
    int scans; // what libjpeg's encoder writes: the facts behind the scan limit
};

class EncodedFile : public testing::TestWithParam<EncoderCase> {};

TEST_P(EncodedFile, ShowsInItsColoursInPlace) {
    const EncoderCase& c = GetParam();
    const QByteArray file = jpegsamples::write(jpegsamples::quadrants(96, 64), c.options);
    // The scan count is checked before decoding. If the encoder changes how many scans it writes,
    // this fails first.
    EXPECT_EQ(jpegsamples::scanCount(file), c.scans);
    const Picture p = decodeJpeg(file);
    ASSERT_EQ(p.width, 96);
    ASSERT_EQ(p.height, 64);
    EXPECT_FALSE(p.incomplete);
    const bool isGrey = c.options.colours == Colours::Grey;
    // A grey file keeps only luma, so R, G and B are expected as their grey() values. W needs no
    // conversion, because grey() leaves white unchanged.
    const QRgb expected[4] = {isGrey ? grey(R) : R, isGrey ? grey(G) : G, isGrey ? grey(B) : B, W};
    expectQuadrants(asImage(p), expected);
}

// This helper and the two below change a copy of Options and return it, so they can be nested, as
// in fullChroma(colours(...)).
Options colours(Colours c, bool progressive = false) {
    Options o;
    o.colours = c;
    o.progressive = progressive;
    return o;
}

Options withRestarts(Options o, int rows) {
    o.restartRows = rows;
    return o;
}

Options fullChroma(Options o) {
    o.fullChroma = true;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodedFile,
    testing::Values(EncoderCase{"Baseline", colours(Colours::YCbCr), 1},
                    EncoderCase{"Progressive", colours(Colours::YCbCr, true), 10},
                    EncoderCase{"ProgressiveFullChroma", fullChroma(colours(Colours::YCbCr, true)), 10},
                    EncoderCase{"Grey", colours(Colours::Grey), 1},
                    EncoderCase{"GreyProgressive", colours(Colours::Grey, true), 6},
                    EncoderCase{"RestartEveryRow", withRestarts(colours(Colours::YCbCr), 1), 1},
                    EncoderCase{"ProgressiveWithRestarts", withRestarts(colours(Colours::YCbCr, true), 2), 10},
                    EncoderCase{"AdobeCmyk", colours(Colours::AdobeCmyk), 1},
                    EncoderCase{"AdobeCmykProgressive", colours(Colours::AdobeCmyk, true), 18},
                    EncoderCase{"AdobeYcck", colours(Colours::AdobeYcck), 1},
                    EncoderCase{"PlainCmyk", colours(Colours::PlainCmyk), 1}),
    CaseName());

// Black ink darkens every channel: a dark grey, a dark red and a light colour in CMYK.
TEST(CmykFile, BlackInkDarkensTheColour) {
    Picture p{48, 16, QByteArray(48 * 16 * 3, '\0')};
    const QRgb shades[3] = {qRgb(64, 64, 64), qRgb(120, 20, 20), qRgb(200, 220, 250)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            // The picture is three bands 16 columns wide, and x / 16 picks the band's shade. Each
            // pixel is 3 bytes, so pixel (x, y) starts at (y × 48 + x) × 3.
            char* px = p.rgb.data() + (y * 48 + x) * 3;
            px[0] = char(qRed(shades[x / 16]));
            px[1] = char(qGreen(shades[x / 16]));
            px[2] = char(qBlue(shades[x / 16]));
        }
    for (const Colours c : {Colours::AdobeCmyk, Colours::AdobeYcck, Colours::PlainCmyk}) {
        Options o;
        o.colours = c;
        // Quality 100 with full chroma keeps the colour loss within the tolerance of 6 used below.
        o.quality = 100;
        o.fullChroma = true;
        // The point (i × 16 + 8, 8) is the middle of band i.
        const QImage image = asImage(decodeJpeg(jpegsamples::write(p, o)));
        for (int i = 0; i < 3; ++i)
            expectNear(image, i * 16 + 8, 8, shades[i], 6);
    }
}

// This is declared here because the Orientation tests call it before its definition further down.
QByteArray cutInHalf(const QByteArray& whole);

// ---- EXIF orientation

struct OrientationCase {
    std::string name;
    int orientation;
    bool bigEndian;
    QSize size;       // of the upright picture
    QRgb corners[4];  // the quadrants of the upright picture
};

class Orientation : public testing::TestWithParam<OrientationCase> {};

// The stored picture is 64 × 32: red, green / blue, white.
TEST_P(Orientation, ShowsThePictureUpright) {
    const OrientationCase& c = GetParam();
    Options o;
    o.orientation = c.orientation;
    o.exifBigEndian = c.bigEndian;
    // Tags 5 to 8 turn the picture a quarter turn, so the expected size changes to 32 × 64. Tags 0
    // and 9 are expected as stored, like tag 1.
    const Picture p = decodeJpeg(jpegsamples::write(jpegsamples::quadrants(64, 32), o));
    ASSERT_EQ(QSize(p.width, p.height), c.size);
    // The buffer size must match the turned dimensions, not the stored ones.
    ASSERT_EQ(p.rgb.size(), qsizetype(p.width) * p.height * 3);
    expectQuadrants(asImage(p), c.corners);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Orientation,
    testing::Values(OrientationCase{"None", 0, false, {64, 32}, {R, G, B, W}},
                    OrientationCase{"AsStored", 1, false, {64, 32}, {R, G, B, W}},
                    OrientationCase{"Mirrored", 2, false, {64, 32}, {G, R, W, B}},
                    OrientationCase{"UpsideDown", 3, false, {64, 32}, {W, B, G, R}},
                    OrientationCase{"UpsideDownMotorola", 3, true, {64, 32}, {W, B, G, R}},
                    OrientationCase{"Flipped", 4, false, {64, 32}, {B, W, R, G}},
                    OrientationCase{"Transposed", 5, false, {32, 64}, {R, B, G, W}},
                    OrientationCase{"Sideways", 6, false, {32, 64}, {B, R, W, G}},
                    OrientationCase{"SidewaysMotorola", 6, true, {32, 64}, {B, R, W, G}},
                    OrientationCase{"Transversed", 7, false, {32, 64}, {W, G, B, R}},
                    OrientationCase{"OtherWay", 8, false, {32, 64}, {G, W, R, B}},
                    OrientationCase{"OutOfRange", 9, false, {64, 32}, {R, G, B, W}}),
    CaseName());

TEST(Orientation, ACutSidewaysFileIsStillUprightAndIncomplete) {
    Options o;
    o.orientation = 6;
    // Even when only part of the data decoded, the picture must be turned upright to 32 × 64 and
    // marked incomplete.
    const Picture p = decodeJpeg(cutInHalf(jpegsamples::write(jpegsamples::photo(64, 32), o)));
    EXPECT_EQ(QSize(p.width, p.height), QSize(32, 64));
    EXPECT_TRUE(p.incomplete);
}

// Found by the fuzzer: a sideways file whose frame claims a long, narrow picture and whose data
// ends at once. It is turned upright whole, grey where nothing came.
TEST(Orientation, ALongSidewaysPictureWithNoDataIsTurnedWhole) {
    Options o;
    o.orientation = 6;
    QByteArray file = jpegsamples::write(jpegsamples::photo(64, 32), o);
    const qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Offset 5 after the SOF0 marker starts the big-endian height, then the width. Bytes 00 F0
    // give height 240, and EE 02 give width 60930.
    file.replace(sof + 5, 4, QByteArray("\x00\xF0\xEE\x02", 4)); // 60930 wide, 240 high
    // Only the first scan marker and the 18 bytes after it are kept, so almost no compressed data
    // remains.
    const Picture p = decodeJpeg(file.left(file.indexOf(QByteArray("\xFF\xDA", 2)) + 20));
    EXPECT_EQ(QSize(p.width, p.height), QSize(240, 60930));
    EXPECT_TRUE(p.incomplete);
    // The point (120, 60000) lies far beyond any decoded row, so it must hold the middle grey 128.
    expectNear(asImage(p), 120, 60000, qRgb(128, 128, 128), 4);
}

struct ExifCase {
    std::string name;
    QByteArray payload;
    int orientation;
};

class ExifBlock : public testing::TestWithParam<ExifCase> {};

TEST_P(ExifBlock, GivesTheOrientationOrAsStored) {
    EXPECT_EQ(picture::exifOrientation(GetParam().payload), GetParam().orientation);
}

QByteArray changed(QByteArray b, qsizetype at, const QByteArray& bytes) {
    // Bytes are replaced in place, so each changed block keeps its length.
    b.replace(at, bytes.size(), bytes);
    return b;
}

// In the little-endian block: "Exif\0\0" (6), TIFF header (8), entry count (2), Make entry (12),
// Orientation entry at 28: tag, type at 30, count at 32, value at 36.
const QByteArray kSix = jpegsamples::exifBlock(6, false);

// Every case that cannot be read gives 1, which means as stored. MoreEntriesThanBytes claims
// 0xFFFF entries but keeps 40 bytes, exactly enough for the Orientation entry at 28 to 39, so 6 is
// still found. EntryCutShort keeps 39 bytes and gives 1. A type other than short, a count of 2, a
// value of 0 or a different tag also give 1.
INSTANTIATE_TEST_SUITE_P(
    Payloads, ExifBlock,
    testing::Values(ExifCase{"Intel", kSix, 6}, ExifCase{"Motorola", jpegsamples::exifBlock(8, true), 8},
                    ExifCase{"Empty", QByteArray(), 1}, ExifCase{"NotExif", changed(kSix, 0, "Exix"), 1},
                    ExifCase{"NoTiffHeader", kSix.left(10), 1},
                    ExifCase{"UnknownByteOrder", changed(kSix, 6, "XX"), 1},
                    ExifCase{"DirectoryBeyondTheEnd", changed(kSix, 10, QByteArray("\xFF\xFF\x00\x00", 4)), 1},
                    ExifCase{"DirectoryOffsetWraps", changed(kSix, 10, QByteArray("\xFC\xFF\xFF\xFF", 4)), 1},
                    ExifCase{"MoreEntriesThanBytes", changed(kSix, 14, QByteArray("\xFF\xFF", 2)).left(40), 6},
                    ExifCase{"EntryCutShort", kSix.left(39), 1},
                    ExifCase{"OrientationAsLong", changed(kSix, 30, QByteArray("\x04\x00", 2)), 1},
                    ExifCase{"TwoValues", changed(kSix, 32, QByteArray("\x02", 1)), 1},
                    ExifCase{"Zero", jpegsamples::exifBlock(0, false), 1},
                    ExifCase{"NoOrientationTag", changed(kSix, 28, QByteArray("\x13\x01", 2)), 1}),
    CaseName());

// ---- files cut short

// The file cut in the middle of its last scan's compressed data.
QByteArray cutInHalf(const QByteArray& whole) {
    // The last SOS marker starts the last scan. Its two big-endian length bytes count themselves,
    // so scan + 2 + length is the first compressed byte. For example, with scan at 600, length 12
    // and size 2000, data is 614 and the cut falls at 614 + 693 = 1307.
    const qsizetype scan = whole.lastIndexOf(QByteArray("\xFF\xDA", 2));
    EXPECT_GT(scan, 0);
    const qsizetype data = scan + 2 + (quint8(whole[scan + 2]) << 8 | quint8(whole[scan + 3]));
    return whole.left(data + (whole.size() - data) / 2);
}

struct CutCase {
    std::string name;
    Options options;
};

class CutFile : public testing::TestWithParam<CutCase> {};

// The picture has its size and its first rows as the whole file gives them, and is marked
// incomplete; the whole file is not.
TEST_P(CutFile, ShowsWhatDecodedAndSaysItIsIncomplete) {
    const QByteArray whole = jpegsamples::write(jpegsamples::photo(128, 96), GetParam().options);
    // The whole file is decoded as a reference and must not be marked incomplete.
    const Picture all = decodeJpeg(whole);
    EXPECT_FALSE(all.incomplete);
    const Picture p = decodeJpeg(cutInHalf(whole));
    EXPECT_TRUE(p.incomplete);
    ASSERT_EQ(QSize(p.width, p.height), QSize(128, 96));
    // Row 4 lies in the part of a cut file that decoded.
    expectNear(asImage(p), 20, 4, asImage(all).pixel(20, 4), 40); // progressive files have coarse first scans
}

INSTANTIATE_TEST_SUITE_P(Files, CutFile,
                         testing::Values(CutCase{"Baseline", colours(Colours::YCbCr)},
                                         CutCase{"Progressive", colours(Colours::YCbCr, true)},
                                         CutCase{"Cmyk", colours(Colours::AdobeCmyk)}),
                         CaseName());

// Cut inside the headers between two scans, the file cannot be read at all: the message says why.
TEST(CutFile, CutInItsHeadersItIsRefusedAsIncomplete) {
    const QByteArray whole = jpegsamples::write(jpegsamples::photo(128, 96), colours(Colours::YCbCr, true));
    // The search for the second scan starts 2 bytes past the first one. Keeping 5 bytes from the
    // second marker leaves only the marker, the length and one byte of its header.
    const qsizetype secondScan = whole.indexOf(QByteArray("\xFF\xDA", 2), whole.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
    try {
        decodeJpeg(whole.left(secondScan + 5));
        FAIL() << "decoded";
    } catch (const PictureError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QString::fromUtf8("Slike ni mogoče prebrati, ker je datoteka nepopolna: ")))
            << e.what();
    }
}

TEST(CutFile, TheBottomThatNeverCameIsGrey) {
    const QImage image = asImage(decodeJpeg(cutInHalf(jpegsamples::write(jpegsamples::photo(128, 96)))));
    // The point (100, 90) lies in the bottom half, which the cut removed, so it must be the middle
    // grey 128.
    expectNear(image, 100, 90, qRgb(128, 128, 128), 4);
}

// ---- scans and time

QString refusal(const QByteArray& file, const picture::DecodeLimits& limits = {}) {
    try {
        // When no error is thrown, the returned text is "(decoded)". A failing EXPECT_EQ then
        // shows that text beside the expected message.
        decodeJpeg(file, limits);
    } catch (const PictureError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(decoded)");
}

const QString kTooManyScans = QString::fromUtf8(
    "Slike ni mogoče prikazati: zapisana je v več kot 50 prehodih, toliko pa jih ne zapiše noben fotoaparat ali "
    "program za slike.");

TEST(ManyScans, AsManyAsTheLimitDecodeOneMoreIsRefused) {
    const QByteArray progressive = jpegsamples::write(jpegsamples::quadrants(64, 48), colours(Colours::YCbCr, true));
    // The last scan is repeated until the file has exactly kMaxScans scans. This file decodes
    // normally, while one more scan is refused.
    const QByteArray atLimit = jpegsamples::withRepeatedLastScan(progressive, picture::kMaxScans);
    ASSERT_EQ(jpegsamples::scanCount(atLimit), picture::kMaxScans);
    const Picture p = decodeJpeg(atLimit);
    expectQuadrants(asImage(p), {R, G, B, W});
    EXPECT_EQ(refusal(jpegsamples::withRepeatedLastScan(progressive, picture::kMaxScans + 1)), kTooManyScans);
}

TEST(ManyScans, ADecompressionBombIsRefused) {
    // Repeating a scan 100,000 times on a 640 × 480 picture must give the scan-count message, not
    // the time message.
    const QByteArray bomb = jpegsamples::withRepeatedLastScan(
        jpegsamples::write(jpegsamples::quadrants(640, 480), colours(Colours::YCbCr, true)), 100'000);
    ASSERT_EQ(jpegsamples::scanCount(bomb), 100'000);
    EXPECT_EQ(refusal(bomb), kTooManyScans);
}

TEST(ManyScans, TheLimitIsTheCallers) {
    const QByteArray progressive = jpegsamples::write(jpegsamples::quadrants(32, 32), colours(Colours::YCbCr, true));
    // The first DecodeLimits value is the scan limit and the second is milliseconds. A progressive
    // YCbCr file has 10 scans, so a limit of 9 refuses it and a limit of 10 decodes it.
    EXPECT_EQ(refusal(progressive, {9, picture::kMaxDecodeMilliseconds}),
              QString::fromUtf8("Slike ni mogoče prikazati: zapisana je v več kot 9 prehodih, toliko pa jih ne zapiše "
                                "noben fotoaparat ali program za slike."));
    EXPECT_EQ(decodeJpeg(progressive, {10, picture::kMaxDecodeMilliseconds}).width, 32);
}

// With no time at all every kind of file stops at the first row it reads, with the time it took.
TEST(DecodingTime, IsBoundedForEveryKindOfFile) {
    for (const Options& o : {colours(Colours::YCbCr), colours(Colours::YCbCr, true), colours(Colours::AdobeCmyk)}) {
        // A time limit of 0 ms forces the time refusal. The elapsed seconds in the message vary,
        // so only its start and end are compared.
        const QString message = refusal(jpegsamples::write(jpegsamples::quadrants(32, 32), o), {picture::kMaxScans, 0});
        EXPECT_TRUE(message.startsWith(QString::fromUtf8("Slike ni mogoče prikazati: branje je bilo ustavljeno po ")))
            << qPrintable(message);
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(" s, ker traja veliko dlje kot pri običajni sliki.")))
            << qPrintable(message);
    }
}

TEST(DecodingTime, TheDecoderWorksAgainAfterARefusal) {
    const QByteArray file = jpegsamples::write(jpegsamples::quadrants(32, 32));
    // One refusal by time and one by scan count come first. The plain file must then decode with
    // its colours in place.
    EXPECT_THROW(decodeJpeg(file, {picture::kMaxScans, 0}), PictureError);
    EXPECT_THROW(decodeJpeg(jpegsamples::withRepeatedLastScan(
                     jpegsamples::write(jpegsamples::quadrants(32, 32), colours(Colours::YCbCr, true)), 1000)),
                 PictureError);
    expectQuadrants(asImage(decodeJpeg(file)), {R, G, B, W});
}

} // namespace
