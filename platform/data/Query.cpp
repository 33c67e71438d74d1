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
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kBlobChunk = 32 * 1024;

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

// What the engine is told about a parameter value, given the parameter's own type.
void describeInput(ThrowStatusWrapper* st, IMetadataBuilder* b, unsigned i, unsigned target, const QVariant& v) {
    if (v.isNull() || target == SQL_BLOB)
        return;  // NULL keeps the statement's type; BLOB values are written as blobs
    auto setText = [&](int bytes, unsigned charset) {
        b->setType(st, i, SQL_VARYING);
        b->setLength(st, i, unsigned(qMax(bytes, 1)));
        if (!isText(target))
            b->setCharSet(st, i, charset);
    };
    switch (v.typeId()) {
    case QMetaType::Bool:
        if (target == SQL_BOOLEAN) {
            b->setLength(st, i, 1);
            break;
        }
        [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        b->setType(st, i, SQL_INT64);
        b->setLength(st, i, sizeof(ISC_INT64));
        b->setScale(st, i, 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b->setType(st, i, SQL_DOUBLE);
        b->setLength(st, i, sizeof(double));
        b->setScale(st, i, 0);
        break;
    case QMetaType::QDateTime:
        b->setType(st, i, SQL_TIMESTAMP);
        b->setLength(st, i, sizeof(ISC_TIMESTAMP));
        break;
    case QMetaType::QDate:
        b->setType(st, i, SQL_TYPE_DATE);
        b->setLength(st, i, sizeof(ISC_DATE));
        break;
    case QMetaType::QTime:
        b->setType(st, i, SQL_TYPE_TIME);
        b->setLength(st, i, sizeof(ISC_TIME));
        break;
    case QMetaType::QByteArray:
        setText(int(v.toByteArray().size()), kCharsetNone);
        break;
    default:
        setText(int(encodeText(v.toString()).size()), kCharsetNone);
        break;
    }
}

ISC_TIME encodeTime(IUtil* util, const QTime& t) {
    return util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec()) * 10);
}

ISC_DATE encodeDate(IUtil* util, const QDate& d) {
    return util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

void writeInput(ThrowStatusWrapper* st, IUtil* util, IAttachment* att, ITransaction* tra, IMessageMetadata* meta,
                unsigned i, const QVariant& v, unsigned char* buffer) {
    *reinterpret_cast<short*>(buffer + meta->getNullOffset(st, i)) = v.isNull() ? -1 : 0;
    if (v.isNull())
        return;
    unsigned char* p = buffer + meta->getOffset(st, i);
    const unsigned type = meta->getType(st, i);
    switch (type) {
    case SQL_BLOB: {
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString());
        ISC_QUAD id = writeBlob(st, att, tra, bytes);
        std::memcpy(p, &id, sizeof id);
        break;
    }
    case SQL_VARYING: {
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString());
        const auto n = static_cast<unsigned short>(bytes.size());
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, bytes.constData(), size_t(n));
        break;
    }
    case SQL_INT64: {
        const qint64 x = v.toLongLong();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_DOUBLE: {
        const double x = v.toDouble();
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

QVariant readOutput(ThrowStatusWrapper* st, IUtil* util, IAttachment* att, ITransaction* tra, const Column& c,
                    unsigned charset, const unsigned char* p) {
    switch (c.sqlType) {
    case SQL_TEXT: {
        QByteArray bytes(reinterpret_cast<const char*>(p), c.length);
        if (charset == kCharsetOctets)
            return bytes;
        qsizetype n = bytes.size();
        while (n > 0 && bytes[n - 1] == ' ')
            --n;
        bytes.truncate(n);
        return text::decodeCp1250(bytes);
    }
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, p, sizeof n);
        QByteArray bytes(reinterpret_cast<const char*>(p + sizeof n), n);
        if (charset == kCharsetOctets)
            return bytes;
        return text::decodeCp1250(bytes);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, p, sizeof x);
        return c.scale < 0 ? QVariant(scaled(x, c.scale)) : QVariant(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_BOOLEAN:
        return *p != FB_FALSE;
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return var::wallClock(decodeDate(util, ts.timestamp_date), decodeTime(util, ts.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return decodeDate(util, d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return decodeTime(util, t);
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        const QByteArray bytes = readBlob(st, att, tra, id);
        return c.subType == 1 ? QVariant(text::decodeCp1250(bytes)) : QVariant(bytes);
    }
    default:
        throw DbError(QStringLiteral("Stolpec %1 ima nepodprt tip %2.").arg(c.name).arg(c.sqlType));
    }
}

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
    const qint64 x = asInt64();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("Število %1 je zunaj obsega 32-bitnih celih števil (polje %2).").arg(x).arg(m_name));
    return int(x);
}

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

QString Field::asString() const {
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::Double)
        return QString::number(m_value.toDouble(), 'g', 15);
    return m_value.toString();
}

QDateTime Field::asDateTime() const {
    if (m_value.typeId() == QMetaType::QDate)
        return var::wallClock(m_value.toDate());
    return var::wallClock(m_value.toDateTime());
}

QDate Field::asDate() const { return m_value.toDate(); }

// ---- Query ----------------------------------------------------------------------------------

Query::Query(Connection& connection, const QString& sql) : m_connection(connection) {
    m_connection.attach(this);
    setSQL(sql);
}

Query::~Query() {
    unprepare();
    m_connection.detach(this);
}

