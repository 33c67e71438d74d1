/*
 * Writes JPEG files into memory with libjpeg's compressor, turning each RGB row of the picture
 * into grey, CMYK inks or plain RGB, and puts an EXIF APP1 segment right after the header markers
 * when an orientation is asked for. A small marker walker finds each scan and the end marker; it
 * counts scans and builds a file whose last scan repeats. The two picture makers give the same
 * bytes for the same size.
 */
#include "JpegSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace jpegsamples {
namespace {

// A sample that libjpeg refuses is a mistake of the caller: stop loudly.
[[noreturn]] void stop(j_common_ptr info) {
    // Replaces libjpeg's error exit: the formatted message goes to stderr and the process aborts,
    // so write never returns after an error.
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::fprintf(stderr, "JPEG sample: %s\n", message);
    std::abort();
}

// The inks of an RGB colour: the black that its brightest channel leaves, and the rest.
void inks(const unsigned char* rgb, unsigned char* cmyk, bool inverted) {
    // Black is what the brightest channel leaves, and each ink is its channel's shortfall scaled
    // to that channel: rgb (200, 100, 0) gives k 55, c 0, m 127, y 255; black (0, 0, 0) gives inks
    // 0 and k 255.
    const int most = std::max({rgb[0], rgb[1], rgb[2]});
    const int k = 255 - most;
    for (int i = 0; i < 3; ++i)
        cmyk[i] = most == 0 ? 0 : static_cast<unsigned char>((most - rgb[i]) * 255 / most);
    cmyk[3] = static_cast<unsigned char>(k);
    if (inverted)
        for (int i = 0; i < 4; ++i)
            cmyk[i] = static_cast<unsigned char>(255 - cmyk[i]);
}

// Writes the low 16 bits, high byte first when big.
void putU16(QByteArray& out, int v, bool big) {
    out += big ? char(v >> 8) : char(v & 0xFF);
    out += big ? char(v & 0xFF) : char(v >> 8);
}

void putU32(QByteArray& out, quint32 v, bool big) {
    // The high half goes first in big-endian order, the low half first in little-endian order.
    putU16(out, big ? int(v >> 16) : int(v & 0xFFFF), big);
    putU16(out, big ? int(v & 0xFFFF) : int(v >> 16), big);
}

// The entry of a TIFF directory: tag, type, count and a value held in the entry itself.
void putEntry(QByteArray& out, int tag, int type, quint32 count, const QByteArray& value, bool big) {
    putU16(out, tag, big);
    putU16(out, type, big);
    putU32(out, count, big);
    // The value is padded with zeros, or cut, to the entry's four bytes, so every entry is exactly
    // 12 bytes.
    out += value.leftJustified(4, '\0', true);
}

// Where each scan starts (its marker) and ends (the next marker that is not a restart), and where
// the end marker is.
struct Layout {
    std::vector<std::pair<qsizetype, qsizetype>> scans;
    qsizetype end = -1;
};

Layout layout(const QByteArray& f) {
    Layout l;
    const auto at = [&](qsizetype i) { return quint8(f[i]); };
    // Starts past the two bytes of the start-of-image marker.
    qsizetype p = 2;
    while (p + 1 < f.size()) {
        if (at(p) != 0xFF) {
            ++p;
            continue;
        }
        const int marker = at(p + 1);
        // FF FF is a fill byte; stepping one byte lets the second FF start the marker.
        if (marker == 0xFF) {
            ++p;
            continue;
        }
        // Stuffed zeros and restart markers belong to entropy-coded data and do not end a scan.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) { // in entropy data
            p += 2;
            continue;
        }
        // The first real marker after a start-of-scan closes that scan, whose end is still -1.
        if (!l.scans.empty() && l.scans.back().second < 0)
            l.scans.back().second = p;
        if (marker == 0xD9) {
            l.end = p;
            break;
        }
        // A marker without its two length bytes ends the walk.
        if (p + 3 >= f.size())
            break;
        // The length counts itself but not the marker, so p + 2 + length lands after the segment;
        // after a scan header the entropy data is then walked byte by byte.
        const qsizetype length = at(p + 2) << 8 | at(p + 3);
        if (marker == 0xDA)
            l.scans.emplace_back(p, -1);
        p += 2 + length;
    }
    return l;
}

} // namespace

