#include "desktop/narocilo/FormOptions.h"

#include <QList>
#include <QString>

namespace narocilo {

namespace {

QByteArray flag(bool on) {
    return on ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
}

// Lines split at LF, a CR before it dropped; a last line without an end counts too.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

std::optional<int> number(const QList<QByteArray>& lines, int lineNo) {
    if (lineNo > lines.size())
        return std::nullopt;
    bool ok = false;
    const int value = QString::fromLatin1(lines[lineNo - 1].trimmed()).toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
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
    if (!(s.leftWidth = number(lines, 1)))
        return s;
    if (!(s.rightWidth = number(lines, 3)))
        return s;
    const auto asFlag = [&](int lineNo) -> std::optional<bool> {
        const std::optional<int> n = number(lines, lineNo);
        return n ? std::optional<bool>(*n != 0) : std::nullopt;
    };
    if (!(s.zaloga = asFlag(4)))
        return s;
    if (!(s.prikaziPo = number(lines, 5)))
        return s;
    if (!(s.limitRows = asFlag(6)))
        return s;
    s.autoUpdatePrice = asFlag(7);
    return s;
}

} // namespace narocilo