void Query::setSQL(const QString& sql) {
    close();
    unprepare();
    m_sql = sql;
    const ParsedSql parsed = parseNamedParams(sql);
    m_engineSql = parsed.sql;
    m_paramOrder = parsed.names;
    m_params.clear();
    for (const QString& n : m_paramOrder)
        m_params.insert(n, QVariant());
}

QStringList Query::paramNames() const {
    QStringList out;
    for (const QString& n : m_paramOrder)
        if (!out.contains(n))
            out << n;
    return out;
}

void Query::setParam(const QString& name, const QVariant& value) {
    auto it = m_params.find(name.toUpper());
    if (it == m_params.end())
        throw DbError(QStringLiteral("Parameter '%1' ne obstaja.").arg(name));
    *it = value;
}

QVariant Query::param(const QString& name) const { return m_params.value(name.toUpper()); }

void Query::unprepare() {
    if (!m_statement)
        return;
    CheckStatusWrapper st(m_connection.client().master()->getStatus());
    m_statement->free(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        m_statement->release();
    st.dispose();
    m_statement = nullptr;
}

void Query::prepare() {
    if (m_statement)
        return;
    // Preparing reads the metadata only.
    m_connection.run([&](ThrowStatusWrapper* st, ITransaction* tra) {
        const QByteArray sql = encodeText(m_engineSql);
        m_statement = m_connection.attachment()->prepare(st, tra, unsigned(sql.size()), sql.constData(), kDialect,
                                                         IStatement::PREPARE_PREFETCH_METADATA);
        m_statementType = m_statement->getType(st);
    }, nullptr, true);
}

void Query::open() {
    close();
    run();
    m_open = true;
}

void Query::execSQL() {
    close();
    run();
    m_open = returnsCursor(m_statementType);
}

void Query::execSQL(SeparateTransaction& t) {
    close();
    run(t.handle());
    m_open = returnsCursor(m_statementType);
}

void Query::close() {
    m_open = false;
    m_rows.clear();
    m_columns.clear();
    m_row = 0;
}

void Query::run(ITransaction* own) {
    prepare();
    m_rowsAffected = 0;
    IAttachment* att = m_connection.attachment();
    IUtil* util = m_connection.client().util();
    const auto work = [&](ThrowStatusWrapper* st, ITransaction* tra) {
        m_rows.clear();
        m_columns.clear();
        // Input: the statement's parameters, each described by the value the caller gave.
        EngineRef<IMessageMetadata> inMeta(m_statement->getInputMetadata(st));
        EngineRef<IMetadataBuilder> builder(inMeta->getBuilder(st));
        const unsigned inCount = inMeta->getCount(st);
        for (unsigned i = 0; i < inCount; ++i)
            describeInput(st, builder.get(), i, inMeta->getType(st, i), m_params.value(m_paramOrder.value(int(i))));
        EngineRef<IMessageMetadata> inMsg(builder->getMetadata(st));
        builder.reset();
        inMeta.reset();
        std::vector<unsigned char> inBuffer(inMsg->getMessageLength(st));
        for (unsigned i = 0; i < inCount; ++i)
            writeInput(st, util, att, tra, inMsg.get(), i, m_params.value(m_paramOrder.value(int(i))),
                       inBuffer.data());

        EngineRef<IMessageMetadata> outMeta(m_statement->getOutputMetadata(st));
        const unsigned outCount = outMeta->getCount(st);
        std::vector<unsigned> charsets(outCount), offsets(outCount), nullOffsets(outCount);
        m_columns.clear();
        for (unsigned i = 0; i < outCount; ++i) {
            Column c;
            c.name = text::decodeCp1250(outMeta->getAlias(st, i));
            c.sqlType = int(outMeta->getType(st, i));
            c.subType = outMeta->getSubType(st, i);
            c.scale = outMeta->getScale(st, i);
            c.length = int(outMeta->getLength(st, i));
            c.nullable = outMeta->isNullable(st, i);
            charsets[i] = outMeta->getCharSet(st, i);
            offsets[i] = outMeta->getOffset(st, i);
            nullOffsets[i] = outMeta->getNullOffset(st, i);
            m_columns.push_back(c);
        }
        std::vector<unsigned char> outBuffer(outMeta->getMessageLength(st));
        auto takeRow = [&] {
            QVariantList row;
            row.reserve(int(outCount));
            for (unsigned i = 0; i < outCount; ++i) {
                if (*reinterpret_cast<const short*>(outBuffer.data() + nullOffsets[i]))
                    row << QVariant();
                else
                    row << readOutput(st, util, att, tra, m_columns[i], charsets[i], outBuffer.data() + offsets[i]);
            }
            m_rows.push_back(std::move(row));
        };

        if (returnsCursor(m_statementType)) {
            EngineRef<IResultSet> cursor(
                m_statement->openCursor(st, tra, inMsg.get(), inBuffer.data(), outMeta.get(), 0));
            while (cursor->fetchNext(st, outBuffer.data()) == IStatus::RESULT_OK)
                takeRow();
            cursor->close(st);
            cursor.consumed();
        } else {
            m_statement->execute(st, tra, inMsg.get(), inBuffer.data(), outCount ? outMeta.get() : nullptr,
                                 outCount ? outBuffer.data() : nullptr);
            if (outCount)
                takeRow();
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
        if (!readOnly || !e.hasCode(isc_read_only_trans))
            throw;
        m_connection.run(work, own, false);
    }
}

int Query::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Query::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    if (eof())
        throw DbError(QStringLiteral("Ni tekoče vrstice za polje '%1'.").arg(name));
    return Field(m_columns[size_t(i)].name, m_rows[size_t(m_row)][int(i)]);
}

} // namespace data
