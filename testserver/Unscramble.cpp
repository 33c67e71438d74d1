/*
 * Turns what the client sent back into plain text. DecodeText packs each group of up to four
 * alphabet characters into up to three bytes, UnscrambleText undoes the scrambling with a running
 * value, and DecodeAndUnscramble chains the two and reads the result as CP1250.
 */
#include "testserver/Unscramble.h"

#include "platform/text/Cp1250.h"

#include <array>

namespace {

// Value of each character of EncodeAlphabet, -1 for every other byte.
const std::array<qint8, 256>& alphabetValues() {
    static const std::array<qint8, 256> values = [] {
        std::array<qint8, 256> v;
        v.fill(-1);
        for (int i = 0; i < 64; ++i)
            v[quint8(EncodeAlphabet[i])] = qint8(i);
        return v;
    }();
    return values;
}

} // namespace

std::optional<QByteArray> DecodeText(const QByteArray& encoded) {
    // A last group of one character holds only six bits, too few for a byte, so such a length is
    // refused.
    if (encoded.size() % 4 == 1)
        return std::nullopt;
    const auto& values = alphabetValues();
    QByteArray out;
    out.reserve(encoded.size() / 4 * 3 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 4) {
        const qsizetype chars = std::min<qsizetype>(4, encoded.size() - i);
        quint32 v = 0;
        for (qsizetype k = 0; k < chars; ++k) {
            const qint8 six = values[quint8(encoded[i + k])];
            if (six < 0)
                return std::nullopt;
            // The first character of a group gives the lowest six bits; two characters give 12
            // bits, of which one byte is kept.
            v |= quint32(six) << (6 * k);
        }
        const qsizetype bytes = chars - 1;
        // Bits above the kept bytes must be zero, or the text is refused.
        if (v >> (8 * bytes) != 0)
            return std::nullopt;
        for (qsizetype k = 0; k < bytes; ++k)
            out.append(char(v >> (8 * k)));
    }
    return out;
}

QByteArray UnscrambleText(const QByteArray& S, quint16 Key) {
    QByteArray result = S;
    quint16 r = Key;
    // Bytes past this length are left as they came.
    const qsizetype n = ScrambledLength(S.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 scrambled = quint8(result[i]);
        result[i] = char(scrambled ^ ScrambleMask(r));
        // The running value moves on with the scrambled byte, read before it was overwritten, not
        // with the plain one.
        r = NextScrambleValue(r, scrambled);
    }
    return result;
}

std::optional<QString> DecodeAndUnscramble(const QString& encoded, quint16 Key) {
    const auto bytes = DecodeText(encoded.toLatin1());
    if (!bytes)
        return std::nullopt;
    return text::decodeCp1250(UnscrambleText(*bytes, Key));
}
