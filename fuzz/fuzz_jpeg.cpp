// The JPEG decoder of the article pictures. What decodes has as many RGB bytes as its pixels need.
#include "fuzz/FuzzSupport.h"
#include "platform/picture/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const picture::Picture p = picture::decodeJpeg(bytes);
        if (p.width <= 0 || p.height <= 0 || qint64(p.width) * p.height > picture::kMaxDecodedPixels ||
            p.rgb.size() != qint64(p.width) * p.height * 3)
            fuzz::broken("a decoded picture's size and pixels do not agree");
    } catch (const picture::PictureError&) {
    }
    return 0;
}
