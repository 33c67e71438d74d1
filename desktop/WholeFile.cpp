#include "desktop/WholeFile.h"

#include <QSaveFile>

namespace files {

QString writeWhole(const QString& path, const QByteArray& bytes, bool directWriteFallback) {
    QSaveFile file(path);
    file.setDirectWriteFallback(directWriteFallback);
    // Flushed before the commit: the commit does not report a write that fails only when the
    // buffer is flushed (a full disk), and would put an empty file in the path's place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return {};
    const QString error = file.errorString();
    return error.isEmpty() ? QStringLiteral("neznana napaka") : error;
}

} // namespace files
