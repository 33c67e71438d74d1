/*
 * Draws a 320×240 RGB picture that depends only on an article code, and serves it as a JPEG once
 * the code is found in ZJ_ARTIKEL. A Dice seeded from the code makes every choice in
 * articlePicture, so the order of draws fixes the picture: first the two gradient colours, then
 * the bars, then the discs. Adding or moving a draw changes every picture. put writes three bytes
 * per pixel, row after row, into the buffer articlePicture allocates.
 */
#include "testserver/ArticlePicture.h"

#include "platform/data/Query.h"

#include <algorithm>

namespace testserver {
namespace {

// A small deterministic generator seeded from the code (FNV-1a over its UTF-8 bytes, then
// xorshift), so that pictures do not depend on the process or the platform.
class Dice {
public:
    explicit Dice(const QString& text) {
        quint32 h = 2166136261u;
        for (const char c : text.toUtf8()) {
            h ^= quint8(c);
            h *= 16777619u;
        }
        // Xorshift never leaves a zero state, so a zero hash is replaced by a fixed nonzero seed.
        m_state = h ? h : 0x9E3779B9u;
    }
    quint32 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // A whole number from lo to hi.
    int between(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }

private:
    quint32 m_state;
};

struct Rgb {
    int r, g, b;
};

Rgb colour(Dice& dice) { return {dice.between(30, 225), dice.between(30, 225), dice.between(30, 225)}; }

void put(QByteArray& rgb, int x, int y, const Rgb& c) {
    char* p = rgb.data() + (qsizetype(y) * kPictureWidth + x) * 3;
    p[0] = char(c.r);
    p[1] = char(c.g);
    p[2] = char(c.b);
}

} // namespace

picture::Picture articlePicture(const QString& sifra) {
    Dice dice(sifra);
    picture::Picture pic{kPictureWidth, kPictureHeight, QByteArray(kPictureWidth * kPictureHeight * 3, '\0')};

    const Rgb from = colour(dice), to = colour(dice);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // t runs from 0 at the top left to 1 at the bottom right; at (319, 0) it is (1 + 0) /
            // 2 = 0.5, halfway between the colours.
            const double t = (double(x) / (kPictureWidth - 1) + double(y) / (kPictureHeight - 1)) / 2;
            put(pic.rgb, x, y,
                {int(from.r + (to.r - from.r) * t), int(from.g + (to.g - from.g) * t),
                 int(from.b + (to.b - from.b) * t)});
        }

    for (int bars = dice.between(1, 2); bars > 0; --bars) {
        const int x0 = dice.between(0, kPictureWidth - 40), y0 = dice.between(0, kPictureHeight - 20);
        // x0 is at most 280 and the width at least 40, so a bar stays at least 40 wide after
        // clipping; e.g. x0 = 250 with width 100 gives x1 = min(320, 350) = 320.
        const int x1 = std::min(kPictureWidth, x0 + dice.between(40, 160));
        const int y1 = std::min(kPictureHeight, y0 + dice.between(12, 40));
        const Rgb c = colour(dice);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(pic.rgb, x, y, c);
    }
    for (int discs = dice.between(3, 5); discs > 0; --discs) {
        const int cx = dice.between(0, kPictureWidth - 1), cy = dice.between(0, kPictureHeight - 1);
        const int radius = dice.between(15, 60);
        const Rgb c = colour(dice);
        // The loops cover the disc's bounding square clipped to the picture, and a pixel is
        // painted when its squared distance from the centre is at most radius², so a disc near an
        // edge is cut off.
        for (int y = std::max(0, cy - radius); y < std::min(kPictureHeight, cy + radius + 1); ++y)
            for (int x = std::max(0, cx - radius); x < std::min(kPictureWidth, cx + radius + 1); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    put(pic.rgb, x, y, c);
    }
    return pic;
}

var::Variant articleImage(Statements& db, const var::Variant& params, QString& rez) {
    if (params.kind() != var::Kind::Text) {
        rez = QStringLiteral("DBGETIMAGE pričakuje šifro artikla kot besedilo.");
        return var::Variant::null();
    }
    const QString sifra = params.toText();
    bool known = false;
    try {
        data::Query& q = db(QStringLiteral("SELECT COUNT(*) AS N FROM ZJ_ARTIKEL WHERE SIFRA = :SIFRA"));
        q.setParam(QStringLiteral("SIFRA"), sifra);
        q.open();
        known = q.fieldByName(QStringLiteral("N")).asInteger() > 0;
    } catch (const data::DbError&) {
        // A code the article table cannot even hold (too long, characters outside its code page).
    }
    // A failed query leaves known false, so a code the table cannot hold gets the same not-found
    // answer as an unknown code.
    if (!known) {
        rez = QStringLiteral("Slika artikla %1 ne obstaja.").arg(sifra);
        return var::Variant::null();
    }
    return var::Variant::byteArray(picture::encodeJpeg(articlePicture(sifra)));
}

} // namespace testserver
