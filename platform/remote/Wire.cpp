/*
 * Encodes and decodes the call protocol's messages: a type byte and then its fields, written with
 * io::ByteWriter and read with io::ByteReader, each sent as a frame behind a 4-byte little-endian
 * length. Parameter values carry a kind byte, with 0 for unset, and variants carry their own tag,
 * so both ends can check kinds before use. Every decoding failure, including those raised by the
 * byte reader or by variant bound checks, comes out as ProtocolError. FrameDecoder cuts a received
 * byte stream into payloads and refuses frames over its limit.
 */
#include "platform/remote/Wire.h"

#include "platform/stream/ByteCodec.h"

#include <QJsonDocument>
#include <QtEndian>
#include <limits>

namespace remote {
namespace {

// The four bytes every Hello carries after its type byte; any other four make the reader refuse
// the peer.
constexpr char kMagic[4] = {'R', 'M', 'C', 'P'};
// A variant array inside a variant array inside ...: deeper than this is refused.
constexpr int kMaxVariantDepth = 32;

// Requests use low values and answers have the top bit set.
enum MessageType : quint8 {
    kHello = 0x01,
    kPrepare = 0x02,
    kExecute = 0x03,
    kWelcome = 0x81,
    kPrepared = 0x82,
    kResult = 0x83,
    kFailure = 0xFF,
};

// Variant tags on the wire; fixed here so that the protocol does not follow var::Kind's order.
enum VariantTag : quint8 {
    kEmpty = 0,
    kNull = 1,
    kInt32 = 2,
    kInt64 = 3,
    kDouble = 4,
    kBool = 5,
    kText = 6,
    kDateTime = 7,
    kByteArray = 8,
    kArray = 9,
};

// Marks an invalid date-time; reading it back gives an invalid QDateTime whatever the millisecond
// field holds.
constexpr qint64 kInvalidDay = std::numeric_limits<qint64>::min();
constexpr quint32 kMillisecondsPerDay = 86400000;

[[noreturn]] void malformed(const QString& detail) {
    throw ProtocolError(QStringLiteral("Sporočilo ni v pravilni obliki: %1").arg(detail));
}

void writeVariant(io::ByteWriter& w, const var::Variant& v) {
    switch (v.kind()) {
    case var::Kind::Empty:
        w.u8(kEmpty);
        break;
    case var::Kind::Null:
        w.u8(kNull);
        break;
    case var::Kind::Int32:
        w.u8(kInt32);
        w.i32(v.toInt32());
        break;
    case var::Kind::Int64:
        w.u8(kInt64);
        w.i64(v.toInt64());
        break;
    case var::Kind::Double:
        w.u8(kDouble);
        w.f64(v.toDouble());
        break;
    case var::Kind::Bool:
        w.u8(kBool);
        w.u8(v.toBool() ? 1 : 0);
        break;
    case var::Kind::Text:
        w.u8(kText);
        w.text(v.toText());
        break;
    case var::Kind::DateTime: {
        w.u8(kDateTime);
        const QDateTime dt = v.toDateTime();
        // A date-time travels as a Julian day and milliseconds since midnight; no time zone is
        // written, and the reader rebuilds it through var::wallClock.
        w.i64(dt.isValid() ? dt.date().toJulianDay() : kInvalidDay);
        w.u32(dt.isValid() ? quint32(dt.time().msecsSinceStartOfDay()) : 0);
        break;
    }
    case var::Kind::ByteArray:
        w.u8(kByteArray);
        w.bytes(v.bytes());
        break;
    case var::Kind::Array:
        w.u8(kArray);
        // Low bound and element count come first, then each element recursively; nesting is
        // limited only when reading.
        w.i32(v.lowBound());
        w.u32(quint32(v.elements().size()));
        for (const var::Variant& e : v.elements())
            writeVariant(w, e);
        break;
    }
}

var::Variant readVariant(io::ByteReader& r, int depth) {
    const quint8 tag = r.u8();
    switch (tag) {
    case kEmpty:
        return var::Variant();
    case kNull:
        return var::Variant::null();
    case kInt32:
        return var::Variant(r.i32());
    case kInt64:
        return var::Variant(r.i64());
    case kDouble:
        return var::Variant(r.f64());
    case kBool: {
        const quint8 b = r.u8();
        // Only 0 and 1 are accepted, so each boolean has exactly one encoding.
        if (b > 1)
            malformed(QStringLiteral("logična vrednost %1.").arg(b));
        return var::Variant(b == 1);
    }
    case kText:
        return var::Variant(r.text());
    case kDateTime: {
        const qint64 day = r.i64();
        const quint32 ms = r.u32();
        if (day == kInvalidDay)
            return var::Variant(QDateTime());
        const QDate date = QDate::fromJulianDay(day);
        // Example: a millisecond field of 86400000 is a whole day and is refused; 86399999 is the
        // last accepted millisecond.
        if (!date.isValid() || ms >= kMillisecondsPerDay)
            malformed(QStringLiteral("neveljaven datum in čas."));
        const QDateTime dt = var::wallClock(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
        if (!dt.isValid())
            malformed(QStringLiteral("datum in čas dneva %1 je zunaj obsega, ki ga program hrani.").arg(day));
        return var::Variant(dt);
    }
    case kByteArray:
        return var::Variant::byteArray(r.bytes());
    case kArray: {
        // The outermost array is read at depth 0 and each nested one a level deeper, so at most 32
        // arrays nest.
        if (depth >= kMaxVariantDepth)
            malformed(QStringLiteral("polja vrednosti so vgnezdena pregloboko."));
        const qint32 low = r.i32();
        const quint32 count = r.u32();
        // Every element takes at least its tag.
        if (qsizetype(count) > r.remaining())
            malformed(QStringLiteral("polje %1 vrednosti v %2 bajtih.").arg(count).arg(r.remaining()));
        // These checks run before the reserve, so a hostile count cannot allocate: a count of
        // 1000000 with 20 bytes left is refused above before any element is read.
        try {
            var::checkArrayBounds(low, count);
        } catch (const var::VariantError& e) {
            malformed(QString::fromStdString(e.what()));
        }
        std::vector<var::Variant> elements;
        elements.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            elements.push_back(readVariant(r, depth + 1));
        return var::Variant::array(std::move(elements), low);
    }
    default:
        malformed(QStringLiteral("neznana oznaka vrednosti %1.").arg(tag));
    }
}

void writeValue(io::ByteWriter& w, const Value& v) {
    // 0 marks an unset value; readValue has case 0 in the same switch as the ParamKind cases, so
    // no ParamKind can equal 0.
    if (!v.isSet()) {
        w.u8(0);
        return;
    }
    w.u8(quint8(v.kind()));
    switch (v.kind()) {
    case ParamKind::Int32:
        w.i32(v.asInt32());
        break;
    case ParamKind::WideString:
        w.text(v.asWideString());
        break;
    case ParamKind::Boolean:
        w.u8(v.asBoolean() ? 1 : 0);
        break;
    case ParamKind::Variant:
        writeVariant(w, v.asVariant());
        break;
    case ParamKind::Stream:
        w.bytes(v.asStream());
        break;
    case ParamKind::Json:
        // A presence flag precedes the object so that a JSON parameter without an object survives
        // the trip; the object itself goes as compact JSON text.
        w.u8(v.asJson() ? 1 : 0);
        if (v.asJson())
            w.bytes(QJsonDocument(*v.asJson()).toJson(QJsonDocument::Compact));
        break;
    case ParamKind::Table:
        w.bytes(v.asTable());
        break;
    }
}

Value readValue(io::ByteReader& r) {
    const quint8 kind = r.u8();
    switch (kind) {
    case 0:
        return Value();
    case quint8(ParamKind::Int32):
        return Value::int32(r.i32());
    case quint8(ParamKind::WideString):
        return Value::wideString(r.text());
    case quint8(ParamKind::Boolean): {
        const quint8 b = r.u8();
        if (b > 1)
            malformed(QStringLiteral("logična vrednost %1.").arg(b));
        return Value::boolean(b == 1);
    }
    case quint8(ParamKind::Variant):
        return Value::variant(readVariant(r, 0));
    case quint8(ParamKind::Stream):
        return Value::stream(r.bytes());
    case quint8(ParamKind::Json): {
        const quint8 present = r.u8();
        if (present > 1)
            malformed(QStringLiteral("oznaka objekta %1.").arg(present));
        if (!present)
            return Value::json(std::nullopt);
        QJsonParseError error;
        // Text that parses to anything other than an object, an array for example, is refused just
        // as a parse error is.
        const QJsonDocument doc = QJsonDocument::fromJson(r.bytes(), &error);
        if (!doc.isObject())
            malformed(QStringLiteral("objekt ni veljaven JSON (%1).").arg(error.errorString()));
        return Value::json(doc.object());
    }
    case quint8(ParamKind::Table):
        return Value::table(r.bytes());
    default:
        malformed(QStringLiteral("neznana vrsta parametra %1.").arg(kind));
    }
}

void writeValues(io::ByteWriter& w, const std::vector<Value>& values) {
    // The count travels in 16 bits, so more than 65535 values cannot be sent.
    if (values.size() > std::numeric_limits<quint16>::max())
        throw ProtocolError(QStringLiteral("Klic ima preveč parametrov."));
    w.u16(quint16(values.size()));
    for (const Value& v : values)
        writeValue(w, v);
}

std::vector<Value> readValues(io::ByteReader& r) {
    const quint16 count = r.u16();
    std::vector<Value> values;
    // Each value takes at least one byte, so the reserve never exceeds the bytes left, whatever
    // count the peer claims.
    values.reserve(qMin<qsizetype>(count, r.remaining()));
    for (quint16 i = 0; i < count; ++i)
        values.push_back(readValue(r));
    return values;
}

ParamDirection readDirection(io::ByteReader& r) {
    const quint8 d = r.u8();
    // Directions are accepted only from In to Return, and kinds below only from Int32 to Table.
    if (d < quint8(ParamDirection::In) || d > quint8(ParamDirection::Return))
        malformed(QStringLiteral("neznana smer parametra %1.").arg(d));
    return ParamDirection(d);
}

ParamKind readKind(io::ByteReader& r) {
    const quint8 k = r.u8();
    if (k < quint8(ParamKind::Int32) || k > quint8(ParamKind::Table))
        malformed(QStringLiteral("neznana vrsta parametra %1.").arg(k));
    return ParamKind(k);
}

struct Encoder {
    io::ByteWriter& w;
    void operator()(const Hello& m) {
        w.u8(kHello);
        w.raw(kMagic, 4);
        w.u16(m.version);
    }
    void operator()(const Welcome& m) {
        w.u8(kWelcome);
        w.u16(m.version);
    }
    void operator()(const Prepare& m) {
        w.u8(kPrepare);
        w.text(m.commandText);
    }
    void operator()(const Prepared& m) {
        w.u8(kPrepared);
        w.u32(m.handle);
        if (m.params.size() > std::numeric_limits<quint16>::max())
            throw ProtocolError(QStringLiteral("Metoda ima preveč parametrov."));
        w.u16(quint16(m.params.size()));
        for (const ParamInfo& p : m.params) {
            w.text(p.name);
            w.u8(quint8(p.kind));
            w.u8(quint8(p.direction));
        }
    }
    void operator()(const Execute& m) {
        w.u8(kExecute);
        w.u32(m.handle);
        writeValues(w, m.values);
    }
    void operator()(const Result& m) {
        w.u8(kResult);
        writeValues(w, m.values);
    }
    void operator()(const Failure& m) {
        w.u8(kFailure);
        w.text(m.message);
    }
};

Message readMessage(io::ByteReader& r) {
    const quint8 type = r.u8();
    switch (type) {
    case kHello: {
        // The magic is checked before the version, so a peer speaking another protocol gets that
        // reason rather than a version mismatch.
        if (r.raw(4) != QByteArray(kMagic, 4))
            throw ProtocolError(QStringLiteral("Sogovornik ne govori protokola klicev strežniških metod."));
        return Hello{r.u16()};
    }
    case kWelcome:
        return Welcome{r.u16()};
    case kPrepare:
        return Prepare{r.text()};
    case kPrepared: {
        Prepared m;
        m.handle = r.u32();
        const quint16 count = r.u16();
        // Parameters are read in declaration order; a count larger than the payload holds ends in
        // a reader error that decodeMessage turns into ProtocolError.
        for (quint16 i = 0; i < count; ++i) {
            ParamInfo p;
            p.name = r.text();
            p.kind = readKind(r);
            p.direction = readDirection(r);
            m.params.push_back(std::move(p));
        }
        return m;
    }
    case kExecute: {
        Execute m;
        m.handle = r.u32();
        m.values = readValues(r);
        return m;
    }
    case kResult:
        return Result{readValues(r)};
    case kFailure:
        return Failure{r.text()};
    default:
        malformed(QStringLiteral("neznana vrsta sporočila %1.").arg(type));
    }
}

} // namespace

QString paramKindName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Int32:
        return QStringLiteral("celo število (32 bitov)");
    case ParamKind::WideString:
        return QStringLiteral("besedilo");
    case ParamKind::Boolean:
        return QStringLiteral("logična vrednost");
    case ParamKind::Variant:
        return QStringLiteral("varianta");
    case ParamKind::Stream:
        return QStringLiteral("tok");
    case ParamKind::Json:
        return QStringLiteral("objekt JSON");
    case ParamKind::Table:
        return QStringLiteral("tabela");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("neznana vrsta");
}

// Each factory fills the alternative whose index its accessor reads: index 1 here, std::get<1> in
// asInt32.
Value Value::int32(qint32 v) {
    Value x;
    x.m_value.emplace<1>(v);
    return x;
}
Value Value::wideString(const QString& v) {
    Value x;
    x.m_value.emplace<2>(v);
    return x;
}
Value Value::boolean(bool v) {
    Value x;
    x.m_value.emplace<3>(v);
    return x;
}
Value Value::variant(const var::Variant& v) {
    Value x;
    x.m_value.emplace<4>(v);
    return x;
}
Value Value::stream(const QByteArray& bytes) {
    Value x;
    x.m_value.emplace<5>(Bytes{bytes});
    return x;
}
Value Value::json(const std::optional<QJsonObject>& object) {
    Value x;
    x.m_value.emplace<6>(object);
    return x;
}
Value Value::table(const QByteArray& bytes) {
    Value x;
    x.m_value.emplace<7>(TableBytes{bytes});
    return x;
}

// Every accessor calls this first, so reading an unset value or one of another kind raises
// ProtocolError naming both kinds instead of std::bad_variant_access.
void Value::require(ParamKind kind) const {
    if (!isSet())
        throw ProtocolError(
            QStringLiteral("Vrednost ni podana (pričakovana je %1).").arg(paramKindName(kind)));
    if (this->kind() != kind)
        throw ProtocolError(QStringLiteral("Vrednost je %1, pričakovana je %2.")
                                .arg(paramKindName(this->kind()), paramKindName(kind)));
}

qint32 Value::asInt32() const {
    require(ParamKind::Int32);
    return std::get<1>(m_value);
}
const QString& Value::asWideString() const {
    require(ParamKind::WideString);
    return std::get<2>(m_value);
}
bool Value::asBoolean() const {
    require(ParamKind::Boolean);
    return std::get<3>(m_value);
}
const var::Variant& Value::asVariant() const {
    require(ParamKind::Variant);
    return std::get<4>(m_value);
}
const QByteArray& Value::asStream() const {
    require(ParamKind::Stream);
    return std::get<5>(m_value).b;
}
const std::optional<QJsonObject>& Value::asJson() const {
    require(ParamKind::Json);
    return std::get<6>(m_value);
}
const QByteArray& Value::asTable() const {
    require(ParamKind::Table);
    return std::get<7>(m_value).b;
}

// who names the sender in the message, as Server.cpp passes for the client; ordinal is the
// zero-based position.
void checkKind(const Value& value, const ParamInfo& param, int ordinal, const QString& who) {
    if (!value.isSet())
        throw ProtocolError(QStringLiteral("%1 ni podal vrednosti parametra %2 (%3), ki je %4.")
                                .arg(who)
                                .arg(ordinal)
                                .arg(param.name, paramKindName(param.kind)));
    if (value.kind() != param.kind)
        throw ProtocolError(QStringLiteral("%1 je za parameter %2 (%3) podal %4 namesto: %5.")
                                .arg(who)
                                .arg(ordinal)
                                .arg(param.name, paramKindName(value.kind()), paramKindName(param.kind)));
}

QByteArray encodeMessage(const Message& message) {
    QByteArray out;
    io::ByteWriter w(out);
    // Each Message alternative goes to the Encoder overload of its type; the count checks there
    // throw ProtocolError.
    std::visit(Encoder{w}, message);
    return out;
}

Message decodeMessage(const QByteArray& payload) {
    io::ByteReader r(payload);
    try {
        // An empty payload and bytes left after a whole message are both refused, so a payload
        // holds exactly one message.
        if (r.atEnd())
            malformed(QStringLiteral("prazno sporočilo."));
        Message m = readMessage(r);
        if (!r.atEnd())
            malformed(QStringLiteral("za sporočilom je še %1 bajtov.").arg(r.remaining()));
        return m;
    } catch (const io::StreamError& e) {
        malformed(QString::fromStdString(e.what()));
    } catch (const var::VariantError& e) {
        malformed(QString::fromStdString(e.what()));
    }
}

QString messageName(const Message& message) {
    // Looked up by the alternative's index, so these names must follow the order of Message's
    // alternatives.
    static const char* const names[] = {
        "pozdrav",       "odziv na pozdrav", "priprava ukaza", "pripravljen ukaz",
        "izvedba ukaza", "rezultat",         "napaka"};
    return QString::fromUtf8(names[message.index()]);
}

QByteArray frameHeader(qsizetype payloadSize) {
    // The header has 32 bits, so a payload of 4294967296 bytes or more cannot be framed.
    if (payloadSize < 0 || payloadSize > qsizetype(std::numeric_limits<quint32>::max()))
        throw ProtocolError(QStringLiteral("Sporočilo je preveliko za prenos."));
    QByteArray h(4, Qt::Uninitialized);
    qToLittleEndian(quint32(payloadSize), h.data());
    return h;
}

void FrameDecoder::feed(const char* data, qsizetype n) {
    // Drop what earlier frames used before the buffer grows again.
    if (m_start > 0 && m_start == m_buffer.size()) {
        // Every byte has been taken, so the buffer restarts empty without a copy.
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 64 * 1024 && m_start > m_buffer.size() / 2) {
        // Compacts only when more than 64 KiB and more than half the buffer are used up, as with
        // m_start 70000 of 100000 bytes, so copies stay rare.
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(data, n);
}

std::optional<QByteArray> FrameDecoder::next() {
    if (pending() < 4)
        return std::nullopt;
    // The length is checked against the limit before the payload arrives, so an oversized frame is
    // refused from its header alone.
    const qsizetype size = qsizetype(qFromLittleEndian<quint32>(m_buffer.constData() + m_start));
    if (size > m_maxFrame)
        throw ProtocolError(
            QStringLiteral("Sporočilo ima %1 bajtov, dovoljenih je največ %2.").arg(size).arg(m_maxFrame));
    // Example: a header of 10 needs 14 pending bytes; with 13 the frame waits and m_start stays
    // for the next call.
    if (pending() - 4 < size)
        return std::nullopt;
    QByteArray payload = m_buffer.mid(m_start + 4, size);
    // The consumed bytes stay in the buffer until a later feed drops them.
    m_start += 4 + size;
    return payload;
}

} // namespace remote
