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
};

// A baseline JPEG file of the picture at the given quality (1 to 100). PictureError (with a
// Slovenian message) when the picture's size and pixels do not agree, or libjpeg refuses (an empty
// picture, a side over 65500 pixels; then its own message follows).
QByteArray encodeJpeg(const Picture& picture, int quality = 85);

// The most pixels a decoded picture may have (about 120 MB of RGB).
inline constexpr qint64 kMaxDecodedPixels = 40'000'000;

// The picture in a JPEG file (colour or grey), as RGB. PictureError when libjpeg refuses the
// bytes (its own message follows "Slike ni mogoče prebrati: ", e.g. "Not a JPEG file: starts with
// 0x89 0x50"), or when the picture would have more than kMaxDecodedPixels.
Picture decodeJpeg(const QByteArray& file);

} // namespace picture
