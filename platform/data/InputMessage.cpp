/*
 * Lays out and fills the input message of a prepared Firebird statement. The constructor records
 * each parameter's own type. bind sorts each value into a Kind with kindOf and encodes text and
 * blob values once. bind calls describe only when a kind changed or a text outgrew its capacity.
 * describe builds new metadata from the statement's builder through describeInput and caches the
 * types, offsets, null offsets and a zeroed buffer. bind then writes each null flag and value with
 * writeInput. describe reads the m_nulls and m_bytes that bind has just set, so it runs only from
 * bind.
 */
#include "platform/data/InputMessage.h"

#include "platform/data/DbError.h"
#include "platform/data/EngineBlob.h"
#include "platform/data/FbClient.h"
#include "platform/data/FieldDef.h"
#include "platform/text/Cp1250.h"

#include <QDateTime>
#include <cstring>

using namespace Firebird;

namespace data {
namespace {

using Kind = InputMessage::Kind;

constexpr unsigned kCharsetNone = 0;

bool isText(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

// v is not NULL.
Kind kindOf(unsigned target, const QVariant& v) {
    // A BLOB parameter is always Native and gets its bytes written as a blob. A BOOLEAN parameter
    // is Native only for a bool value, so an int 1 given to a BOOLEAN travels as Int64 and the
    // engine converts it.
    if (target == SQL_BLOB || (target == SQL_BOOLEAN && v.typeId() == QMetaType::Bool))
        return Kind::Native;
    // Whole-number values are checked before the switch below, so they travel as Int64.
    if (isWholeNumberValue(v))
        return Kind::Int64;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    case QMetaType::QDateTime:
        return Kind::Timestamp;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    // Text, bytes given to a non-blob parameter, and any other type all travel as text.
    default:
        return Kind::Text;
    }
}

// The engine's type and length of each kind of fixed size, and whether its scale is set to 0
// (numbers, whose parameter may be a scaled NUMERIC).
struct FixedKind {
    Kind kind;
    unsigned type;
    unsigned length;
    bool unscaled;
};
// Numbers set scale 0 because the parameter's own metadata may carry a NUMERIC scale. With scale
// -2 kept, an Int64 of 100 would be read as 1.00.
constexpr FixedKind kFixedKinds[] = {
    {Kind::Int64, SQL_INT64, sizeof(ISC_INT64), true},
    {Kind::Double, SQL_DOUBLE, sizeof(double), true},
    {Kind::Timestamp, SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), false},
    {Kind::Date, SQL_TYPE_DATE, sizeof(ISC_DATE), false},
    {Kind::Time, SQL_TYPE_TIME, sizeof(ISC_TIME), false},
};

void describeInput(ThrowStatusWrapper* st, IMetadataBuilder* b, unsigned i, unsigned target, Kind kind,
                   unsigned capacity) {
    switch (kind) {
    case Kind::Native:
        if (target == SQL_BOOLEAN)
            b->setLength(st, i, 1);
        return;
    case Kind::Text:
        b->setType(st, i, SQL_VARYING);
        // The declared length is the text capacity in bytes, at least 1 even for empty text.
        b->setLength(st, i, qMax(capacity, 1u));
        // A text value for a non-text parameter, such as "12" for an INTEGER, is described with
        // charset NONE. A text parameter keeps its own charset.
        if (!isText(target))
            b->setCharSet(st, i, kCharsetNone);
        return;
    default:
        // Native and Text have returned above. Each other kind has one entry in kFixedKinds.
        for (const FixedKind& f : kFixedKinds)
            if (f.kind == kind) {
                b->setType(st, i, f.type);
                b->setLength(st, i, f.length);
                if (f.unscaled)
                    b->setScale(st, i, 0);
            }
    }
}

ISC_TIME encodeTime(IUtil* util, const QTime& t) {
    // ISC_TIME counts ten-thousandths of a second, so milliseconds are multiplied by 10. For
    // example, 250 ms becomes 2500.
    return util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec()) * 10);
}

