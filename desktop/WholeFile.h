#pragma once
// Writing one of the program's small files whole or not at all.

#include <QByteArray>
#include <QString>

namespace files {

// Writes the bytes to the path through a temporary file that takes the path's place only once it
// is complete, so an existing file is never left half written. Returns an empty text on success,
// otherwise the file's own error text. With directWriteFallback, a folder that allows no new file
// still has its existing file written in place.
QString writeWhole(const QString& path, const QByteArray& bytes, bool directWriteFallback = false);

} // namespace files
