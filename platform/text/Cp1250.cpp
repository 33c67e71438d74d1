#include "platform/text/Cp1250.h"

#include <QHash>
#include <array>
#include <iconv.h>

namespace text {
namespace {

// The code page's 256 characters, read once from iconv; unassigned bytes map to U+FFFD.
struct Table {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;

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
            if (u != 0xFFFD)
                fromUnicode.insert(u, static_cast<unsigned char>(b));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

const Table& table() {
    static const Table t;
    return t;
}

} // namespace

QByteArray encodeCp1250(const QString& s) {
    const Table& t = table();
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        auto it = t.fromUnicode.constFind(c.unicode());
        if (it == t.fromUnicode.cend()) {
            char32_t cp = c.unicode();
            if (c.isHighSurrogate() && i + 1 < s.size())
                cp = QChar::surrogateToUcs4(c, s.at(i + 1));
            const QString shown = QString::fromUcs4(&cp, 1);
            throw CodePageError(cp, QStringLiteral("Znak \"%1\" (U+%2) ni v kodni strani WIN1250.")
                                        .arg(shown)
                                        .arg(QString::number(uint(cp), 16).toUpper().rightJustified(4, u'0'))
                                        .toStdString());
        }
        out.append(char(*it));
    }
    return out;
}

QString decodeCp1250(const QByteArray& bytes) {
    const Table& t = table();
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return out;
}

} // namespace text
