#pragma once
// A saved table (our binary dataset storage format, docs/protocol.md) read where it lies: the
// whole of it is checked once, as MemTable checks what it loads, and each value is decoded only
// when it is read. A data packet of many rows is walked this way without first building a list of
// values per row.
//
// Reading a value keeps the places of the cells of its row, so that the next value of the same
// row costs no walk: a packet is read from one thread at a time.

#include "platform/data/FieldDef.h"

#include <QByteArray>
#include <QDate>
#include <QVariant>
#include <vector>

namespace var {
class Variant;
}

namespace data {

// The storage format's header and its checksum, shared by the writer (MemTable) and the reader.
namespace format {
inline constexpr char kMagic[4] = {'D', 'S', 'E', 'T'};
inline constexpr quint16 kVersion = 1;
// Magic, version, flags, length, CRC-32 of the body.
inline constexpr qsizetype kHeaderSize = 16;
quint32 crc32Of(const char* data, qsizetype n);
[[noreturn]] void truncated(qsizetype available, qsizetype needed);
} // namespace format

// Dates from 1 January 1 to 31 December 9999, what the database and both storages hold.
bool isHeldDate(const QDate& d);

class DataPacket {
public:
    DataPacket() = default;
    // The dataset at bytes[offset...], which may go on after it (length() tells where it ends).
    // DbError, with MemTable's messages, for one that is truncated, damaged or of another version.
    DataPacket(const QByteArray& bytes, qsizetype offset);
    // A remote query's data packet, which must be exactly one saved table; null or empty is a table
    // without fields and rows. DbError for anything else.
    explicit DataPacket(const var::Variant& packet);

    qsizetype length() const { return m_length; }
    const std::vector<FieldDef>& fieldDefs() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // The first field with that name, compared without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    int recordCount() const { return int(m_rowAt.size()); }

    // Whether every value of the row is NULL.
    bool isNullRow(int row) const;
    // A value as MemTable holds it: a null QVariant for NULL.
    QVariant value(int row, int column) const;
    // A value as a statement's parameter takes it: text as its WIN1250 bytes (a QByteArray), so that
    // it is not converted twice; the rest as value() gives it. DbError naming a character WIN1250
    // lacks, as a statement gives for such a text.
    QVariant engineValue(int row, int column) const;

private:
    // The start of a cell's bytes in the body, nullptr for NULL.
    const char* cell(int row, int column) const;

    QByteArray m_bytes;             // shares the bytes given
    qsizetype m_bodyAt = 0;         // where the body (after the header) begins in m_bytes
    qsizetype m_length = 0;
    std::vector<FieldDef> m_fields;
    std::vector<quint32> m_rowAt;   // each row's null mask, from the body's start
    qsizetype m_maskBytes = 0;
    // The cells of the row read last: each one's place from the body's start, or kNullCell.
    mutable int m_cellsOf = -1;
    mutable std::vector<quint32> m_cellAt;
};

} // namespace data
