/*
 * Builds, reads and writes the one-row table holding the order window's current supplier code.
 * Loading checks the file size, decodes through an in-memory stream and then checks the table's
 * shape before returning it. Both save overloads end in one whole-file write, and setAside renames
 * a refused file.
 */
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/WholeFile.h"

#include <QFile>

namespace narocilo {

data::MemTable emptyCurrentSupplier() {
    data::MemTable t;
    t.addField(kSupplierField, data::FieldType::Integer);
    return t;
}

data::MemTable currentSupplier(int code) {
    data::MemTable t = emptyCurrentSupplier();
    t.appendRow({code});
    return t;
}

int currentSupplierCode(const data::MemTable& table) {
    const int field = table.fieldIndex(kSupplierField);
    // A table without the field or without rows gives 0, the same as a NULL code.
    if (field < 0 || table.isEmpty())
        return 0;
    return table.value(0, field).toInt();
}

data::MemTable loadCurrentSupplier(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw data::DbError(QStringLiteral("Datoteke %1 ni mogoče brati: %2").arg(path, file.errorString()));
    // The file holds one small row; anything much larger is not ours and is not read into memory.
    constexpr qint64 kMaxFileSize = 64 * 1024;
    if (file.size() > kMaxFileSize)
        throw data::DbError(QStringLiteral("Datoteka %1 je poškodovana: prevelika je (%2 bajtov).").arg(path).arg(file.size()));
    io::MemoryStream stream(file.read(kMaxFileSize));
    data::MemTable t;
    try {
        t.loadFromStream(stream);
    } catch (const data::DbError& e) {
        // A decoding error is thrown again with the path added, keeping the stream's own message.
        throw data::DbError(QStringLiteral("Datoteka %1 je poškodovana: %2").arg(path, e.message()));
    }
    // Bytes left after the table, a second field, or a non-integer field each refuse the file,
    // even when decoding succeeded.
    if (t.fieldCount() != 1 || t.fieldIndex(kSupplierField) != 0 ||
        t.fieldDefs().front().type != data::FieldType::Integer || stream.position() != stream.size())
        throw data::DbError(QStringLiteral("Datoteka %1 ne vsebuje izbranega dobavitelja.").arg(path));
    return t;
}

void saveCurrentSupplier(const QString& path, const data::MemTable& table) {
    io::MemoryStream stream;
    table.saveToStream(stream);
    // The table is serialised into memory first, so the file is written in one call of the byte
    // overload.
    saveCurrentSupplier(path, stream.data());
}

void saveCurrentSupplier(const QString& path, const QByteArray& saved) {
    const QString error = files::writeWhole(path, saved);
    if (!error.isEmpty())
        throw data::DbError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(path, error));
}

QString setAside(const QString& path) {
    QString target = path + QStringLiteral(".poskodovana");
    // For example, with path.poskodovana and path.poskodovana2 both present, the file becomes
    // path.poskodovana3.
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".poskodovana") + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace narocilo
