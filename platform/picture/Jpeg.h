#pragma once
// Pictures as JPEG files, through libjpeg. A picture is held as plain 8-bit RGB pixels, row by row
// from the top, three bytes per pixel.

#include <QByteArray>
#include <stdexcept>

namespace picture {

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Picture {
    int width = 0;
    int height = 0;
    QByteArray rgb; // width * height * 3 bytes
    // The file ended before the picture did: the rows that were missing are grey.
    bool incomplete = false;
};

// A baseline JPEG file of the picture at the given quality (1 to 100). PictureError (with a
// Slovenian message) when the picture's size and pixels do not agree, or libjpeg refuses (an empty
// picture, a side over 65500 pixels; then its own message follows).
QByteArray encodeJpeg(const Picture& picture, int quality = 85);

// The most pixels a decoded picture may have (about 120 MB of RGB).
inline constexpr qint64 kMaxDecodedPixels = 40'000'000;

// The most scans a picture may have. Encoders write far fewer: libjpeg's standard progression (what
// cjpeg, jpegtran, ImageMagick, Pillow and GIMP write) has 10 scans for colour, 6 for grey and 18
// for CMYK; a sequential file has one per component at most. Every scan costs a pass over the
// whole picture, so a file of thousands of tiny scans takes minutes to decode.
inline constexpr int kMaxScans = 50;

// The longest a picture may take to decode: about three times what the largest picture allowed
// takes as a progressive file (0.6 s; a 12-megapixel phone photo takes 0.16 s, bench_picture).
inline constexpr int kMaxDecodeMilliseconds = 2000;

struct DecodeLimits {
    int maxScans = kMaxScans;
    int maxMilliseconds = kMaxDecodeMilliseconds;
};

// The picture in a JPEG file (colour, grey, CMYK or YCCK), as RGB, turned upright as its EXIF
// orientation says. A file that ends early gives the rows there are, marked incomplete.
// PictureError when libjpeg refuses the bytes (its own message follows "Slike ni mogoče prebrati:
// ", e.g. "Not a JPEG file: starts with 0x89 0x50"), when the picture would have more than
// kMaxDecodedPixels, or when it has more scans or takes longer than the limits allow.
Picture decodeJpeg(const QByteArray& file, const DecodeLimits& limits = {});

} // namespace picture
