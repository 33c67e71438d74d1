/*
 * Runs SQL against the engine with named parameters and keeps the whole result in memory. setSQL
 * turns named parameters into positions and maps each position to one value slot per distinct
 * name. prepare obtains the statement and caches its input types and output layout in Layouts. run
 * describes the input message from the current values' kinds, writes them, then either fetches
 * every row through a cursor or executes once, with keepRow packing each row into one byte vector
 * plus an offset per cell. value decodes a cell on demand, and Field converts a single value for
 * the caller.
 */
#include "platform/data/Query.h"

#include "platform/data/EngineRef.h"
#include "platform/data/FbClient.h"
#include "platform/data/SqlParams.h"
#include "platform/text/Cp1250.h"
#include "platform/variant/Variant.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace data {
namespace {

constexpr unsigned kDialect = 3;
// Character set ids as the engine numbers them; columns in the octets set are returned as raw
// bytes instead of decoded text.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
// Blobs are written and read in pieces of this size, and readBlob's stack buffer is this size too.
constexpr unsigned kBlobChunk = 32 * 1024;

// Text sent to the engine is encoded in CP1250; a character that code page cannot hold becomes a
// DbError, so callers deal with a single exception type.
QByteArray encodeText(const QString& s) {
    try {
        return text::encodeCp1250(s);
    } catch (const text::CodePageError& e) {
        throw DbError(QString::fromStdString(e.what()));
    }
}

// Statement types of the engine whose execution produces rows through a cursor.
bool returnsCursor(unsigned type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

// A statement that the engine calls a select and whose text is one (leading blanks and comments do
// not count): not a block that returns rows, which may write.
bool isPlainSelect(unsigned type, const QString& sql) {
    static const QRegularExpression re(QStringLiteral(R"(^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*SELECT\b)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return type == isc_info_sql_stmt_select && re.match(sql).hasMatch();
}

// Creates a blob in the transaction, writes it in pieces of at most kBlobChunk bytes and returns
// the id to place in the message; 70000 bytes go as 32768, 32768 and 4464. An empty array writes
// no segments but still yields a closed blob.
ISC_QUAD writeBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const QByteArray& bytes) {
    ISC_QUAD id{};
    EngineRef<IBlob> blob(att->createBlob(st, tra, &id, 0, nullptr));
    for (qsizetype pos = 0; pos < bytes.size(); pos += kBlobChunk) {
        const unsigned n = unsigned(qMin<qsizetype>(kBlobChunk, bytes.size() - pos));
        blob->putSegment(st, n, bytes.constData() + pos);
    }
    blob->close(st);
    blob.consumed();
    return id;
}

// Reads segments until the engine reports no more data, appending each piece it got, whether a
// whole segment or part of a longer one.
QByteArray readBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    QByteArray out;
    EngineRef<IBlob> blob(att->openBlob(st, tra, &id, 0, nullptr));
    char buffer[kBlobChunk];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(st, sizeof buffer, buffer, &got);
        if (r == IStatus::RESULT_NO_DATA)
            break;
        out.append(buffer, int(got));
    }
    blob->close(st);
    blob.consumed();
    return out;
}

bool isText(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

// How a parameter value is described to the engine, given the parameter's own type: as that type
// (Native: NULL, a truth value for a BOOLEAN, anything for a BLOB, which is written as a blob), or
// as one of the types below. A text's capacity is its bytes in the message.
enum class InKind : quint8 { Native, Int64, Double, Timestamp, Date, Time, Text };

// v is not NULL.
InKind kindOf(unsigned target, const QVariant& v) {
    // A BLOB parameter takes the value as it is, to be written as bytes. A Bool is native only for
    // a BOOLEAN parameter and otherwise counts as an integer. Anything not numeric or temporal,
    // strings and byte arrays included, is described as text.
    if (target == SQL_BLOB)
        return InKind::Native;
    switch (v.typeId()) {
    case QMetaType::Bool:
        if (target == SQL_BOOLEAN)
            return InKind::Native;
        [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return InKind::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return InKind::Double;
    case QMetaType::QDateTime:
        return InKind::Timestamp;
    case QMetaType::QDate:
        return InKind::Date;
    case QMetaType::QTime:
        return InKind::Time;
    default:
        return InKind::Text;
    }
}

// Edits the builder's copy of the statement's input description for parameter i. Native keeps the
// engine's own type and only sets a BOOLEAN's length to one byte, and a text gets at least one
// byte of capacity, so an empty first value still describes VARYING(1).
void describeInput(ThrowStatusWrapper* st, IMetadataBuilder* b, unsigned i, unsigned target, InKind kind,
                   unsigned capacity) {
    switch (kind) {
    case InKind::Native:
        if (target == SQL_BOOLEAN)
            b->setLength(st, i, 1);
        break;
    case InKind::Int64:
        b->setType(st, i, SQL_INT64);
        b->setLength(st, i, sizeof(ISC_INT64));
        b->setScale(st, i, 0);
        break;
    case InKind::Double:
        b->setType(st, i, SQL_DOUBLE);
        b->setLength(st, i, sizeof(double));
        b->setScale(st, i, 0);
        break;
    case InKind::Timestamp:
        b->setType(st, i, SQL_TIMESTAMP);
        b->setLength(st, i, sizeof(ISC_TIMESTAMP));
        break;
    case InKind::Date:
        b->setType(st, i, SQL_TYPE_DATE);
        b->setLength(st, i, sizeof(ISC_DATE));
        break;
    case InKind::Time:
        b->setType(st, i, SQL_TYPE_TIME);
        b->setLength(st, i, sizeof(ISC_TIME));
        break;
    case InKind::Text:
        b->setType(st, i, SQL_VARYING);
        b->setLength(st, i, qMax(capacity, 1u));
        if (!isText(target))
            b->setCharSet(st, i, kCharsetNone);
        break;
    }
}

// The engine counts fractions of a second in units of one tenth of a millisecond, hence msec * 10:
// 250 ms becomes 2500, and decodeTime divides back.
ISC_TIME encodeTime(IUtil* util, const QTime& t) {
    return util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec()) * 10);
}

ISC_DATE encodeDate(IUtil* util, const QDate& d) {
    return util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// The bytes of a value that travels as text or as a blob.
QByteArray bytesOf(const QVariant& v) {
    // Byte arrays go unchanged; everything else is turned into a string and encoded, so a number
    // sent to a text or blob parameter travels as its text.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString());
}

// Writes v at p as the described type; text and blob bytes come already encoded.
void writeInput(ThrowStatusWrapper* st, IUtil* util, IAttachment* att, ITransaction* tra, unsigned type,
                const QVariant& v, const QByteArray& bytes, unsigned char* p) {
    // Switches on the type actually described in the built metadata, not on the value's own type.
    // NULLs never reach here, and a described type with no case below is refused.
    switch (type) {
    case SQL_BLOB: {
        ISC_QUAD id = writeBlob(st, att, tra, bytes);
        std::memcpy(p, &id, sizeof id);
        break;
    }
    case SQL_VARYING: {
        // VARYING is laid out as a 16-bit byte count followed by the bytes, the layout keepRow
        // also uses for text cells.
        const auto n = static_cast<unsigned short>(bytes.size());
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, bytes.constData(), size_t(n));
        break;
    }
    case SQL_INT64: {
        const qint64 x = v.typeId() == QMetaType::Int ? *static_cast<const int*>(v.constData()) : v.toLongLong();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_DOUBLE: {
        const double x = v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_BOOLEAN:
        *p = v.toBool() ? FB_TRUE : FB_FALSE;
        break;
    case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        ISC_TIMESTAMP ts{encodeDate(util, dt.date()), encodeTime(util, dt.time())};
        std::memcpy(p, &ts, sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        const ISC_DATE d = encodeDate(util, v.toDate());
        std::memcpy(p, &d, sizeof d);
        break;
    }
    case SQL_TYPE_TIME: {
        const ISC_TIME t = encodeTime(util, v.toTime());
        std::memcpy(p, &t, sizeof t);
        break;
    }
    default:
        throw DbError(QStringLiteral("Vrednosti parametra ni mogoče pretvoriti v tip %1.").arg(type));
    }
}

// Turns an exact numeric's stored integer into a double by dividing by ten once per step of
// negative scale: 12345 at scale -2 gives 123.45. A scale of zero or above returns the number
// unchanged.
double scaled(qint64 x, int scale) {
    double d = double(x);
    for (int s = scale; s < 0; ++s)
        d /= 10.0;
    return d;
}

QTime decodeTime(IUtil* util, ISC_TIME t) {
    unsigned h, m, s, f;
    util->decodeTime(t, &h, &m, &s, &f);
    return QTime(int(h), int(m), int(s), int(f / 10));
}

QDate decodeDate(IUtil* util, ISC_DATE d) {
    unsigned y, m, day;
    util->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

// Copies with memcpy so values can be read at any message offset without alignment requirements.
template <class T> T load(const unsigned char* p) {
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// Stands in m_cellAt for a NULL cell, in place of an offset into m_cells.
constexpr quint32 kNullCell = std::numeric_limits<quint32>::max();

// NULL counts as zero. Text is trimmed before parsing, so " 12.5 " yields 12.5, and other types go
// through QVariant's conversion, whose success flag decides.
bool toNumber(const QVariant& v, double* out) {
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

} // namespace

// ---- Field ----------------------------------------------------------------------------------

int Field::asInteger() const {
    // Converts through asInt64 first, so a double is rounded before the 32-bit range check.
    const qint64 x = asInt64();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("Število %1 je zunaj obsega 32-bitnih celih števil (polje %2).").arg(x).arg(m_name));
    return int(x);
}

// NULL reads as 0, and integer and bool types convert directly. Any other type that is not a
// double is parsed from its trimmed text, so "42 " yields 42 and "4.2" is refused.
qint64 Field::asInt64() const {
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return m_value.toLongLong();
    case QMetaType::Double: {
        // Halves away from zero; NaN, the infinities and numbers beyond 64 bits have no integer.
        const double d = std::round(m_value.toDouble());
        // The bounds are -2^63 and 2^63 as doubles; the upper one is excluded because it is one
        // past qint64's maximum.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw DbError(QStringLiteral("Število %1 je zunaj obsega celih števil (polje %2).")
                              .arg(m_value.toDouble())
                              .arg(m_name));
        return qint64(d);
    }
    default: {
        bool ok = false;
        const qint64 x = m_value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' ni celo število (polje %2).").arg(m_value.toString(), m_name));
        return x;
    }
    }
}

double Field::asFloat() const {
    double d = 0;
    if (!toNumber(m_value, &d))
        throw DbError(QStringLiteral("'%1' ni število (polje %2).").arg(m_value.toString(), m_name));
    return d;
}

// Doubles are printed with up to 15 significant digits, so 2.0/3 shows as 0.666666666666667.
QString Field::asString() const {
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::Double)
        return QString::number(m_value.toDouble(), 'g', 15);
    return m_value.toString();
}

// A date-only value goes through wallClock just as a datetime does; for any other type, toDateTime
// decides.
QDateTime Field::asDateTime() const {
    if (m_value.typeId() == QMetaType::QDate)
        return var::wallClock(m_value.toDate());
    return var::wallClock(m_value.toDateTime());
}

// NULL or a value with no date yields whatever toDate makes of it; for NULL that is an invalid
// date.
QDate Field::asDate() const { return m_value.toDate(); }

// ---- Query ----------------------------------------------------------------------------------

Query::Query(Connection& connection, const QString& sql) : m_connection(connection) {
    // The query is registered with the connection before any SQL is set; the destructor frees the
    // statement and then detaches.
    m_connection.attach(this);
    setSQL(sql);
}

// Each occurrence of a name gets a position in the engine SQL, but repeated names share one value
// slot: for :A, :B, :A the slots are 0, 1, 0 and two values are kept. All values reset to NULL
// with each new text.
void Query::setSQL(const QString& sql) {
    close();
    unprepare();
    m_sql = sql;
    const ParsedSql parsed = parseNamedParams(sql);
    m_engineSql = parsed.sql;
    m_paramNames.clear();
    m_paramSlots.clear();
    for (const QString& n : parsed.names) {
        int at = int(m_paramNames.indexOf(n));
        if (at < 0) {
            at = int(m_paramNames.size());
            m_paramNames << n;
        }
        m_paramSlots.push_back(at);
    }
    m_paramValues.assign(size_t(m_paramNames.size()), QVariant());
}

// The name is looked up upper-cased, so a name is found only if it is stored upper-case.
int Query::paramIndex(const QString& name) const { return int(m_paramNames.indexOf(name.toUpper())); }

void Query::setParam(const QString& name, const QVariant& value) {
    const int i = paramIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Parameter '%1' ne obstaja.").arg(name));
    m_paramValues[size_t(i)] = value;
}

// An unknown name reads as NULL here, whereas setParam throws for it.
QVariant Query::param(const QString& name) const {
    const int i = paramIndex(name);
    return i < 0 ? QVariant() : m_paramValues[size_t(i)];
}

// The layouts of the prepared statement's messages. The input is described by the values it
// carries; the description is kept while later values fit it (the same kinds, texts no longer).
struct Query::Layouts {
    EngineRef<IMessageMetadata> statementIn; // the parameters' own types
    std::vector<unsigned> targets;           // each parameter's own type
    EngineRef<IMessageMetadata> in;          // as described for the values; empty until needed
    // The kind each parameter was last described as; run compares it with the current values to
    // decide whether in must be rebuilt.
    std::vector<InKind> kinds;
    std::vector<unsigned> capacities;        // bytes of a text kind
    // Type, value offset and NULL-flag offset of each parameter in the built input message, which
    // inBuffer holds one of.
    std::vector<unsigned> inTypes, inOffsets, inNullOffsets;
    std::vector<unsigned char> inBuffer;
    std::vector<QByteArray> bytes;           // the values' encoded text, for this execute
    std::vector<char> nulls;                 // which values are NULL, for this execute

