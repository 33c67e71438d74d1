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
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_folder = folder;
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, size) != 0) {
            m_reason = QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno));
            ::rmdir(m_folder.constData());
            m_folder.clear();
            return;
        }
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_folder);
    }
    ~TinyDisk() {
        if (m_folder.isEmpty())
            return;
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
        ::umount2(m_folder.constData(), MNT_DETACH);
        ::rmdir(m_folder.constData());
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return !m_folder.isEmpty(); }
    QString reason() const { return m_reason; }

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
    QByteArray filler() const { return m_folder + "/filler"; }

    QByteArray m_folder;
    QString m_reason;
    bool m_hadTmp = false;
    QByteArray m_oldTmp;
};
