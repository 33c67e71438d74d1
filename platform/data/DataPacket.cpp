/*
 * Reads a binary dataset packet. A header holds the magic, version, zero flags, total length and a
 * CRC-32 of the body. The body holds field definitions, a row count, and rows that each start with
 * a null bitmask followed by every non-null value. The constructor checks the whole packet once
 * and records each row's offset, so cell and value later walk a row without checks. cell caches
 * the cell offsets of one row at a time; value turns a cell into a QVariant, and engineValue
 * re-encodes text for the engine.
 */
#include "platform/data/DataPacket.h"

#include "platform/data/DbError.h"
#include "platform/stream/ByteCodec.h"
#include "platform/text/Cp1250.h"
#include "platform/variant/Variant.h"

#include <QTime>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace data {

namespace format {

// zlib's crc32 takes a uInt length, so a larger buffer is fed in pieces of at most that size,
// continuing the running checksum; an empty buffer yields the initial value 0.
quint32 crc32Of(const char* data, qsizetype n) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        const uInt chunk = uInt(qMin<qsizetype>(n, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        n -= chunk;
    }
    return quint32(crc);
}

// Reports how many bytes were present against how many were needed; used both for a short header
// and for a length that runs past the data.
void truncated(qsizetype available, qsizetype needed) {
    throw DbError(
        QStringLiteral("Podatkovni tok je prikrajšan: ima %1 bajtov, nabor podatkov jih potrebuje %2.")
            .arg(available)
            .arg(needed));
}

} // namespace format

namespace {

using namespace format;

// A field definition takes at least its name's count, its type and its size.
constexpr qsizetype kMinFieldBytes = 4 + 1 + 4;
// The milliseconds in 24 hours; a stored time of day must be below this.
constexpr qint64 kMillisecondsPerDay = 86400000;
// Stored in m_cellAt for a null cell, so that cell returns nullptr for it.
constexpr quint32 kNullCell = std::numeric_limits<quint32>::max();

// Every structural failure throws DbError with this prefix; [[noreturn]] lets callers such as
// dateOf go on as if the check had passed.
[[noreturn]] void damaged(const QString& detail) {
    throw DbError(QStringLiteral("Podatkovni tok je poškodovan: %1").arg(detail));
}

// Treats the codes from String to Memo as one contiguous range of valid types.
bool isValidType(quint8 t) {
    return t >= quint8(FieldType::String) && t <= quint8(FieldType::Memo);
}

// day is a Julian day number; it must give a valid date in the years 1 to 9999, or the packet is
// damaged.
QDate dateOf(qint64 day) {
    const QDate d = QDate::fromJulianDay(day);
    if (!d.isValid())
        damaged(QStringLiteral("neveljaven datum."));
    if (!isHeldDate(d))
        damaged(QStringLiteral("datum %1 je zunaj obsega, ki ga program hrani.").arg(day));
    return d;
}

// ms counts milliseconds since midnight: 86399999 is 23:59:59.999, and 86400000 or more is
// refused.
QTime timeOf(quint32 ms) {
    if (ms >= kMillisecondsPerDay)
        damaged(QStringLiteral("neveljaven čas."));
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// The day is checked before the time is read, as the fields lie.
QDateTime dateTimeOf(const QDate& d, const QTime& t) {
    // A date and time that wallClock cannot turn into a valid QDateTime is reported by its day
    // number.
    const QDateTime dt = var::wallClock(d, t);
    if (!dt.isValid())
        damaged(QStringLiteral("datum in čas %1 je zunaj obsega, ki ga program hrani.").arg(d.toJulianDay()));
    return dt;
}

// Moves past one value of a field of that type, checking it as reading it would.
void skipValue(io::ByteReader& r, FieldType type) {
    // Fixed-size values are read and put through the same checks that value applies, so a row
    // accepted here converts later without a damage report.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        r.skipCounted();
        break;
    case FieldType::Integer:
        r.u32();
        break;
    case FieldType::LargeInt:
    case FieldType::Float:
        r.i64();
        break;
    case FieldType::Boolean:
        // Only 0 and 1 are accepted as booleans.
        if (const quint8 b = r.u8(); b > 1)
            damaged(QStringLiteral("logična vrednost %1.").arg(b));
        break;
    case FieldType::Date:
        dateOf(r.i64());
        break;
    case FieldType::Time:
        timeOf(r.u32());
        break;
    // A DateTime is an eight-byte day followed by a four-byte time.
    case FieldType::DateTime: {
        const QDate d = dateOf(r.i64());
        dateTimeOf(d, timeOf(r.u32()));
        break;
    }
    }
}

// The bytes a value of that type takes, the count of a counted one read from p.
qsizetype sizeAt(const char* p, FieldType type) {
    // Follows skipValue's layout without checks: a String holding 5 bytes takes 4 + 5 = 9, and a
    // DateTime takes 8 + 4 = 12.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return 4 + qsizetype(qFromLittleEndian<quint32>(p));
    case FieldType::Integer:
    case FieldType::Time:
        return 4;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Date:
        return 8;
    case FieldType::Boolean:
        return 1;
    case FieldType::DateTime:
        return 12;
    }
    return 0;
}

