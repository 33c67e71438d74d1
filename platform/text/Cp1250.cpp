#include "platform/text/Cp1250.h"

#include <array>
#include <iconv.h>
#include <optional>
#include <utility>

namespace text {
namespace {

// The highest character the code page holds is U+2122 (the trade mark sign).
constexpr char32_t kLastCharacter = 0x2122;

// The code page's 256 characters, read once from iconv; unassigned bytes map to U+FFFD. The way
// back is a flat table by character, 0 where the code page has no place (U+0000 is byte 0).
struct Table {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, kLastCharacter + 1> fromUnicode{};

    Table() {
        iconv_t cd = iconv_open("UTF-16LE", "CP1250");
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            unsigned char out[4] = {0, 0, 0, 0};
            char* pin = &in;
            char* pout = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            char16_t u = 0xFFFD;
            if (cd != iconv_t(-1) && iconv(cd, &pin, &inLeft, &pout, &outLeft) != size_t(-1) && outLeft == 2)
                u = char16_t(out[0] | (out[1] << 8));
            toUnicode[b] = u;
            if (u != 0xFFFD && u <= kLastCharacter)
                fromUnicode[u] = static_cast<unsigned char>(b);
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

const Table& table() {
    static const Table t;
    return t;
}

// The code point at i (a surrogate pair counts as one) and the number of UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString& s, qsizetype i) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, s.at(i + 1)), 2};
    return {c.unicode(), 1};
}

std::optional<char> byteOf(char32_t cp) {
    if (cp < 0x80) // the code page's first half is ASCII
        return char(cp);
    if (cp > kLastCharacter)
        return std::nullopt;
    const unsigned char b = table().fromUnicode[cp];
    if (b == 0)
        return std::nullopt;
    return char(b);
}

[[noreturn]] void notInCodePage(char32_t cp) {
    const QString shown = QString::fromUcs4(&cp, 1);
    throw CodePageError(cp, QStringLiteral("Znak \"%1\" (U+%2) ni v kodni strani WIN1250.")
                                .arg(shown)
                                .arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, u'0'))
                                .toStdString());
}

// The character of a well-formed UTF-8 sequence of two or three bytes at p (of n left) and its
// length; nothing for anything else (a longer, cut, overlong or surrogate sequence).
std::optional<std::pair<char32_t, int>> utf8At(const unsigned char* p, qsizetype n) {
    if ((p[0] & 0xE0) == 0xC0 && n >= 2 && (p[1] & 0xC0) == 0x80) {
        const char32_t cp = char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
        if (cp >= 0x80)
            return std::pair{cp, 2};
    } else if ((p[0] & 0xF0) == 0xE0 && n >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const char32_t cp = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF))
            return std::pair{cp, 3};
    }
    return std::nullopt;
}

// Characters without a decomposition to a letter of the code page, and typographic signs it lacks.
std::optional<char> typographicFit(char32_t cp) {
    switch (cp) {
    case U'ø':
        return 'o';
    case U'Ø':
        return 'O';
    case U'ħ':
        return 'h';
    case U'Ħ':
        return 'H';
    case U'ı':
        return 'i';
    case U'ŧ':
        return 't';
    case U'Ŧ':
        return 'T';
    case U'\u2010': // hyphen
    case U'\u2011': // non-breaking hyphen
    case U'\u2012': // figure dash
    case U'\u2043': // hyphen bullet
    case U'\u2212': // minus sign
        return '-';
    case U'\u201B': // reversed single quotation mark
    case U'\u2032': // prime
        return '\'';
    case U'\u201F': // reversed double quotation mark
    case U'\u2033': // double prime
        return '"';
    case U'\u2044': // fraction slash
    case U'\u2215': // division slash
        return '/';
    default:
        return std::nullopt;
    }
}

// A letter with marks the code page lacks becomes its base letter (ñ to n, Å to A); a compatibility
// form becomes the plain character it stands for (full-width A to A, thin space to space).
std::optional<char> decomposedFit(char32_t cp) {
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    QString base;
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            base.append(c);
    if (base.size() != 1)
        return std::nullopt;
    if (auto b = byteOf(base.at(0).unicode()))
        return b;
    return typographicFit(base.at(0).unicode());
}

