#pragma once
// The text of a supplier settings file (".set"): bytes in Base64, standard alphabet with "="
// padding, a CR LF after every 76 characters counted over the whole text. The last line, shorter
// than 76 characters, has no line end; a text whose length is a multiple of 76 ends with CR LF.

#include "platform/data/MemTable.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace settingsfile {

QByteArray encode(const QByteArray& bytes);
// The bytes back. Every character that is neither in the Base64 alphabet nor "=" is ignored
// (line ends, blanks, a byte-order mark); none when what remains is not Base64.
std::optional<QByteArray> decode(const QByteArray& text);

// The table in a settings file's bytes: the Base64 text of the XML storage or, failing that, the
// bytes themselves in the binary storage. None when they are neither or the table has no row.
std::optional<data::MemTable> readTable(const QByteArray& fileBytes);

// A value of the table's first row, as text or as a 32-bit integer. Throws DbError naming the
// column when it is missing, NULL or does not convert (a number out of range among them).
QVariant importedValue(const data::MemTable& table, const QString& name, bool integer);
// The path a settings file is written to: the chosen path with ".set" added unless its name ends
// in it (in any case), so that the import, which lists "*.set", finds it. A name with dots of its
// own ("Dobavitelj (127.0.0.1:8211)") still gets the extension.
QString withExtension(const QString& path);

} // namespace settingsfile
