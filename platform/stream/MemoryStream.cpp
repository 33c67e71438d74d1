/*
 * Reads and writes an in-memory buffer at a shared position. Every count is checked for being
 * negative before use. Reads copy what lies between the position and the end, then advance by the
 * amount copied. Writes first grow the buffer with zeros up to the new end, then copy.
 */
#include "platform/stream/MemoryStream.h"

#include <QString>
#include <cstring>

namespace io {
namespace {

void checkCount(qint64 count) {
    if (count < 0)
        throw StreamError(QStringLiteral("Negativno število bajtov: %1.").arg(count).toStdString());
}

} // namespace

void MemoryStream::seek(qint64 position) {
    if (position < 0)
        throw StreamError(QStringLiteral("Negativen položaj v toku: %1.").arg(position).toStdString());
    m_position = position;
}

qint64 MemoryStream::read(char* into, qint64 count) {
    checkCount(count);
    // n is count clipped to what remains. With size 10, position 8 and count 5, n is 2. With the
    // position past the end, say 12, size minus position is negative, so n is 0, nothing is copied
    // and the position stays.
    const qint64 n = qBound<qint64>(0, size() - m_position, count);
    if (n > 0)
        std::memcpy(into, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

QByteArray MemoryStream::read(qint64 count) {
    checkCount(count);
    // Sized to what the pointer read will copy, so the array holds exactly the bytes read,
    // possibly none.
    QByteArray out(qBound<qint64>(0, size() - m_position, count), Qt::Uninitialized);
    read(out.data(), out.size());
    return out;
}

void MemoryStream::readExact(char* into, qint64 count) {
    checkCount(count);
    // Checked before any reading, so the position is untouched when this throws.
    if (size() - m_position < count)
        throw StreamError(QStringLiteral("Tok ima od položaja %1 manj kot %2 bajtov.")
                              .arg(m_position)
                              .arg(count)
                              .toStdString());
    read(into, count);
}

void MemoryStream::write(const char* from, qint64 count) {
    checkCount(count);
    if (count == 0)
        return;
    const qint64 end = m_position + count;
    // With size 4, position 6 and count 2, the resize makes size 8 with zero bytes at 4 and 5, and
    // memcpy then fills 6 and 7.
    if (end > size())
        m_bytes.resize(end, '\0');
    std::memcpy(m_bytes.data() + m_position, from, size_t(count));
    m_position = end;
}

} // namespace io