    // Output layout read once at prepare; outBuffer receives one fetched row at a time before
    // keepRow copies it out.
    EngineRef<IMessageMetadata> out;
    std::vector<Column> columns;
    std::vector<unsigned> offsets, nullOffsets;
    std::vector<unsigned char> outBuffer;
};

Query::~Query() {
    unprepare();
    m_connection.detach(this);
}

// The layouts go first, since they describe the statement being freed. If free reports an error,
// release is called instead, so the reference is dropped either way, and the status is disposed of
// in both cases.
void Query::unprepare() {
    m_layouts.reset();
    if (!m_statement)
        return;
    CheckStatusWrapper st(m_connection.client().master()->getStatus());
    m_statement->free(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        m_statement->release();
    st.dispose();
    m_statement = nullptr;
}

// Does nothing once a statement exists; setSQL unprepares first, so a new text is always prepared
// again. It runs in a read-only transaction and reads the parameters' own types and, for each
// output column, its description, offsets and buffer size. The in description is left empty for
// run to build.
void Query::prepare() {
    if (m_statement)
        return;
    // Preparing reads the metadata only.
    m_connection.run([&](ThrowStatusWrapper* st, ITransaction* tra) {
        const QByteArray sql = encodeText(m_engineSql);
        m_statement = m_connection.attachment()->prepare(st, tra, unsigned(sql.size()), sql.constData(), kDialect,
                                                         IStatement::PREPARE_PREFETCH_METADATA);
        m_statementType = m_statement->getType(st);
        auto l = std::make_unique<Layouts>();
        l->statementIn = EngineRef<IMessageMetadata>(m_statement->getInputMetadata(st));
        const unsigned inCount = l->statementIn->getCount(st);
        for (unsigned i = 0; i < inCount; ++i)
            l->targets.push_back(l->statementIn->getType(st, i));
        // bytes and nulls get one entry per parameter position and are reused by every run.
        l->bytes.resize(inCount);
        l->nulls.resize(inCount);
        l->out = EngineRef<IMessageMetadata>(m_statement->getOutputMetadata(st));
        const unsigned outCount = l->out->getCount(st);
        for (unsigned i = 0; i < outCount; ++i) {
            Column c;
            c.name = text::decodeCp1250(l->out->getAlias(st, i));
            c.sqlType = int(l->out->getType(st, i));
            c.subType = l->out->getSubType(st, i);
            c.scale = l->out->getScale(st, i);
            c.length = int(l->out->getLength(st, i));
            c.nullable = l->out->isNullable(st, i);
            c.charset = l->out->getCharSet(st, i);
            l->offsets.push_back(l->out->getOffset(st, i));
            l->nullOffsets.push_back(l->out->getNullOffset(st, i));
            l->columns.push_back(c);
        }
        l->outBuffer.resize(l->out->getMessageLength(st));
        m_layouts = std::move(l);
    }, nullptr, true);
}

// The query is marked open whatever kind of statement ran.
void Query::open() {
    close();
    run();
    m_open = true;
}

// The query stays open only when the statement returns rows through a cursor.
void Query::execSQL() {
    close();
    run();
    m_open = returnsCursor(m_statementType);
}

// Runs in the given separate transaction instead of one the connection chooses.
void Query::execSQL(SeparateTransaction& t) {
    close();
    run(t.handle());
    m_open = returnsCursor(m_statementType);
}

// Drops the fetched rows and the column copy but keeps the prepared statement and its layouts, so
// the next run reuses them.
void Query::close() {
    m_open = false;
    m_cells.clear();
    m_cellAt.clear();
    m_blobs.clear();
    m_rowCount = 0;
    m_columns.clear();
    m_row = 0;
}

// Appends one fetched row to m_cells, with one m_cellAt entry per column: either kNullCell or the
// offset where the cell starts. Text is stored as a 16-bit length and its bytes, a blob as a
// 32-bit index into m_blobs, and fixed-size types as their raw message bytes, so value can decode
// them later without the message.
void Query::keepRow(ThrowStatusWrapper* st, ITransaction* tra, const unsigned char* message) {
    const Layouts& l = *m_layouts;
    const size_t count = l.columns.size();
    for (size_t i = 0; i < count; ++i) {
        // A nonzero NULL flag means the column is NULL, and nothing is stored in m_cells for it.
        if (load<short>(message + l.nullOffsets[i])) {
            m_cellAt.push_back(kNullCell);
            continue;
        }
        const Column& c = l.columns[i];
        const unsigned char* p = message + l.offsets[i];
        m_cellAt.push_back(quint32(m_cells.size()));
        switch (c.sqlType) {
        case SQL_TEXT: {
            auto n = static_cast<unsigned short>(c.length);
            // CHAR values arrive padded with spaces to the column length. The padding is trimmed
            // except for octets columns, where spaces are data, so a CHAR(10) holding "abc" in a
            // one-byte charset keeps 3 bytes.
            if (c.charset != kCharsetOctets)
                while (n > 0 && p[n - 1] == ' ')
                    --n;
            const auto* len = reinterpret_cast<const unsigned char*>(&n);
            m_cells.insert(m_cells.end(), len, len + sizeof n);
            m_cells.insert(m_cells.end(), p, p + n);
            break;
        }
        case SQL_VARYING:
            // VARYING is already a length followed by bytes in the message, so it is copied as it
            // is, length included.
            m_cells.insert(m_cells.end(), p, p + sizeof(unsigned short) + load<unsigned short>(p));
            break;
        case SQL_BLOB: {
            const QByteArray bytes = readBlob(st, m_connection.attachment(), tra, load<ISC_QUAD>(p));
            const auto index = quint32(m_blobs.size());
            // The blob is read now, within the fetching transaction. Subtype 1 is decoded from
            // CP1250 into text, and any other subtype is kept as bytes.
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
            // Fixed-size types keep exactly c.length bytes, which value reads back with the
            // matching load.
            m_cells.insert(m_cells.end(), p, p + c.length);
            break;
        default:
            throw DbError(QStringLiteral("Stolpec %1 ima nepodprt tip %2.").arg(c.name).arg(c.sqlType));
        }
    }
    ++m_rowCount;
}

// Cells are indexed row by row: column 1 of row 2 in a 3-column result is entry 2 * 3 + 1 = 7 of
// m_cellAt. Integer columns with a negative scale come back as doubles, the rest as int or qint64.
QVariant Query::value(int row, int column) const {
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
        IUtil* util = m_connection.client().util();
        // The date and time are decoded separately and joined as a wall-clock reading, the same
        // form MemTable holds DateTime fields in.
        return var::wallClock(decodeDate(util, ts.timestamp_date), decodeTime(util, ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return decodeDate(m_connection.client().util(), load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(m_connection.client().util(), load<ISC_TIME>(p));
    case SQL_BLOB:
        return m_blobs[load<quint32>(p)];
    // keepRow throws for types it does not handle, so the default only yields NULL.
    default:
        return QVariant();
    }
}

// prepare runs first so the layouts exist. work clears the results at its start because it can run
// a second time after a refused read-only attempt.
void Query::run(ITransaction* own) {
    prepare();
    m_rowsAffected = 0;
    IAttachment* att = m_connection.attachment();
    IUtil* util = m_connection.client().util();
    Layouts& l = *m_layouts;
    const auto work = [&](ThrowStatusWrapper* st, ITransaction* tra) {
        m_cells.clear();
        m_cellAt.clear();
        m_blobs.clear();
        m_rowCount = 0;
        m_columns = l.columns;
        // Input: the values' kinds, and the description again only when they do not fit the last one.
        const unsigned inCount = unsigned(l.targets.size());
        // fits starts false when no input description has been built yet, which forces one on the
        // first run.
        bool fits = bool(l.in);
        for (unsigned i = 0; i < inCount; ++i) {
            const QVariant& v = m_paramValues[size_t(m_paramSlots[i])];
            const bool null = v.isNull();
            l.nulls[i] = null;
            if (null) {
                l.bytes[i].clear();
                continue;
            }
            const InKind kind = kindOf(l.targets[i], v);
            const bool asBytes = kind == InKind::Text || l.targets[i] == SQL_BLOB;
            l.bytes[i] = asBytes ? bytesOf(v) : QByteArray();
            // A change of kind, or a text longer than its described capacity, forces a new
            // description; a shorter text reuses it. With capacity 10, "abc" fits and a 12-byte
            // text does not. NULLs never break the fit.
            if (fits &&
                (kind != l.kinds[i] || (kind == InKind::Text && unsigned(l.bytes[i].size()) > l.capacities[i])))
                fits = false;
        }
        if (!fits) {
            std::vector<InKind> kinds(inCount);
            std::vector<unsigned> capacities(inCount, 0);
            EngineRef<IMetadataBuilder> builder(l.statementIn->getBuilder(st));
            for (unsigned i = 0; i < inCount; ++i) {
                const QVariant& v = m_paramValues[size_t(m_paramSlots[i])];
                // A NULL fits any description: it keeps the one it had.
                if (l.nulls[i])
                    kinds[i] = l.in ? l.kinds[i] : InKind::Native;
                else
                    kinds[i] = kindOf(l.targets[i], v);
                if (kinds[i] == InKind::Text) {
                    const bool wasText = l.in && l.kinds[i] == InKind::Text;
                    // Text capacity never shrinks: it is the larger of this value's bytes and the
                    // earlier capacity, and at least the declared length for a text parameter, so
                    // later values up to that size reuse the description.
                    capacities[i] = qMax(unsigned(l.bytes[i].size()), wasText ? l.capacities[i] : 0u);
                    if (isText(l.targets[i]))
                        capacities[i] = qMax(capacities[i], l.statementIn->getLength(st, i));
                }
                describeInput(st, builder.get(), i, l.targets[i], kinds[i], capacities[i]);
            }
            EngineRef<IMessageMetadata> in(builder->getMetadata(st));
            builder.reset();
            l.inTypes.resize(inCount);
            l.inOffsets.resize(inCount);
            l.inNullOffsets.resize(inCount);
            for (unsigned i = 0; i < inCount; ++i) {
                l.inTypes[i] = in->getType(st, i);
                l.inOffsets[i] = in->getOffset(st, i);
                l.inNullOffsets[i] = in->getNullOffset(st, i);
            }
            // Types and offsets are read back from the built metadata because the engine lays the
            // message out, and the buffer is zeroed to the new length.
            l.inBuffer.assign(in->getMessageLength(st), 0);
            l.in = std::move(in);
            l.kinds = std::move(kinds);
            l.capacities = std::move(capacities);
        }
        unsigned char* inBuffer = l.inBuffer.data();
        for (unsigned i = 0; i < inCount; ++i) {
            *reinterpret_cast<short*>(inBuffer + l.inNullOffsets[i]) = l.nulls[i] ? -1 : 0;
            if (!l.nulls[i])
                writeInput(st, util, att, tra, l.inTypes[i], m_paramValues[size_t(m_paramSlots[i])], l.bytes[i],
                           inBuffer + l.inOffsets[i]);
        }

        // A statement that has output columns but no cursor yields exactly one kept row from
        // execute.
        const bool withOutput = !l.columns.empty();
        if (returnsCursor(m_statementType)) {
            EngineRef<IResultSet> cursor(m_statement->openCursor(st, tra, l.in.get(), inBuffer, l.out.get(), 0));
            while (cursor->fetchNext(st, l.outBuffer.data()) == IStatus::RESULT_OK)
                keepRow(st, tra, l.outBuffer.data());
            cursor->close(st);
            cursor.consumed();
        } else {
            m_statement->execute(st, tra, l.in.get(), inBuffer, withOutput ? l.out.get() : nullptr,
                                 withOutput ? l.outBuffer.data() : nullptr);
            if (withOutput)
                keepRow(st, tra, l.outBuffer.data());
            // Affected records are read only on the execute path; for a cursor the count stays 0.
            m_rowsAffected = int(m_statement->getAffectedRecords(st));
        }
    };
    // A plain select that runs by itself does so in a read-only transaction. A select from a
    // procedure that writes is refused there before anything is written, and runs again in a
    // transaction that may write.
    const bool readOnly = isPlainSelect(m_statementType, m_engineSql);
    try {
        m_connection.run(work, own, readOnly);
    } catch (const DbError& e) {
        // Any other error, or any error from a run that was not read-only, passes to the caller
        // unchanged.
        if (!readOnly || !e.hasCode(isc_read_only_trans))
            throw;
        m_connection.run(work, own, false);
    }
}

// Linear, case-insensitive search over the columns copied at run; when names are duplicated, the
// earliest wins.
int Query::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An unknown name is reported before a missing current row, and the value comes from the results
// already fetched.
Field Query::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    if (eof())
        throw DbError(QStringLiteral("Ni tekoče vrstice za polje '%1'.").arg(name));
    return Field(m_columns[size_t(i)].name, value(m_row, i));
}

} // namespace data
