/*
 * Reads and writes a window's saved bounds as five decimal lines (left, top, width, height, and
 * maximized as 1 or 0), and holds a whole-window size that is turned into a client size once the
 * frame is known.
 */
#include "desktop/WindowBoundsFile.h"
#include "desktop/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace windowbounds {

namespace {
constexpr int kValueCount = 5;
}

QList<int> parseBounds(const QByteArray& contents) {
    QByteArray text = contents;
    text.replace("\r\n", "\n").replace('\r', '\n');
    QList<int> values;
    for (const QByteArray& line : text.split('\n')) {
        if (values.size() == kValueCount)
            break;
        bool ok = false;
        const int value = line.toInt(&ok, 10);
        // Parsing stops at the first line that is not a number, so a short or damaged file yields
        // fewer than five values; lines after the fifth are ignored.
        if (!ok)
            break;
        values.append(value);
    }
    return values;
}

QByteArray formatBounds(const WindowBounds& b) {
    QByteArray out;
    for (int value : {b.left, b.top, b.width, b.height, b.maximized ? 1 : 0})
        out += QByteArray::number(value) + "\r\n";
    return out;
}

QList<int> readBoundsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseBounds(file.readAll());
}

bool writeBoundsFile(const QString& path, const WindowBounds& bounds, QString* error) {
    // A folder that allows no new files may still hold a writable bounds file.
    const QString reason = files::writeWhole(path, formatBounds(bounds), true);
    if (reason.isEmpty())
        return true;
    *error = QStringLiteral("Datoteke \"%1\" ni mogoče zapisati: %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
    return false;
}

std::optional<QSize> PendingWholeSize::clientSize(QSize client, QSize frame, bool normalState) {
    // Returns nothing while the frame size is still 0 by 0 or the window is not in its normal
    // state, and keeps the whole size for a later call.
    if (!pending() || frame.isNull() || !normalState)
        return std::nullopt;
    if (m_whole.width() >= 0)
        client.setWidth(m_whole.width() - frame.width());
    if (m_whole.height() >= 0)
        client.setHeight(m_whole.height() - frame.height());
    // Cleared so that the size is applied only once.
    m_whole = QSize(-1, -1);
    return client;
}

QSize PendingWholeSize::restoredWholeSize(QSize normalWhole) const {
    return QSize(m_whole.width() >= 0 ? m_whole.width() : normalWhole.width(),
                 m_whole.height() >= 0 ? m_whole.height() : normalWhole.height());
}

}  // namespace windowbounds
