#pragma once
// The process's resident memory, for tests that show that work leaves nothing behind or stays
// within a bound.

#include <QFile>
#include <QList>
#include <unistd.h>

// Resident memory in KiB; 0 where the system does not tell.
inline long residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
