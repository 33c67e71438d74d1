/*
 * Keeps a table of typed fields and rows in memory and converts it to and from a binary dataset.
 * Rows enter in two ways: through appendRow, which coerces each non-NULL value to its field's type
 * with toFieldValue, or through load, which takes fields and rows from a parsed DataPacket while a
 * ReadBudget is charged for what they take. save writes a header with zero length and CRC, then
 * the field definitions, then for each row a NULL bitmask followed by the non-NULL values from
 * writeValue, and patches the header last. The stream, variant and query entry points all pass
 * through save, load or appendRow. load and loadFromQuery build their result completely before
 * replacing fields_ and rows_, and both leave the cursor on row 0.
 */
#include "platform/data/MemTable.h"

#include "platform/data/ReadBudget.h"
#include "platform/stream/ByteCodec.h"

#include <QDate>
#include <QTime>
#include <firebird/Interface.h>
#include <limits>

namespace data {
namespace {

using namespace format;

// Every type mismatch in toFieldValue ends here; the message quotes the value as text, the field's
// name and its type's display name from fieldTypeName.
[[noreturn]] void cannotStore(const FieldDef& f, const QVariant& v) {
    throw DbError(QStringLiteral("Vrednosti '%1' ni mogoče shraniti v polje %2 (%3).")
                      .arg(v.toString(), f.name, fieldTypeName(f.type)));
}

// Reached only for a valid date that isHeldDate rejects, so an invalid date never produces this
// error; invalid dates become NULL first.
[[noreturn]] void notHeld(const FieldDef& f, const QDate& d) {
    throw DbError(QStringLiteral("Leto %1 v polju %2 je zunaj obsega, ki ga program hrani (od 1 do 9999).")
                      .arg(d.year())
                      .arg(f.name));
}

// The value as its field's type holds it; an invalid date or time counts as NULL, a date beyond
// what is held is refused.
QVariant toFieldValue(const FieldDef& f, const QVariant& v) {
    // NULL passes through unchanged for every field type, so no case below has to handle it.
    if (v.isNull())
        return QVariant();
    // Integer-like source types shared by the numeric and Boolean cases; ULongLong is left out, so
    // Boolean refuses it, while Integer, LargeInt and Float admit it separately.
    const int t = v.typeId();
    const bool integral = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
                          t == QMetaType::Short || t == QMetaType::Bool;
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo:
        // Byte arrays are refused instead of being read as text, even though QVariant could turn
        // them into a string.
        if (t == QMetaType::QByteArray || !v.canConvert<QString>())
            cannotStore(f, v);
        return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (!integral && t != QMetaType::ULongLong)
            cannotStore(f, v);
        bool ok = false;
        const qlonglong x = v.toLongLong(&ok);
        // An unsigned value above qint64's maximum is refused before it is stored; for example,
        // 2^63 arriving as ULongLong fails this comparison.
        if (!ok ||
            (t == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max())))
            cannotStore(f, v);
        if (f.type == FieldType::LargeInt)
            return x;
        // Integer fields narrow to 32 bits: 3000000000 passes the LargeInt path above but is
        // refused here.
        if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
            cannotStore(f, v);
        return int(x);
    }
    case FieldType::Float:
        if (!integral && t != QMetaType::Double && t != QMetaType::Float && t != QMetaType::ULongLong)
            cannotStore(f, v);
        return v.toDouble();
    // Only integral sources, Bool included, are accepted, so text such as "true" is refused; any
    // nonzero number becomes true.
    case FieldType::Boolean:
        if (!integral)
            cannotStore(f, v);
        return v.toBool();
    case FieldType::Date: {
        // A QDateTime is cut to its date. An invalid date, or a QDateTime that is itself invalid,
        // becomes NULL rather than an error.
        if (t != QMetaType::QDate && t != QMetaType::QDateTime)
            cannotStore(f, v);
        const QDate d = t == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        if (!d.isValid() || (t == QMetaType::QDateTime && !v.toDateTime().isValid()))
            return QVariant();
        if (!isHeldDate(d))
            notHeld(f, d);
        return d;
    }
    // Only a QTime is accepted, and the original variant is kept when it is valid. Any other type
    // reaches cannotStore, which does not return.
    case FieldType::Time:
        if (t == QMetaType::QTime)
            return v.toTime().isValid() ? v : QVariant();
        cannotStore(f, v);
    case FieldType::DateTime: {
        // Held as wall-clock readings, as the storage writes them.
        QDateTime dt;
        if (t == QMetaType::QDateTime)
            dt = var::wallClock(v.toDateTime());
        else if (t == QMetaType::QDate)
            dt = var::wallClock(v.toDate());
        else
            cannotStore(f, v);
        // Validity is checked after the wall-clock conversion, so whatever comes out of it invalid
        // is stored as NULL.
        if (!dt.isValid())
            return QVariant();
        if (!isHeldDate(dt.date()))
            notHeld(f, dt.date());
        return dt;
    }
    case FieldType::Blob:
        if (t != QMetaType::QByteArray)
            cannotStore(f, v);
        return v;
    }
    // Reached only for an enum value outside the cases listed above.
    cannotStore(f, v);
}