QByteArray write(const picture::Picture& picture, const Options& o) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    error.error_exit = stop;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    const bool grey = o.colours == Colours::Grey;
    // cmyk holds for each of the three four-component choices.
    const bool cmyk = !grey && o.colours != Colours::YCbCr;
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = grey ? 1 : cmyk ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults must follow the input colour space, which they choose the file's colour space
    // from; jpeg_set_colorspace then changes CMYK to YCCK.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, o.quality, TRUE);
    if (o.colours == Colours::AdobeYcck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (o.colours == Colours::PlainCmyk)
        info.write_Adobe_marker = FALSE;
    // Sampling 1 by 1 for every component gives 4:4:4.
    if (o.fullChroma)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (o.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = o.restartRows;
    // The marker must be written after start and before the first scanline, so APP1 follows the
    // markers libjpeg writes at start.
    jpeg_start_compress(&info, TRUE);
    if (o.orientation > 0) {
        const QByteArray exif = exifBlock(o.orientation, o.exifBigEndian);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          unsigned(exif.size()));
    }
    // Sized for four bytes a pixel, the widest case; grey and RGB fill only its front.
    std::vector<unsigned char> row(size_t(picture.width) * 4);
    const bool inverted = o.colours != Colours::PlainCmyk;
    while (info.next_scanline < info.image_height) {
        // The picture's rows are packed at three bytes a pixel, with no padding between them.
        const auto* rgb = reinterpret_cast<const unsigned char*>(picture.rgb.constData()) +
                          size_t(info.next_scanline) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* px = rgb + x * 3;
            if (grey)
                row[x] = static_cast<unsigned char>(std::lround(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]));
            else if (cmyk)
                inks(px, &row[size_t(x) * 4], inverted);
            else
                std::copy(px, px + 3, &row[size_t(x) * 3]);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The file is copied out, then the buffer jpeg_mem_dest allocated is released.
    QByteArray file(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return file;
}

QByteArray exifBlock(int orientation, bool big) {
    // The TIFF header: byte-order mark and the magic 42 in that order, four bytes.
    QByteArray tiff(big ? "MM\0*" : "II*\0", 4);
    // The offset is counted from the start of the TIFF header: 8 is right after it.
    putU32(tiff, 8, big); // the first directory follows the header
    putU16(tiff, 2, big);
    putEntry(tiff, 0x010F, 2, 4, QByteArray("Foto", 4), big); // Make, ASCII
    QByteArray value;
    // The SHORT fills the first two bytes of the value, and putEntry pads the rest.
    putU16(value, orientation, big);
    putEntry(tiff, 0x0112, 3, 1, value, big); // Orientation, SHORT
    putU32(tiff, 0, big);                     // no next directory
    // The payload is 6 + 8 + 2 + 2 * 12 + 4 = 44 bytes.
    return QByteArray("Exif\0\0", 6) + tiff;
}

int scanCount(const QByteArray& file) { return int(layout(file).scans.size()); }

QByteArray withRepeatedLastScan(const QByteArray& file, int scans) {
    const Layout l = layout(file);
    // With no scan or no end marker found, the file comes back unchanged.
    if (l.scans.empty() || l.end < 0)
        return file;
    const auto [from, to] = l.scans.back();
    const QByteArray scan = file.mid(from, to - from);
    // The file is cut before its end marker, the copies of the whole last scan (header included)
    // go after it, and the end marker goes back on; a 10-scan file asked for 1000 gets 990 copies,
    // and a count at or below the current one adds none.
    QByteArray out = file.left(l.end);
    out.reserve(out.size() + scan.size() * qsizetype(std::max(0, scans - int(l.scans.size()))) + 2);
    for (int n = int(l.scans.size()); n < scans; ++n)
        out += scan;
    return out + QByteArray("\xFF\xD9", 2);
}

picture::Picture quadrants(int width, int height) {
    picture::Picture p{width, height, QByteArray(qsizetype(width) * height * 3, '\0')};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // width 5 puts x 0 and 1 in the left column and x 2 to 4 in the right, since 5 / 2 is
            // 2.
            const QRgb c = kQuadrantColours[y >= height / 2][x >= width / 2];
            char* px = p.rgb.data() + (qsizetype(y) * width + x) * 3;
            px[0] = char(qRed(c));
            px[1] = char(qGreen(c));
            px[2] = char(qBlue(c));
        }
    return p;
}

picture::Picture photo(int width, int height) {
    picture::Picture p{width, height, QByteArray(qsizetype(width) * height * 3, '\0')};
    // A fixed seed and a linear congruential step make the grain repeat; its top four bits less 8
    // give -8 to 7.
    quint32 s = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            s = s * 1103515245u + 12345u;
            const int grain = int(s >> 28) - 8;
            const double u = double(x) / width, v = double(y) / height;
            char* px = p.rgb.data() + (qsizetype(y) * width + x) * 3;
            px[0] = char(std::clamp(int(200 * u + 40 * std::sin(v * 20)) + grain, 0, 255));
            px[1] = char(std::clamp(int(180 * v + 30 * std::cos(u * 25)) + grain, 0, 255));
            px[2] = char(std::clamp(int(120 + 100 * std::sin((u + v) * 8)) + grain, 0, 255));
        }
    return p;
}

} // namespace jpegsamples
