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
    position_ = position;
}

qint64 MemoryStream::read(char* into, qint64 count) {
    checkCount(count);
    const qint64 n = qBound<qint64>(0, size() - position_, count);
    if (n > 0)
        std::memcpy(into, bytes_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

QByteArray MemoryStream::read(qint64 count) {
    checkCount(count);
    QByteArray out(qBound<qint64>(0, size() - position_, count), Qt::Uninitialized);
    read(out.data(), out.size());
    return out;
}

void MemoryStream::readExact(char* into, qint64 count) {
    checkCount(count);
    if (size() - position_ < count)
        throw StreamError(QStringLiteral("Tok ima od položaja %1 manj kot %2 bajtov.")
                              .arg(position_)
                              .arg(count)
                              .toStdString());
    read(into, count);
}

void MemoryStream::write(const char* from, qint64 count) {
    checkCount(count);
    if (count == 0)
        return;
    const qint64 end = position_ + count;
    if (end > size())
        bytes_.resize(end, '\0');
    std::memcpy(bytes_.data() + position_, from, size_t(count));
    position_ = end;
}

} // namespace io