// Encodes one non-NULL value that toFieldValue has already coerced; save writes the NULL mask, so
// NULLs never get here. A date is written as its Julian day, a time as milliseconds since
// midnight, and a DateTime as both in that order, so 12:00:00.5 is written as 43200500.
void writeValue(io::ByteWriter& w, FieldType type, const QVariant& v) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        w.text(v.toString());
        break;
    case FieldType::Integer:
        w.i32(v.toInt());
        break;
    case FieldType::LargeInt:
        w.i64(v.toLongLong());
        break;
    case FieldType::Float:
        w.f64(v.toDouble());
        break;
    case FieldType::Boolean:
        w.u8(v.toBool() ? 1 : 0);
        break;
    case FieldType::Date:
        w.i64(v.toDate().toJulianDay());
        break;
    case FieldType::Time:
        w.u32(quint32(v.toTime().msecsSinceStartOfDay()));
        break;
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        w.i64(dt.date().toJulianDay());
        w.u32(quint32(dt.time().msecsSinceStartOfDay()));
        break;
    }
    case FieldType::Blob:
        w.bytes(v.toByteArray());
        break;
    }
}

} // namespace

// Display name of a type for error messages; an enum value with no case yields an empty string.
QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::String:
        return QStringLiteral("besedilo");
    case FieldType::Integer:
        return QStringLiteral("celo število");
    case FieldType::LargeInt:
        return QStringLiteral("veliko celo število");
    case FieldType::Float:
        return QStringLiteral("realno število");
    case FieldType::Boolean:
        return QStringLiteral("logična vrednost");
    case FieldType::Date:
        return QStringLiteral("datum");
    case FieldType::Time:
        return QStringLiteral("čas");
    case FieldType::DateTime:
        return QStringLiteral("datum in čas");
    case FieldType::Blob:
        return QStringLiteral("bajti");
    case FieldType::Memo:
        return QStringLiteral("dolgo besedilo");
    }
    return QString();
}

// Refused once rows exist, because every row must hold exactly one value per field. The size is
// kept only for String fields and stored as 0 for every other type.
void MemTable::addField(const QString& name, FieldType type, int size) {
    if (!rows_.empty())
        throw DbError(QStringLiteral("Polja %1 ni mogoče dodati tabeli, ki že ima vrstice.").arg(name));
    if (size < 0)
        throw DbError(QStringLiteral("Polje %1 ima negativno velikost.").arg(name));
    fields_.push_back(FieldDef{name, type, type == FieldType::String ? size : 0});
}

