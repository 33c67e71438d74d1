#pragma once
// JPEG files written the way cameras and image programs write them, with libjpeg itself: colour,
// grey, CMYK and YCCK (with Photoshop's inverted inks, as ImageMagick and Pillow write them),
// progressive, with restart markers, with an EXIF orientation; and a file of needlessly many scans.
// For the tests, the benchmark and the fuzz targets' first inputs.

#include "platform/picture/Jpeg.h"

#include <QByteArray>
#include <QRgb>

namespace jpegsamples {

enum class Colours {
    YCbCr,     // colour, as every camera writes it
    Grey,      // one component
    AdobeCmyk, // four components, Adobe marker, inks inverted
    AdobeYcck, // the same inks transformed to YCCK
    PlainCmyk, // four components without an Adobe marker, inks as they are
};

struct Options {
    Colours colours = Colours::YCbCr;
    int quality = 90;
    bool progressive = false; // libjpeg's standard progression
    int restartRows = 0;      // a restart marker every so many rows of blocks; 0 for none
    bool fullChroma = false;  // 4:4:4 instead of libjpeg's 4:2:0
    int orientation = 0;      // the EXIF orientation tag to write (1 to 8), none for 0
    bool exifBigEndian = false;
};

QByteArray write(const picture::Picture& picture, const Options& options = {});

// The payload of an APP1 segment ("Exif" and a TIFF directory) with a camera make and the
// orientation, in either byte order.
QByteArray exifBlock(int orientation, bool bigEndian);

// How many scans the file has.
int scanCount(const QByteArray& file);

// The file with its last scan repeated until it has the given number of scans: a decompression
// bomb. Every scan costs the decoder a pass over the whole picture, while the scans of a flat
// picture take a few bytes each.
QByteArray withRepeatedLastScan(const QByteArray& file, int scans);

// Four flat quadrants: red top left, green top right, blue bottom left, white bottom right.
inline constexpr QRgb kQuadrantColours[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
picture::Picture quadrants(int width, int height);

// A photo-like picture: smooth shading with some detail, the same for the same size.
picture::Picture photo(int width, int height);

} // namespace jpegsamples