// A set bit means null: field 10 is bit 2 of mask byte 1.
bool isNullIn(const char* mask, int field) { return mask[field / 8] & (1 << (field % 8)); }

} // namespace

bool isHeldDate(const QDate& d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }

// m_bodyAt is where the body starts in bytes; every offset kept in m_rowAt is relative to it.
DataPacket::DataPacket(const QByteArray& bytes, qsizetype offset) : m_bytes(bytes), m_bodyAt(offset + kHeaderSize) {
    const qsizetype available = bytes.size() - offset;
    if (available < kHeaderSize) {
        // When there are too few bytes for a header, a wrong magic in the first four is reported
        // as foreign data rather than as a short stream.
        if (available >= 4 && bytes.mid(offset, 4) != QByteArray(kMagic, 4))
            throw DbError(QStringLiteral("Podatki niso nabor podatkov v našem zapisu."));
        truncated(available, kHeaderSize);
    }
    io::ByteReader h(bytes, offset);
    if (h.raw(4) != QByteArray(kMagic, 4))
        throw DbError(QStringLiteral("Podatki niso nabor podatkov v našem zapisu."));
    const quint16 version = h.u16();
    if (version != kVersion)
        throw DbError(QStringLiteral("Zapis nabora podatkov različice %1 ni podprt (podprta je različica %2).")
                          .arg(version)
                          .arg(kVersion));
    if (h.u16() != 0)
        damaged(QStringLiteral("neznane zastavice v glavi."));
    // m_length includes the header, so the body is m_length - kHeaderSize bytes; bytes after
    // m_length are not read here.
    m_length = qsizetype(h.u32());
    const quint32 crc = h.u32();
    if (m_length < kHeaderSize)
        damaged(QStringLiteral("dolžina %1 je krajša od glave.").arg(m_length));
    if (m_length > available)
        truncated(available, m_length);
    const char* body = bytes.constData() + m_bodyAt;
    // The checksum covers only the body.
    if (crc32Of(body, m_length - kHeaderSize) != crc)
        damaged(QStringLiteral("kontrolna vsota se ne ujema."));

    // The view wraps the body without copying it and is used only inside this constructor, while
    // bytes still holds the data.
    const QByteArray bodyBytes = QByteArray::fromRawData(body, m_length - kHeaderSize);
    io::ByteReader r(bodyBytes);
    try {
        const quint16 fieldCount = r.u16();
        // Each field takes at least kMinFieldBytes, so a count that cannot fit in the remaining
        // bytes is refused before reserve allocates for it: 10 fields need at least 90 bytes.
        if (fieldCount > r.remaining() / kMinFieldBytes)
            damaged(QStringLiteral("%1 polj ne more biti v %2 bajtih.").arg(fieldCount).arg(r.remaining()));
        m_fields.reserve(fieldCount);
        for (quint16 i = 0; i < fieldCount; ++i) {
            FieldDef f;
            f.name = r.text();
            const quint8 type = r.u8();
            if (!isValidType(type))
                damaged(QStringLiteral("polje %1 ima neznano vrsto %2.").arg(f.name).arg(type));
            f.type = FieldType(type);
            const quint32 size = r.u32();
            if (size > quint32(std::numeric_limits<int>::max()))
                damaged(QStringLiteral("polje %1 ima neveljavno velikost.").arg(f.name));
            // Only text has a size, as MemTable::addField keeps it.
            f.size = f.type == FieldType::String ? int(size) : 0;
            m_fields.push_back(std::move(f));
        }
        const quint32 rowCount = r.u32();
        // One mask bit per field, rounded up: 9 fields take 2 bytes.
        m_maskBytes = (qsizetype(fieldCount) + 7) / 8;
        // Each row takes at least its mask, which caps rowCount before reserve; with no fields a
        // row would take no bytes, so any row is refused then.
        if (rowCount > 0 && (m_maskBytes == 0 || qsizetype(rowCount) > r.remaining() / m_maskBytes))
            damaged(QStringLiteral("%1 vrstic ne more biti v %2 bajtih.").arg(rowCount).arg(r.remaining()));
        m_rowAt.reserve(rowCount);
        for (quint32 n = 0; n < rowCount; ++n) {
            // The row's offset is taken before its mask, so cell and isNullRow find the mask
            // there.
            m_rowAt.push_back(quint32(r.position()));
            const char* mask = body + r.position();
            r.skip(m_maskBytes);
            for (quint16 i = 0; i < fieldCount; ++i)
                if (!isNullIn(mask, i))
                    skipValue(r, m_fields[i].type);
        }
        // Bytes left after the last row mean that the counts and the data disagree.
        if (!r.atEnd())
            damaged(QStringLiteral("za zadnjo vrstico je še %1 bajtov.").arg(r.remaining()));
    } catch (const io::StreamError& e) {
        // A read past the end of the body is reported as damage rather than as a stream error.
        damaged(QString::fromStdString(e.what()));
    }
}

