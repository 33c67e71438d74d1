// JPEG files made with libjpeg, read back with Qt's own JPEG reader.

#include "platform/picture/Jpeg.h"

#include "tests/CaseName.h"
#include "tests/JpegSamples.h"
#include "tests/QStringPrinter.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using picture::encodeJpeg;
using picture::Picture;
using picture::PictureError;

namespace {

using jpegsamples::quadrants;

// Reads the file with Qt's own JPEG reader, not the program's decoder, so these tests check the
// encoder's output without relying on that decoder. Converting to RGB888 gives every image the
// same three-channel layout. A file Qt cannot read gives a null image, which callers check with
// isNull().
QImage decode(const QByteArray& file) { return QImage::fromData(file, "JPEG").convertToFormat(QImage::Format_RGB888); }

// JPEG is lossy, so each channel only has to lie within 8 of the expected value. The streamed x,y
// names the pixel when a check fails.
void expectNear(const QImage& image, int x, int y, QRgb expected) {
    const QRgb got = image.pixel(x, y);
    EXPECT_NEAR(qRed(got), qRed(expected), 8) << x << "," << y;
    EXPECT_NEAR(qGreen(got), qGreen(expected), 8) << x << "," << y;
    EXPECT_NEAR(qBlue(got), qBlue(expected), 8) << x << "," << y;
}

TEST(Jpeg, EncodesThePixelsInTheirPlacesAndColours) {
    // In a 64 × 48 picture each quadrant is 32 × 24. The sample points (8,8), (56,8), (8,40) and
    // (56,40) sit 8 pixels inside each quadrant's outer corner, away from the borders where
    // compression blurs one colour into the next.
    const QByteArray file = encodeJpeg(quadrants(64, 48), 95);
    ASSERT_GE(file.size(), 4);
    // 0xFF 0xD8 is the JPEG start-of-image marker, so the output must begin with a proper JPEG
    // header.
    EXPECT_EQ(quint8(file[0]), 0xFF);
    EXPECT_EQ(quint8(file[1]), 0xD8);
    const QImage image = decode(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    expectNear(image, 8, 8, qRgb(255, 0, 0));    // top left: red
    expectNear(image, 56, 8, qRgb(0, 255, 0));   // top right: green
    expectNear(image, 8, 40, qRgb(0, 0, 255));   // bottom left: blue
    expectNear(image, 56, 40, qRgb(255, 255, 255)); // bottom right: white
}

TEST(Jpeg, AFileLargerThanTheFirstBufferComesWhole) {
    // Noise hardly compresses, so the output outgrows its first buffer several times.
    Picture p{1200, 900, QByteArray(1200 * 900 * 3, '\0')};
    // A linear congruential generator seeded with 12345 fills all 1200 × 900 × 3 = 3,240,000
    // bytes. Only the top byte of each state is used, and the same seed gives the same picture on
    // every run.
    quint32 s = 12345;
    for (char& c : p.rgb) {
        s = s * 1103515245u + 12345u;
        c = char(s >> 24);
    }
    const QByteArray file = encodeJpeg(p, 100);
    // At quality 100 the noise has to encode to more than 1 MiB.
    EXPECT_GT(file.size(), 1024 * 1024);
    // The last two bytes must be the end-of-image marker 0xFF 0xD9. That shows nothing written
    // while the output grew was lost from the end.
    EXPECT_EQ(quint8(file[file.size() - 2]), 0xFF);
    EXPECT_EQ(quint8(file[file.size() - 1]), 0xD9);
    EXPECT_EQ(decode(file).size(), QSize(1200, 900));
}

TEST(Jpeg, LowerQualityGivesASmallerFile) {
    const Picture p = quadrants(160, 120);
    EXPECT_LT(encodeJpeg(p, 10).size(), encodeJpeg(p, 100).size());
    // Quality 1 is the lowest value the encoder accepts, and it must still give a readable file at
    // full size.
    EXPECT_EQ(decode(encodeJpeg(p, 1)).size(), QSize(160, 120));
}

struct BadPictureCase {
    const char* name;
    Picture picture;
    int quality;
    // Only a prefix is compared because, in the cases libjpeg refuses, its own text follows the
    // program's words and may vary.
    const char* message; // the start of the message
};

class BadPicture : public testing::TestWithParam<BadPictureCase> {};

TEST_P(BadPicture, IsRefusedWithAMessage) {
    try {
        // If encodeJpeg returns normally, FAIL() ends the test. Any exception other than
        // PictureError escapes the catch and fails the test too.
        encodeJpeg(GetParam().picture, GetParam().quality);
        FAIL() << "no error";
    } catch (const PictureError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(GetParam().message))) << e.what();
    }
}

