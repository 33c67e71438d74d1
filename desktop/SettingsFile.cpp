/*
 * Turns settings bytes into base64 text broken into 76-character CRLF lines and back again, and
 * gives settings paths their .set extension.
 */
#include "desktop/SettingsFile.h"

namespace settingsfile {
namespace {

constexpr qsizetype kLineLength = 76;

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

} // namespace

QByteArray encode(const QByteArray& bytes) {
    const QByteArray base64 = bytes.toBase64();
    QByteArray out;
    out.reserve(base64.size() + base64.size() / kLineLength * 2);
    for (qsizetype pos = 0; pos < base64.size(); pos += kLineLength) {
        out += base64.mid(pos, kLineLength);
        // A break follows each full line, so 152 characters end with a break, while 100 characters
        // end without one after the last 24.
        if (pos + kLineLength <= base64.size())
            out += "\r\n";
    }
    return out;
}

std::optional<QByteArray> decode(const QByteArray& text) {
    QByteArray kept;
    kept.reserve(text.size());
    // Line breaks and any other characters outside the base64 alphabet are dropped first, so
    // nullopt comes from a bad base64 body, not from the layout.
    for (const char c : text)
        if (inAlphabet(c))
            kept += c;
    auto result = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QString withExtension(const QString& path) {
    const QString extension = QStringLiteral(".set");
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

} // namespace settingsfile
