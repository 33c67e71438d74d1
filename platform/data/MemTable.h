#pragma once
// A table held in memory: field definitions, rows in order and a cursor over them.
//
// It saves to and loads from a stream in our binary dataset storage format (docs/protocol.md):
// a header with a magic number, the format version, the length and a CRC-32 of the content, then
// the field definitions with their types and sizes, then the rows with a null mark per field. Its
// whole content as a byte array is the data packet with which a remote query answers. A stream
// that is truncated, damaged or of another version is refused with DbError before anything of the
// table changes, and nothing is read past the end of the bytes given.

#include "platform/data/DataPacket.h"
#include "platform/data/DbError.h"
#include "platform/data/FieldDef.h"
#include "platform/data/Query.h"
#include "platform/stream/MemoryStream.h"
#include "platform/variant/Variant.h"

#include <QVariantList>
#include <vector>

namespace data {

class MemTable {
public:
    MemTable() = default;
    virtual ~MemTable() = default;
    MemTable(const MemTable&) = default;
    MemTable& operator=(const MemTable&) = default;
    MemTable(MemTable&&) = default;
    MemTable& operator=(MemTable&&) = default;

    // Adds a field after the others; only while the table has no rows.
    void addField(const QString& name, FieldType type, int size = 0);
    const std::vector<FieldDef>& fieldDefs() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    // The first field with that name, compared without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;

    // Appends a row: one value per field in field order, a null QVariant for NULL. Each value is
    // converted to its field's type; DbError when it cannot be, and the table stays as it was.
    void appendRow(QVariantList values);
    // Drops the rows and the fields.
    void clear();

    // Cursor over the rows, first row 0.
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    bool eof() const { return row_ >= int(rows_.size()); }
    int recNo() const { return row_; }
    void first() { row_ = 0; }
    void next() {
        if (!eof())
            ++row_;
    }
    // A value of the current row by its field's name; DbError for an unknown name or no current
    // row. NULL reads as 0, empty text or an invalid date.
    Field fieldByName(const QString& name) const;
    const QVariant& value(int row, int column) const { return rows_[size_t(row)][column]; }

    // Writes the table at the stream's position, which ends after it.
    void saveToStream(io::MemoryStream& stream) const;
    // Replaces fields and rows with the dataset at the stream's position and leaves the position
    // after it; the cursor is on the first row. On DbError neither the table nor the position change.
    void loadFromStream(io::MemoryStream& stream);

    // The data packet: the saved table as a byte array.
    var::Variant data() const;
    // Loads a data packet, which must be exactly one saved table. Null or empty clears the table.
    // DbError for anything else, the table unchanged.
    void setData(const var::Variant& packet);

    // Replaces fields and rows with the columns and rows of an open query.
    void loadFromQuery(const Query& query);

private:
    // Loads from bytes[offset...] and returns the length of the dataset read.
    qsizetype loadFrom(const QByteArray& bytes, qsizetype offset);
    void load(const DataPacket& packet);
    QByteArray save() const;

    std::vector<FieldDef> fields_;
    std::vector<QVariantList> rows_;
    int row_ = 0;
};

// Slovenian name of a field type, as error messages show it.
QString fieldTypeName(FieldType type);

} // namespace data