// Linear, case-insensitive search; when names are duplicated, the earliest field wins.
int MemTable::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The list is taken by value so conversions can overwrite entries in place. If any conversion
// throws, rows_ has not been touched yet.
void MemTable::appendRow(QVariantList values) {
    if (fields_.empty())
        throw DbError(QStringLiteral("Tabela brez polj ne more imeti vrstic."));
    if (values.size() != qsizetype(fields_.size()))
        throw DbError(QStringLiteral("Vrstica ima %1 vrednosti, tabela pa %2 polj.")
                          .arg(values.size())
                          .arg(fields_.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        if (!values.at(i).isNull()) // a row of NULLs that shares its list with others stays shared
            values[i] = toFieldValue(fields_[size_t(i)], values.at(i));
    rows_.push_back(std::move(values));
}

// The cursor is reset as well, so eof() is true on the emptied table.
void MemTable::clear() {
    fields_.clear();
    rows_.clear();
    row_ = 0;
}

// The returned Field carries the stored spelling of the name, not the one passed in. An unknown
// name is reported before a missing current row.
Field MemTable::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    if (eof())
        throw DbError(QStringLiteral("Ni tekoče vrstice za polje '%1'.").arg(name));
    return Field(fields_[size_t(i)].name, rows_[size_t(row_)][i]);
}

// The length and CRC depend on everything that follows them, so they are written as zeros first
// and patched at offset 8, after magic, version and a zero word, once the content is complete.
QByteArray MemTable::save() const {
    // The field count is stored in 16 bits, so a table with more than 65535 fields cannot be
    // written.
    if (fields_.size() > std::numeric_limits<quint16>::max())
        throw DbError(QStringLiteral("Tabela ima preveč polj za shranjevanje."));
    QByteArray out;
    io::ByteWriter w(out);
    w.raw(kMagic, 4);
    w.u16(kVersion);
    w.u16(0);
    w.u32(0); // length, filled in below
    w.u32(0); // CRC-32, filled in below
    w.u16(quint16(fields_.size()));
    for (const FieldDef& f : fields_) {
        w.text(f.name);
        w.u8(quint8(f.type));
        w.u32(quint32(f.size));
    }
    w.u32(quint32(rows_.size()));
    // One mask bit per field, rounded up to whole bytes: 9 fields take (9 + 7) / 8 = 2 bytes.
    const qsizetype maskBytes = (qsizetype(fields_.size()) + 7) / 8;
    QByteArray mask;
    for (const QVariantList& row : rows_) {
        mask.fill('\0', maskBytes);
        for (size_t i = 0; i < fields_.size(); ++i)
            if (row[qsizetype(i)].isNull())
                mask[qsizetype(i / 8)] = char(mask[qsizetype(i / 8)] | (1 << (i % 8)));
        w.raw(mask);
        // Only non-NULL values follow the mask, so a reader has to consult the mask to know which
        // fields are present.
        for (size_t i = 0; i < fields_.size(); ++i)
            if (!row[qsizetype(i)].isNull())
                writeValue(w, fields_[i].type, row[qsizetype(i)]);
    }
    // The length is stored in 32 bits, so the whole output, header included, has to fit within
    // that range.
    if (out.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw DbError(QStringLiteral("Tabela je prevelika za shranjevanje (več kot 4 GiB)."));
    QByteArray head;
    io::ByteWriter h(head);
    h.u32(quint32(out.size()));
    // The CRC covers the field definitions and rows, everything after the header, but not the
    // header itself.
    h.u32(crc32Of(out.constData() + kHeaderSize, out.size() - kHeaderSize));
    out.replace(8, 8, head);
    return out;
}

// DataPacket parses the bytes starting at offset and load then replaces the table; the packet's
// length tells the caller how far to advance.
qsizetype MemTable::loadFrom(const QByteArray& bytes, qsizetype offset) {
    const DataPacket packet(bytes, offset);
    load(packet);
    return packet.length();
}

void MemTable::saveToStream(io::MemoryStream& stream) const {
    stream.write(save());
}

// The stream seeks only after loadFrom returns, so a throw while parsing or loading leaves the
// position where it was.
void MemTable::loadFromStream(io::MemoryStream& stream) {
    const qint64 start = stream.position();
    // A position past the end is reported as truncated, as if not even a header were present.
    if (start > stream.size())
        truncated(0, kHeaderSize);
    stream.seek(start + loadFrom(stream.data(), qsizetype(start)));
}

var::Variant MemTable::data() const {
    return var::Variant::byteArray(save());
}

// load assigns the fields and rows only after every record has been read, so a failing packet
// leaves the table unchanged.
void MemTable::setData(const var::Variant& packet) {
    load(DataPacket(packet));
}

// The packet's values, held as lists of rows. What they take in memory stays within what the
// packet's size allows: the rows of NULLs share one list.
void MemTable::load(const DataPacket& packet) {
    // The budget is sized from the packet's length and charged for each field name before any row
    // is built. Each row is charged before its list is made.
    ReadBudget budget(packet.length());
    for (const FieldDef& f : packet.fieldDefs())
        budget.field(f.name.size());
    const int fieldCount = packet.fieldCount();
    std::vector<QVariantList> rows;
    rows.reserve(size_t(packet.recordCount()));
    const QVariantList nullRow(fieldCount);
    for (int n = 0; n < packet.recordCount(); ++n) {
        budget.row();
        if (packet.isNullRow(n)) {
            rows.push_back(nullRow);
            continue;
        }
        budget.filled(fieldCount);
        QVariantList row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            QVariant v = packet.value(n, i);
            // Strings and byte arrays are charged by their length; other value types are covered
            // only by the filled-row charge.
            if (v.typeId() == QMetaType::QString)
                budget.text(v.toString().size());
            else if (v.typeId() == QMetaType::QByteArray)
                budget.bytes(v.toByteArray().size());
            row.append(std::move(v));
        }
        rows.push_back(std::move(row));
    }
    // fields_ and rows_ change only here, after every record has been read, so a throw earlier
    // leaves the table as it was.
    fields_ = packet.fieldDefs();
    rows_ = std::move(rows);
    row_ = 0;
}

// Builds into a fresh table and moves it over this one only at the end, so a failed conversion
// leaves the current table intact. Columns become fields through fieldDefOf, and each row goes
// through appendRow, so query values get the same type coercion as values appended by hand.
void MemTable::loadFromQuery(const Query& query) {
    MemTable t;
    for (int c = 0; c < int(query.columns().size()); ++c) {
        const FieldDef f = fieldDefOf(query, c);
        t.addField(f.name, f.type, f.size);
    }
    t.rows_.reserve(size_t(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row) {
        QVariantList values;
        values.reserve(t.fieldCount());
        for (int c = 0; c < t.fieldCount(); ++c)
            values.append(query.value(row, c));
        t.appendRow(std::move(values));
    }
    *this = std::move(t);
}

} // namespace data
