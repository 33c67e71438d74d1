#pragma once
// A small tmpfs mounted on a folder of its own, made the process's temporary folder while it lives,
// so that temporary folders made afterwards (a test's current folder, its database) lie on it.
// Mounting needs the right to mount (root); where it is refused, mounted() is false and reason()
// says why. fill() takes every free byte; free() gives them back.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TinyDisk {
public:
    explicit TinyDisk(const char* size = "size=16m") {
        QByteArray folder = (QDir::tempPath() + QStringLiteral("/tinydisk-XXXXXX")).toLocal8Bit();
        if (!::mkdtemp(folder.data())) {
            reason_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        folder_ = folder;
        if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, size) != 0) {
            reason_ = QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
            ::rmdir(folder_.constData());
            folder_.clear();
            return;
        }
        hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder_);
    }
    ~TinyDisk() {
        if (folder_.isEmpty())
            return;
        if (hadTmp_)
            qputenv("TMPDIR", oldTmp_);
        else
            qunsetenv("TMPDIR");
        ::umount2(folder_.constData(), MNT_DETACH);
        ::rmdir(folder_.constData());
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return !folder_.isEmpty(); }
    QString reason() const { return reason_; }

    // Writes a filler file until the disk has no byte left, then gives back leaveFree bytes.
    void fill(off_t leaveFree = 0) {
        const int fd = ::open(filler().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        static const QByteArray block(4096, 'x');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, block.constData(), block.size())) > 0;)
            size += n;
        for (ssize_t n; (n = ::write(fd, block.constData(), 1)) > 0;)
            size += n;
        if (leaveFree > 0)
            (void)::ftruncate(fd, size > leaveFree ? size - leaveFree : 0);
        ::close(fd);
    }
    void free() { ::unlink(filler().constData()); }

private:
    QByteArray filler() const { return folder_ + "/filler"; }

    QByteArray folder_;
    QString reason_;
    bool hadTmp_ = false;
    QByteArray oldTmp_;
};
