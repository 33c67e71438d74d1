#pragma once
// The current-supplier file "NastavitveTrenutnaFirma.kvo": the order window's one-row memory table
// memCurrDobavitelj saved whole (its one integer field SIFRA_DOBAVITELJ and its row) in our binary
// dataset storage.

#include "platform/data/MemTable.h"

#include <QString>

namespace narocilo {

inline const QString kCurrentSupplierFile = QStringLiteral("NastavitveTrenutnaFirma.kvo");
inline const QString kSupplierField = QStringLiteral("SIFRA_DOBAVITELJ");

// The memory table without a row: one integer field SIFRA_DOBAVITELJ.
data::MemTable emptyCurrentSupplier();
// The table with one row holding code.
data::MemTable currentSupplier(int code);
// The code of the table's first row; 0 when it has none or the value is NULL.
int currentSupplierCode(const data::MemTable& table);

// Loads the file. Throws data::DbError with a Slovenian message when it cannot be read, is damaged
// or larger than such a file can be (64 KiB, so nothing larger is read into memory),
// or holds another table than one integer field SIFRA_DOBAVITELJ.
data::MemTable loadCurrentSupplier(const QString& path);
// Writes the table to path, replacing the file. Throws data::DbError when it cannot be written.
void saveCurrentSupplier(const QString& path, const data::MemTable& table);
// Writes a table already saved in our binary storage to path, replacing the file.
void saveCurrentSupplier(const QString& path, const QByteArray& saved);

// Moves a damaged file out of the way without deleting it: renames it to path + ".poskodovana"
// (then ".poskodovana2", ... when that name is taken). Returns the new name, empty when the
// rename failed.
QString setAside(const QString& path);

} // namespace narocilo
