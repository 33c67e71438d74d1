/*
 * Writes fixed-width integers little-endian, carries doubles as the bit pattern of an i64, and
 * frames blocks and texts as a u32 byte count followed by the bytes. Every read goes through take,
 * which raises StreamError through shortOf when too few bytes remain, so a reader never moves past
 * its data.
 */
#include "platform/stream/ByteCodec.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace io {

void ByteWriter::u16(quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    m_out.append(b, 2);
}

void ByteWriter::u32(quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    m_out.append(b, 4);
}

void ByteWriter::i64(qint64 v) {
    char b[8];
    qToLittleEndian(v, b);
    m_out.append(b, 8);
}

void ByteWriter::f64(double v) {
    quint64 bits;
    // Copying the bits keeps the exact value.
    std::memcpy(&bits, &v, 8);
    i64(qint64(bits));
}

void ByteWriter::bytes(const QByteArray& b) {
    // The count is stored in a u32, so a larger block could not be described.
    if (b.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw StreamError("Blok podatkov je prevelik za zapis.");
    u32(quint32(b.size()));
    m_out.append(b);
}

void ByteReader::shortOf(qsizetype n) const {
    throw StreamError(QStringLiteral("Podatki se končajo prezgodaj: na mestu %1 manjka %2 bajtov.")
                          .arg(m_pos)
                          .arg(n - remaining())
                          .toStdString());
}

double ByteReader::f64() {
    const quint64 bits = quint64(i64());
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

QByteArray ByteReader::raw(qsizetype n) {
    const char* p = take(n);
    return QByteArray(p, n);
}

const char* ByteReader::takeCounted(qsizetype* n) {
    const qsizetype start = m_pos;
    const qsizetype count = qsizetype(u32());
    if (count > remaining()) {
        // Rewinding makes the error report the count's position: a count of 10 with 6 bytes after
        // it gives take(14) from the start, 4 bytes short.
        m_pos = start;
        take(count + 4); // raises, naming the shortfall from the count's own position
    }
    *n = count;
    return take(count);
}

QByteArray ByteReader::bytes() {
    qsizetype n;
    const char* p = takeCounted(&n);
    return QByteArray(p, n);
}

qsizetype ByteReader::skipCounted() {
    qsizetype n;
    takeCounted(&n);
    return n;
}

QString ByteReader::text() {
    qsizetype n;
    const char* p = takeCounted(&n);
    return QString::fromUtf8(p, n);
}

} // namespace io