// Signs the code page lacks that read better as a few of its characters than as one.
const char* multiCharacterFit(char32_t cp) {
    switch (cp) {
    case U'\u2190': // leftwards arrow
        return "<-";
    case U'\u2192': // rightwards arrow
        return "->";
    case U'\u2194': // left right arrow
        return "<->";
    case U'\u21D0': // leftwards double arrow
        return "<=";
    case U'\u21D2': // rightwards double arrow
        return "=>";
    case U'\u21D4': // left right double arrow
        return "<=>";
    case U'\u2260': // not equal to
        return "!=";
    case U'\u2264': // less-than or equal to
        return "<=";
    case U'\u2265': // greater-than or equal to
        return ">=";
    default:
        return nullptr;
    }
}

// A compatibility character as the plain characters it stands for (½ as "1/2", ﬁ as "fi"), when
// every one of them has a place in the code page.
QString decomposedText(char32_t cp) {
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    QString out;
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining ||
            c.category() == QChar::Mark_Enclosing)
            continue;
        std::optional<char> b = byteOf(c.unicode());
        if (!b)
            b = typographicFit(c.unicode());
        if (!b)
            return QString();
        out += decodeCp1250(QByteArray(1, *b));
    }
    return out;
}

} // namespace

std::optional<char> cp1250ByteOf(char32_t character) { return byteOf(character); }

QByteArray encodeCp1250(const QString& s) {
    // Every character gives at most one byte: the result is written in place and cut to its length.
    QByteArray out(s.size(), Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype i = 0; i < s.size();) {
        const auto [cp, units] = codePointAt(s, i);
        const auto b = byteOf(cp);
        if (!b)
            notInCodePage(cp);
        *to++ = *b;
        i += units;
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray encodeCp1250FromUtf8(const char* utf8, qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    char* to = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    for (qsizetype i = 0; i < size;) {
        if (p[i] < 0x80) {
            *to++ = char(p[i++]);
            continue;
        }
        const auto sequence = utf8At(p + i, size - i);
        if (!sequence) // what this reader does not take, the decoder does, as it does for any text
            return encodeCp1250(QString::fromUtf8(utf8, size));
        const auto b = byteOf(sequence->first);
        if (!b)
            notInCodePage(sequence->first);
        *to++ = *b;
        i += sequence->second;
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray encodeCp1250BestFit(const QString& typed) {
    // Composed first, so that a letter typed as base and mark finds its place in the code page.
    const QString s = typed.normalized(QString::NormalizationForm_C);
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const auto [cp, units] = codePointAt(s, i);
        std::optional<char> b = byteOf(cp);
        if (!b)
            b = typographicFit(cp);
        if (!b)
            b = decomposedFit(cp);
        out.append(b.value_or(kDefaultCharacter));
        i += units;
    }
    return out;
}

QString nearestCp1250Text(const QString& typed) {
    const QString s = typed.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const auto [cp, units] = codePointAt(s, i);
        i += units;
        if (byteOf(cp)) {
            out += s.mid(i - units, units);
            continue;
        }
        if (const char* fit = multiCharacterFit(cp)) {
            out += QLatin1String(fit);
            continue;
        }
        if (const auto b = typographicFit(cp)) {
            out += decodeCp1250(QByteArray(1, *b));
            continue;
        }
        const QString decomposed = decomposedText(cp);
        out += decomposed.isEmpty() ? QString(QLatin1Char(kDefaultCharacter)) : decomposed;
    }
    return out;
}

QString decodeCp1250(const QByteArray& bytes) { return decodeCp1250(bytes.constData(), bytes.size()); }

QString decodeCp1250(const char* bytes, qsizetype size) {
    const Table& t = table();
    QString out(size, Qt::Uninitialized);
    QChar* to = out.data();
    for (qsizetype i = 0; i < size; ++i)
        to[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return out;
}

} // namespace text
