/*
 * Wraps a dataset body behind a 16-byte header: an 8-byte tag, then the whole length and the
 * body's CRC-32, each in four little-endian bytes, so a 10-byte body gets length 26.
 */
#include "fuzz/FuzzSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

namespace fuzz {

namespace {
constexpr qsizetype kHeaderSize = 16;

void putU32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}
} // namespace

QByteArray storedDataset(const QByteArray& body) {
    QByteArray out("DSET\x01\x00\x00\x00", 8);
    putU32(out, quint32(body.size() + kHeaderSize));
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    putU32(out, quint32(crc));
    return out + body;
}

QByteArray datasetBody(const QByteArray& stored) {
    // Drops the first 16 bytes without checking them; a shorter input gives an empty body.
    return stored.mid(kHeaderSize);
}

QTemporaryDir* memoryFolder() {
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isWritable() ? new QTemporaryDir(shm + QStringLiteral("/fuzz-XXXXXX")) : new QTemporaryDir;
}

} // namespace fuzz
