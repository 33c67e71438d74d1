/*
 * Packs each fetched row into one byte vector, cell by cell in the engine's binary form, with an
 * offset per cell, and decodes a cell to a QVariant only in value. keep must run while the
 * fetching transaction is open, because blobs are read at that point and only their contents kept.
 * reset starts over with new columns.
 */
#include "platform/data/FetchedRows.h"

#include "platform/data/DbError.h"
#include "platform/data/EngineBlob.h"
#include "platform/data/OutputMessage.h"
#include "platform/text/Cp1250.h"
#include "platform/variant/Variant.h"

#include <cstring>
#include <limits>

using namespace Firebird;

namespace data {
namespace {

constexpr unsigned kCharsetOctets = 1;
// This marks a NULL cell in m_cellAt in place of an offset.
constexpr quint32 kNullCell = std::numeric_limits<quint32>::max();

// Divides by ten once per step of negative scale: 12345 with scale -2 gives 123.45.
double scaled(qint64 x, int scale) {
    double d = double(x);
    for (int s = scale; s < 0; ++s)
        d /= 10.0;
    return d;
}

QTime decodeTime(IUtil* util, ISC_TIME t) {
    unsigned h, m, s, f;
    util->decodeTime(t, &h, &m, &s, &f);
    // The engine's fraction is in ten-thousandths of a second, so dividing by ten gives
    // milliseconds and drops the last digit (1234 gives 123 ms).
    return QTime(int(h), int(m), int(s), int(f / 10));
}

QDate decodeDate(IUtil* util, ISC_DATE d) {
    unsigned y, m, day;
    util->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

// This reads through memcpy because message fields need not be aligned for T.
template <class T> T load(const unsigned char* p) {
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

} // namespace

void FetchedRows::reset(const std::vector<Column>& columns) {
    m_cells.clear();
    m_cellAt.clear();
    m_blobs.clear();
    m_count = 0;
    m_columns = columns;
}

void FetchedRows::keep(ThrowStatusWrapper* st, IMaster* master, IAttachment* att, ITransaction* tra,
                       const OutputMessage& out) {
    const unsigned char* message = out.buffer();
    const size_t count = m_columns.size();
    for (size_t i = 0; i < count; ++i) {
        // The null indicator is a short; a nonzero value means NULL, and such a cell gets no
        // bytes.
        if (load<short>(message + out.nullOffset(i))) {
            m_cellAt.push_back(kNullCell);
            continue;
        }
        const Column& c = m_columns[i];
        const unsigned char* p = message + out.offset(i);
        m_cellAt.push_back(quint32(m_cells.size()));
        switch (c.sqlType) {
        case SQL_TEXT: {
            // CHAR arrives padded to its full length, and blanks are stripped except for OCTETS,
            // whose trailing 0x20 bytes are data. The cell then gets the same length-prefixed
            // layout as VARCHAR, so value reads both alike.
            auto n = static_cast<unsigned short>(c.length);
            if (c.charset != kCharsetOctets)
                while (n > 0 && p[n - 1] == ' ')
                    --n;
            const auto* len = reinterpret_cast<const unsigned char*>(&n);
            m_cells.insert(m_cells.end(), len, len + sizeof n);
            m_cells.insert(m_cells.end(), p, p + n);
            break;
        }
        case SQL_VARYING:
            // VARCHAR already is a 16-bit length and its bytes, so only the used bytes are copied.
            m_cells.insert(m_cells.end(), p, p + sizeof(unsigned short) + load<unsigned short>(p));
            break;
        case SQL_BLOB: {
            const QByteArray bytes = readBlob(st, master, att, tra, load<ISC_QUAD>(p));
            const auto index = quint32(m_blobs.size());
            // Subtype 1 (text) is decoded from CP1250 now; other blobs stay bytes.
            m_blobs.push_back(c.subType == 1 ? QVariant(text::decodeCp1250(bytes)) : QVariant(bytes));
            const auto* at = reinterpret_cast<const unsigned char*>(&index);
            m_cells.insert(m_cells.end(), at, at + sizeof index);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_BOOLEAN:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            m_cells.insert(m_cells.end(), p, p + c.length);
            break;
        default:
            // A column of any other type stops the fetch with DbError naming the column and the
            // type number.
            throw DbError(QStringLiteral("Stolpec %1 ima nepodprt tip %2.").arg(c.name).arg(c.sqlType));
        }
    }
    ++m_count;
}

QVariant FetchedRows::value(int row, int column, IUtil* util) const {
    // Cells are indexed row-major: with 3 columns, row 2 column 1 is entry 7.
    const quint32 at = m_cellAt[size_t(row) * m_columns.size() + size_t(column)];
    if (at == kNullCell)
        return QVariant();
    const Column& c = m_columns[size_t(column)];
    const unsigned char* p = m_cells.data() + at;
    switch (c.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const unsigned short n = load<unsigned short>(p);
        const char* bytes = reinterpret_cast<const char*>(p + sizeof n);
        if (c.charset == kCharsetOctets)
            return QByteArray(bytes, n);
        return text::decodeCp1250(bytes, n);
    }
    case SQL_SHORT: {
        const short x = load<short>(p);
        // A negative scale turns an exact numeric into a double; scale 0 gives an int, or a qint64
        // for SQL_INT64.
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        const ISC_LONG x = load<ISC_LONG>(p);
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        const qint64 x = load<qint64>(p);
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(x);
    }
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
        return load<double>(p);
    case SQL_BOOLEAN:
        return *p != FB_FALSE;
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return var::wallClock(decodeDate(util, ts.timestamp_date), decodeTime(util, ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return decodeDate(util, load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(util, load<ISC_TIME>(p));
    case SQL_BLOB:
        return m_blobs[load<quint32>(p)];
    default:
        return QVariant();
    }
}

} // namespace data