// A null or empty variant leaves a packet with no fields and no rows.
DataPacket::DataPacket(const var::Variant& packet) {
    if (packet.isNull() || packet.isEmpty())
        return;
    if (packet.kind() != var::Kind::ByteArray)
        throw DbError(
            QStringLiteral("Podatkovni paket ni polje bajtov, temveč %1.").arg(var::kindName(packet.kind())));
    const QByteArray& bytes = packet.bytes();
    *this = DataPacket(bytes, 0);
    // The variant must hold exactly one packet; unlike the offset constructor, trailing bytes are
    // refused here.
    if (m_length != bytes.size())
        damaged(QStringLiteral("za naborom podatkov je še %1 bajtov.").arg(bytes.size() - m_length));
}

// A case-insensitive linear search; the first match wins, and -1 means the name is absent.
int DataPacket::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A row is null when every field's mask bit is set; a row with no fields counts as null.
bool DataPacket::isNullRow(int row) const {
    const char* mask = m_bytes.constData() + m_bodyAt + m_rowAt[size_t(row)];
    for (int i = 0; i < fieldCount(); ++i)
        if (!isNullIn(mask, i))
            return false;
    return true;
}

const char* DataPacket::cell(int row, int column) const {
    const char* body = m_bytes.constData() + m_bodyAt;
    // The offsets of one row are cached, so reading a row's columns in turn walks it only once;
    // asking for another row walks that row again.
    if (m_cellsOf != row) {
        // The row was checked whole when the packet was read: its cells are walked without checks.
        m_cellAt.resize(m_fields.size());
        const char* mask = body + m_rowAt[size_t(row)];
        // The row's values start after its mask.
        qsizetype at = m_rowAt[size_t(row)] + m_maskBytes;
        for (int i = 0; i < fieldCount(); ++i) {
            if (isNullIn(mask, i)) {
                m_cellAt[size_t(i)] = kNullCell;
                continue;
            }
            m_cellAt[size_t(i)] = quint32(at);
            at += sizeAt(body + at, m_fields[size_t(i)].type);
        }
        m_cellsOf = row;
    }
    const quint32 at = m_cellAt[size_t(column)];
    return at == kNullCell ? nullptr : body + at;
}

QVariant DataPacket::value(int row, int column) const {
    const char* p = cell(row, column);
    if (!p)
        return QVariant();
    switch (m_fields[size_t(column)].type) {
    case FieldType::String:
    case FieldType::Memo:
        // Text is kept as UTF-8 behind a four-byte little-endian length.
        return QString::fromUtf8(p + 4, qFromLittleEndian<quint32>(p));
    case FieldType::Integer:
        return qint32(qFromLittleEndian<quint32>(p));
    case FieldType::LargeInt:
        return qlonglong(qFromLittleEndian<qint64>(p));
    case FieldType::Float: {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case FieldType::Boolean:
        // Only the byte 1 is true; the reader accepted only 0 and 1.
        return *p == 1;
    case FieldType::Date:
        // Dates and times go through the same checks the reader applied as they are converted.
        return dateOf(qFromLittleEndian<qint64>(p));
    case FieldType::Time:
        return timeOf(qFromLittleEndian<quint32>(p));
    case FieldType::DateTime:
        return dateTimeOf(dateOf(qFromLittleEndian<qint64>(p)), timeOf(qFromLittleEndian<quint32>(p + 8)));
    case FieldType::Blob:
        return QByteArray(p + 4, qFromLittleEndian<quint32>(p));
    }
    return QVariant();
}

// Non-text values are the same as value gives them; text is converted from the stored UTF-8 by
// encodeCp1250FromUtf8, and a CodePageError from that conversion becomes a DbError.
QVariant DataPacket::engineValue(int row, int column) const {
    const FieldType type = m_fields[size_t(column)].type;
    if (type != FieldType::String && type != FieldType::Memo)
        return value(row, column);
    const char* p = cell(row, column);
    if (!p)
        return QVariant();
    try {
        return text::encodeCp1250FromUtf8(p + 4, qFromLittleEndian<quint32>(p));
    } catch (const text::CodePageError& e) {
        throw DbError(QString::fromStdString(e.what())); // as a statement refuses such a text
    }
}

} // namespace data