ISC_DATE encodeDate(IUtil* util, const QDate& d) {
    return util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// The bytes of a value that travels as text or as a blob.
QByteArray bytesOf(const QVariant& v) {
    // Byte arrays pass as they are. Everything else is encoded to WIN1250, which can throw
    // DbError.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString());
}

// Writes v at p as the described type; text and blob bytes come already encoded.
void writeInput(ThrowStatusWrapper* st, const FbClient& fb, IAttachment* att, ITransaction* tra, unsigned type,
                const QVariant& v, const QByteArray& bytes, unsigned char* p) {
    IUtil* util = fb.util();
    switch (type) {
    case SQL_BLOB: {
        // The blob is created in tra before the message is sent, and only its id goes into the
        // message.
        ISC_QUAD id = writeBlob(st, fb.master(), att, tra, bytes);
        std::memcpy(p, &id, sizeof id);
        break;
    }
    case SQL_VARYING: {
        // A VARYING value is a 2-byte length followed by the bytes. bind redescribes whenever a
        // text is longer than its capacity, so the bytes fit the described length.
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
        // The date and the time of the QDateTime are encoded as they read, with no zone
        // conversion.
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
        // Reached for a described type that has no case here.
        throw DbError(QStringLiteral("Vrednosti parametra ni mogoče pretvoriti v tip %1.").arg(type));
    }
}

} // namespace

// CodePageError is rethrown as DbError, so callers catch a single error type.
QByteArray encodeText(const QString& s) {
    try {
        return text::encodeCp1250(s);
    } catch (const text::CodePageError& e) {
        throw DbError(QString::fromStdString(e.what()));
    }
}

// Only the parameters' own types are read here. m_in stays empty, so the first bind describes the
// message.
InputMessage::InputMessage(ThrowStatusWrapper* st, IStatement* statement)
    : m_statementIn(statement->getInputMetadata(st)) {
    const unsigned count = m_statementIn->getCount(st);
    for (unsigned i = 0; i < count; ++i)
        m_targets.push_back(m_statementIn->getType(st, i));
    m_bytes.resize(count);
    m_nulls.resize(count);
}

void InputMessage::bind(ThrowStatusWrapper* st, const FbClient& fb, IAttachment* att, ITransaction* tra,
                        const std::vector<QVariant>& values, const std::vector<int>& paramAt) {
    // The values' kinds, and the description again only when they do not fit the last one.
    const unsigned count = unsigned(m_targets.size());
    // With no layout yet, the values never fit, and describe runs.
    bool fits = bool(m_in);
    for (unsigned i = 0; i < count; ++i) {
        // paramAt maps the i-th "?" to an index in values, so one value can feed several
        // parameters.
        const QVariant& v = values[size_t(paramAt[i])];
        const bool null = v.isNull();
        m_nulls[i] = null;
        // A NULL clears its bytes and leaves its kind as it was, so a NULL alone never forces a
        // new description.
        if (null) {
            m_bytes[i].clear();
            continue;
        }
        const Kind kind = kindOf(m_targets[i], v);
        const bool asBytes = kind == Kind::Text || m_targets[i] == SQL_BLOB;
        // Text is encoded once here. describe takes its size for the capacity, and writeInput
        // writes these same bytes.
        m_bytes[i] = asBytes ? bytesOf(v) : QByteArray();
        // For example, with a capacity of 20, "abc" (3 bytes) fits and a 25-byte text forces
        // describe. A change of kind, such as Int64 to Double, forces it too.
        if (fits && (kind != m_kinds[i] || (kind == Kind::Text && unsigned(m_bytes[i].size()) > m_capacities[i])))
            fits = false;
    }
    if (!fits)
        describe(st, values, paramAt);
    unsigned char* buffer = m_buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        *reinterpret_cast<short*>(buffer + m_nullOffsets[i]) = m_nulls[i] ? -1 : 0;
        if (!m_nulls[i])
            writeInput(st, fb, att, tra, m_types[i], values[size_t(paramAt[i])], m_bytes[i], buffer + m_offsets[i]);
    }
}

void InputMessage::describe(ThrowStatusWrapper* st, const std::vector<QVariant>& values, const std::vector<int>& paramAt) {
    const unsigned count = unsigned(m_targets.size());
    std::vector<Kind> kinds(count);
    std::vector<unsigned> capacities(count, 0);
    EngineRef<IMetadataBuilder> builder(m_statementIn->getBuilder(st));
    for (unsigned i = 0; i < count; ++i) {
        // A NULL fits any description: it keeps the one it had.
        if (m_nulls[i])
            kinds[i] = m_in ? m_kinds[i] : Kind::Native;
        else
            kinds[i] = kindOf(m_targets[i], values[size_t(paramAt[i])]);
        if (kinds[i] == Kind::Text) {
            const bool wasText = m_in && m_kinds[i] == Kind::Text;
            // While a parameter stays Text its capacity never shrinks. For a text parameter it is
            // at least the declared byte length, so a VARCHAR's later values up to that length
            // reuse the layout.
            capacities[i] = qMax(unsigned(m_bytes[i].size()), wasText ? m_capacities[i] : 0u);
            if (isText(m_targets[i]))
                capacities[i] = qMax(capacities[i], m_statementIn->getLength(st, i));
        }
        describeInput(st, builder.get(), i, m_targets[i], kinds[i], capacities[i]);
    }
    EngineRef<IMessageMetadata> in(builder->getMetadata(st));
    builder.reset();
    m_types.resize(count);
    m_offsets.resize(count);
    m_nullOffsets.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        m_types[i] = in->getType(st, i);
        m_offsets[i] = in->getOffset(st, i);
        m_nullOffsets[i] = in->getNullOffset(st, i);
    }
    // The buffer gets the new layout's length and is zeroed. bind then writes every parameter's
    // null flag into it.
    m_buffer.assign(in->getMessageLength(st), 0);
    m_in = std::move(in);
    // The kinds and capacities are stored along with m_in, so the next bind compares its values
    // against this layout.
    m_kinds = std::move(kinds);
    m_capacities = std::move(capacities);
}

} // namespace data