// libjpeg refuses the empty and the too large picture itself, through its error handler.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPicture,
    testing::Values(
        BadPictureCase{"NoPixels", Picture{0, 10, {}}, 85, "Slike ni mogoče zapisati kot JPEG: "},
        BadPictureCase{"TooWide", Picture{70000, 1, QByteArray(210000, '\0')}, 85,
                       "Slike ni mogoče zapisati kot JPEG: Maximum supported image dimension is 65500 pixels"},
        BadPictureCase{"NegativeHeight", Picture{10, -1, {}}, 85, "Slika velikosti 10 × -1 ni mogoča."},
        BadPictureCase{"TooFewPixels", Picture{4, 4, QByteArray(47, '\0')}, 85,
                       "Slika 4 × 4 potrebuje 48 bajtov barv, ima pa 47."},
        BadPictureCase{"TooManyPixels", Picture{4, 4, QByteArray(49, '\0')}, 85,
                       "Slika 4 × 4 potrebuje 48 bajtov barv, ima pa 49."},
        BadPictureCase{"QualityZero", Picture{1, 1, QByteArray(3, '\0')}, 0, "Kakovost JPEG 0 ni med 1 in 100."},
        BadPictureCase{"QualityAboveHundred", Picture{1, 1, QByteArray(3, '\0')}, 101,
                       "Kakovost JPEG 101 ni med 1 in 100."}),
    CaseName());

TEST(Jpeg, StillWorksAfterARefusal) {
    // The call passes no quality, so the default one is used. After libjpeg's error handler has
    // refused a picture, the next encode of an 8 × 8 picture must still succeed.
    EXPECT_THROW(encodeJpeg(Picture{0, 0, {}}), PictureError);
    EXPECT_EQ(decode(encodeJpeg(quadrants(8, 8))).size(), QSize(8, 8));
}

// ---- decoding ----

using picture::decodeJpeg;

TEST(JpegDecoding, GivesBackThePixelsInTheirPlacesAndColours) {
    const Picture p = decodeJpeg(encodeJpeg(quadrants(64, 48), 95));
    ASSERT_EQ(p.width, 64);
    ASSERT_EQ(p.height, 48);
    ASSERT_EQ(p.rgb.size(), 64 * 48 * 3);
    // The QImage borrows p.rgb without copying it, with a row stride of 64 × 3 = 192 bytes. This
    // works only while p is alive, which holds within this test.
    const QImage image(reinterpret_cast<const uchar*>(p.rgb.constData()), p.width, p.height, p.width * 3,
                       QImage::Format_RGB888);
    expectNear(image, 8, 8, qRgb(255, 0, 0));
    expectNear(image, 56, 8, qRgb(0, 255, 0));
    expectNear(image, 8, 40, qRgb(0, 0, 255));
    expectNear(image, 56, 40, qRgb(255, 255, 255));
}

TEST(JpegDecoding, AGreyFileComesAsRgb) {
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(200);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // Qt's writer puts a one-channel grey JPEG into file through the QBuffer.
    ASSERT_TRUE(grey.save(&buffer, "JPEG", 95));
    const Picture p = decodeJpeg(file);
    // Each grey sample must come out as three bytes: 16 × 8 × 3 = 384. The first pixel's three
    // bytes must each be near the fill value 200.
    ASSERT_EQ(p.rgb.size(), 16 * 8 * 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(quint8(p.rgb[i]), 200, 4);
}

// A JPEG file whose frame header claims another size.
QByteArray withClaimedSize(QByteArray file, int width, int height) {
    // This finds the SOF0 frame header, marker 0xFF 0xC0. After the marker come two length bytes
    // and one precision byte, then the height at +5..+6 and the width at +7..+8, both big-endian.
    // For example, 60000 = 0xEA60 is written as 0xEA, 0x60.
    const qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xFF);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xFF);
    return file;
}

