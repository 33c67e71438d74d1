#pragma once
// Little-endian binary writing and bounds-checked reading: the building blocks of the wire messages
// and of the dataset storage format. A reader never reads past the end of its bytes: asking for more
// than remains raises StreamError and leaves the position where it was.

#include "platform/stream/MemoryStream.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace io {

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void i32(qint32 v) { u32(quint32(v)); }
    void i64(qint64 v);
    void f64(double v);
    void raw(const char* data, qsizetype n) { m_out.append(data, n); }
    void raw(const QByteArray& b) { m_out.append(b); }
    // A 32-bit byte count and the bytes.
    void bytes(const QByteArray& b);
    // A text as a 32-bit byte count and its UTF-8 bytes (a NUL inside travels like any character).
    void text(const QString& s) { bytes(s.toUtf8()); }

private:
    QByteArray& m_out;
};

class ByteReader {
public:
    // Reads data from offset on; data must outlive the reader.
    explicit ByteReader(const QByteArray& data, qsizetype offset = 0) : m_data(data), m_pos(offset) {}

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return qint32(u32()); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8)); }
    double f64();
    // n bytes as they are, copied out.
    QByteArray raw(qsizetype n);
    // Moves past n bytes.
    void skip(qsizetype n) { take(n); }
    // A 32-bit byte count and that many bytes.
    QByteArray bytes();
    QString text();
    // Moves past a 32-bit byte count and that many bytes (bytes() or text() unread) and returns the count.
    qsizetype skipCounted();

private:
    // The start of the next n bytes, moving past them; StreamError when fewer remain.
    const char* take(qsizetype n) {
        if (n < 0 || n > remaining())
            shortOf(n);
        const char* p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
    [[noreturn]] void shortOf(qsizetype n) const;
    // A 32-bit count and the start of that many bytes after it, moving past both.
    const char* takeCounted(qsizetype* n);

    const QByteArray& m_data;
    qsizetype m_pos;
};

} // namespace io
