#include "platform/picture/Orientation.h"

#include <cstring>

namespace picture {
namespace {

// Reads the TIFF structure inside an EXIF block in the byte order its header names.
class Tiff {
public:
    Tiff(const char* data, qsizetype size, bool bigEndian) : m_data(data), m_size(size), m_big(bigEndian) {}
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= m_size; }
    quint16 u16(qint64 at) const {
        const auto b = [&](qint64 i) { return quint16(quint8(m_data[at + i])); };
        return m_big ? quint16(b(0) << 8 | b(1)) : quint16(b(1) << 8 | b(0));
    }
    quint32 u32(qint64 at) const {
        return m_big ? quint32(u16(at)) << 16 | u16(at + 2) : quint32(u16(at + 2)) << 16 | u16(at);
    }

private:
    const char* m_data;
    qsizetype m_size;
    bool m_big;
};

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShort = 3;

} // namespace

int exifOrientation(const QByteArray& app1) {
    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < 6 + 8 || std::memcmp(app1.constData(), kExif, 6) != 0)
        return 1;
    const char* tiffStart = app1.constData() + 6;
    const qsizetype size = app1.size() - 6;
    bool bigEndian;
    if (std::memcmp(tiffStart, "II*\0", 4) == 0)
        bigEndian = false;
    else if (std::memcmp(tiffStart, "MM\0*", 4) == 0)
        bigEndian = true;
    else
        return 1;
    const Tiff tiff(tiffStart, size, bigEndian);
    const qint64 directory = tiff.u32(4);
    if (!tiff.has(directory, 2))
        return 1;
    const int entries = tiff.u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (!tiff.has(entry, 12))
            return 1;
        if (tiff.u16(entry) != kOrientationTag)
            continue;
        // One SHORT, held in the first two bytes of the entry's value field.
        if (tiff.u16(entry + 2) != kShort || tiff.u32(entry + 4) != 1)
            return 1;
        const int value = tiff.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

Picture upright(Picture stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return stored;
    // Each pixel (x, y) of the upright picture comes from the stored pixel (sx, sy): from (y, x)
    // when the sides swap, then mirrored on the stored picture's axes as the orientation says. Along
    // an upright row the stored pixel moves by a fixed step.
    const bool swap = orientation >= 5;
    const bool mirrorX = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool mirrorY = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
    const qsizetype w = stored.width, h = stored.height;
    Picture out{int(swap ? h : w), int(swap ? w : h), QByteArray(stored.rgb.size(), Qt::Uninitialized)};
    const qsizetype step = swap ? (mirrorY ? -w : w) * 3 : (mirrorX ? -3 : 3);
    const char* from = stored.rgb.constData();
    char* to = out.rgb.data();
    for (qsizetype y = 0; y < out.height; ++y) {
        qsizetype sx = swap ? y : 0, sy = swap ? 0 : y;
        if (mirrorX)
            sx = w - 1 - sx;
        if (mirrorY)
            sy = h - 1 - sy;
        const char* source = from + (sy * w + sx) * 3;
        char* target = to + y * out.width * 3;
        for (qsizetype x = 0; x < out.width; ++x, source += step, target += 3) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
    out.incomplete = stored.incomplete;
    return out;
}

} // namespace picture
