#pragma once
// What the fuzz targets share: reading their options from the input's first bytes, wrapping bytes
// as a stored dataset with a correct header (so that mutations reach the body, not only the CRC),
// and stopping loudly when a decoder breaks one of its own promises.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The input, read from the front: option bytes first, then the bytes for the decoder.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(reinterpret_cast<const char*>(data)), m_size(qsizetype(size)) {}
    // The next byte, 0 once the input is used up.
    quint8 byte() { return m_pos < m_size ? quint8(m_data[m_pos++]) : 0; }
    quint16 u16() {
        const quint16 low = byte();
        return quint16(low | (byte() << 8));
    }
    // Up to n of the next bytes.
    QByteArray take(qsizetype n) {
        n = qMin(n, m_size - m_pos);
        const QByteArray b(m_data + m_pos, n);
        m_pos += n;
        return b;
    }
    QByteArray rest() { return take(m_size - m_pos); }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// A decoder broke a promise that no input may break: say which and stop, so the input is kept.
[[noreturn]] inline void broken(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "FAULT: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// The body of a stored dataset behind a header that names its length and CRC-32.
QByteArray storedDataset(const QByteArray& body);
// The body of a stored dataset: what follows its header.
QByteArray datasetBody(const QByteArray& stored);

// A temporary folder for targets that read files: in memory (/dev/shm) where there is one, so that
// a run is not held up by the disk. Lives until the process ends.
QTemporaryDir* memoryFolder();

} // namespace fuzz
