/*
 * Converts the order window's options between FormOptions and the seven-line file text. Writing
 * emits every value in a fixed order. Reading splits the bytes into lines and reads each needed
 * line as a decimal integer by its 1-based number. It fills StoredFormOptions in that order until
 * a line fails or a width is refused.
 */
#include "desktop/narocilo/FormOptions.h"

#include "platform/ui/ScreenRange.h"

#include <QList>
#include <QString>
#include <limits>

namespace narocilo {

namespace {

QByteArray flag(bool on) {
    // Checked is written as -1, which parseFormOptions reads back as true, since any non-zero is.
    return on ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
}

// Lines split at LF, a CR before it dropped; a last line without an end counts too.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    // Only the empty piece after a final LF is dropped, so "5\r\n6\r\n" and "5\r\n6" both give
    // ["5", "6"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

std::optional<qlonglong> number(const QList<QByteArray>& lines, int lineNo) {
    if (lineNo > lines.size())
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are allowed, but "12 px" or an empty line is not a number.
    const qlonglong value = QString::fromLatin1(lines[lineNo - 1].trimmed()).toLongLong(&ok, 10);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

// A panel width that a screen can show, or the reason why the file is refused.
QString widthRefusal(const char* panel, int lineNo, qlonglong width) {
    if (width >= 0 && width <= ui::kMaxScreenPixels)
        return QString();
    return QStringLiteral("širina %1 panela v vrstici %2 (%3) ni med 0 in %4 točkami.")
        .arg(QLatin1String(panel))
        .arg(lineNo)
        .arg(width)
        .arg(ui::kMaxScreenPixels);
}

} // namespace

QByteArray formatFormOptions(const FormOptions& o) {
    QByteArray out;
    for (const QByteArray& line : {QByteArray::number(o.leftWidth), QByteArray::number(o.middleWidth),
                                   QByteArray::number(o.rightWidth), flag(o.zaloga), QByteArray::number(o.prikaziPo),
                                   flag(o.limitRows), flag(o.autoUpdatePrice)})
        out += line + "\r\n";
    return out;
}

StoredFormOptions parseFormOptions(const QByteArray& bytes) {
    const QList<QByteArray> lines = linesOf(bytes);
    StoredFormOptions s;
    const auto width = [&](const char* panel, int lineNo, std::optional<int>& into) {
        const std::optional<qlonglong> n = number(lines, lineNo);
        if (!n)
            return false;
        if (const QString refusal = widthRefusal(panel, lineNo, *n); !refusal.isEmpty()) {
            // A refused width also discards the values read before it, so the caller gets the
            // refusal and nothing else.
            s = StoredFormOptions();
            s.refusal = refusal;
            return false;
        }
        into = int(*n);
        return true;
    };
    if (!width("levega", 1, s.leftWidth) || !width("desnega", 3, s.rightWidth))
        return s;
    const auto asFlag = [&](int lineNo) -> std::optional<bool> {
        const std::optional<qlonglong> n = number(lines, lineNo);
        return n ? std::optional<bool>(*n != 0) : std::nullopt;
    };
    if (!(s.zaloga = asFlag(4)))
        return s;
    const std::optional<qlonglong> item = number(lines, 5);
    if (!item)
        return s;
    s.prikaziPo = *item >= std::numeric_limits<int>::min() && *item <= std::numeric_limits<int>::max() ? int(*item) : -1;
    if (!(s.limitRows = asFlag(6)))
        return s;
    s.autoUpdatePrice = asFlag(7);
    return s;
}

} // namespace narocilo
