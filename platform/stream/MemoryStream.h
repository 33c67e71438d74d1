#pragma once
// A stream of bytes held in memory, with a position: the carrier of dataset streams and pictures
// between the local store, the server link and the windows. Reading starts at the position and moves
// it; writing overwrites from the position, grows the stream as needed and moves the position.

#include <QByteArray>
#include <stdexcept>

namespace io {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MemoryStream {
public:
    MemoryStream() = default;
    // A stream holding these bytes, positioned at its start.
    explicit MemoryStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 size() const { return m_bytes.size(); }
    qint64 position() const { return m_position; }
    // Any position from 0 on; past the end a read gives nothing and a write fills the gap with zeros.
    void seek(qint64 position);

    // Up to count bytes from the position; returns how many were read.
    qint64 read(char* into, qint64 count);
    QByteArray read(qint64 count);
    // Exactly count bytes, or StreamError when fewer remain (the position is then unchanged).
    void readExact(char* into, qint64 count);

    void write(const char* from, qint64 count);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // The whole content, whatever the position.
    const QByteArray& data() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

} // namespace io