struct BadFileCase {
    const char* name;
    QByteArray file;
    const char* message; // the whole message
};

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedWithTheDecodersMessage) {
    try {
        decodeJpeg(GetParam().file);
        FAIL() << "no error";
    } catch (const PictureError& e) {
        // Unlike BadPicture, the whole message must match exactly, including the decoder's own
        // words.
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFile,
    testing::Values(
        BadFileCase{"Png", QByteArray("\x89PNG\r\n\x1a\n", 8),
                    "Slike ni mogoče prebrati: Not a JPEG file: starts with 0x89 0x50"},
        BadFileCase{"Text", QByteArray("Ni slike"), "Slike ni mogoče prebrati: Not a JPEG file: starts with 0x4e 0x69"},
        BadFileCase{"Empty", QByteArray(), "Slike ni mogoče prebrati: Empty input file"},
        BadFileCase{"OnlyTheStartMarker", QByteArray("\xFF\xD8", 2),
                    "Slike ni mogoče prebrati, ker je datoteka nepopolna: JPEG datastream contains no image"},
        BadFileCase{"ClaimsTooManyPixels", withClaimedSize(encodeJpeg(quadrants(16, 16)), 60000, 60000),
                    "Slika 60000 × 60000 je prevelika za prikaz."}),
    CaseName());

TEST(JpegDecoding, ACutFileGivesThePartThereIs) {
    const QByteArray whole = encodeJpeg(quadrants(64, 64), 90);
    // Dropping the last 40 bytes removes the end marker and some compressed data. The decoder must
    // still return the full 64 × 64 buffer of 12,288 bytes and set incomplete.
    const Picture p = decodeJpeg(whole.left(whole.size() - 40));
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.rgb.size(), 64 * 64 * 3);
    EXPECT_TRUE(p.incomplete);
}

// Damage in every kind of file the decoder reads: baseline, progressive, grey, CMYK, YCCK, with
// restart markers and an EXIF block.
TEST(JpegDecoding, DamagedBytesNeverEndTheProgram) {
    using jpegsamples::Colours;
    // Five files in all: one from the program's encoder and four from jpegsamples, each of them
    // progressive, with a restart every row and orientation 6.
    QList<QByteArray> files{encodeJpeg(quadrants(32, 32), 90)};
    for (const Colours c : {Colours::YCbCr, Colours::Grey, Colours::AdobeCmyk, Colours::AdobeYcck}) {
        jpegsamples::Options o;
        o.colours = c;
        o.progressive = true;
        o.restartRows = 1;
        o.orientation = 6;
        files << jpegsamples::write(quadrants(24, 16), o);
    }
    quint32 s = 777;
    for (const QByteArray& whole : files)
        for (int round = 0; round < 300; ++round) {
            QByteArray file = whole;
            // Each of the 300 rounds per file overwrites 8 bytes at index 2 + (s >> 8) % (size −
            // 2). That range leaves bytes 0–1, the start marker, untouched.
            for (int k = 0; k < 8; ++k) {
                s = s * 1103515245u + 12345u;
                file[qsizetype(2 + (s >> 8) % quint32(file.size() - 2))] = char(s >> 24);
            }
            try {
                // Each damaged file must either decode to a buffer that matches its stated size
                // and stays within kMaxDecodedPixels, or be refused with PictureError. Any other
                // exception or a crash fails the test.
                const Picture p = decodeJpeg(file);
                EXPECT_EQ(p.rgb.size(), qsizetype(p.width) * p.height * 3);
                EXPECT_LE(qint64(p.width) * p.height, picture::kMaxDecodedPixels);
            } catch (const PictureError&) {
            }
        }
}

} // namespace
