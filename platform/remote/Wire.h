#pragma once
// The wire of server-method calls: the messages, how parameter values and variants are encoded,
// and the length-prefixed frames that carry them over TCP. Plain values and functions with no
// socket: the client connection and the server dispatcher both use them. docs/protocol.md
// describes the bytes.

#include "platform/variant/Variant.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace remote {

// Every failure of a remote call: a clear message, ready to show.
class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Bytes that are not a well-formed frame or message.
class ProtocolError : public RemoteError {
public:
    using RemoteError::RemoteError;
};

// An error that the server reported for a call (its own message, unchanged).
class ServerError : public RemoteError {
public:
    using RemoteError::RemoteError;
};

// The connection failed under a call: it broke, a limit of time ran out, or the bytes that came
// were not a message.
class LinkError : public RemoteError {
public:
    using RemoteError::RemoteError;
};

// A link that failed after a call's request went out whole, before its answer was read to its end:
// the server may have run the method. The message is the reason the answer was lost.
class AnswerLost : public LinkError {
public:
    using LinkError::LinkError;
};

inline constexpr quint16 kProtocolVersion = 1;
// A request may be up to 64 MiB, an answer up to 256 MiB; a larger frame is refused unread.
inline constexpr qsizetype kMaxRequestFrame = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxReplyFrame = 256 * 1024 * 1024;

// The kinds of parameter values. The numbers are part of the protocol.
enum class ParamKind : quint8 {
    Int32 = 1,
    WideString = 2,
    Boolean = 3,
    Variant = 4,
    Stream = 5,
    Json = 6,  // a JSON object, or null for no object
    Table = 7, // a dataset in the dataset storage format
};

enum class ParamDirection : quint8 { In = 1, InOut = 2, Out = 3, Return = 4 };

// Slovenian name of a kind, as error messages show it.
QString paramKindName(ParamKind kind);
// Whether the client sends a value for a parameter of this direction, and whether the server answers one.
inline bool isSent(ParamDirection d) {
    return d == ParamDirection::In || d == ParamDirection::InOut;
}
inline bool isAnswered(ParamDirection d) {
    return d != ParamDirection::In;
}

struct ParamInfo {
    QString name;
    ParamKind kind = ParamKind::Int32;
    ParamDirection direction = ParamDirection::In;
    bool operator==(const ParamInfo&) const = default;
};

// One parameter's value as it travels: unset (a parameter that is not sent or not answered), or
// a value of one kind.
class Value {
public:
    Value() = default;
    static Value int32(qint32 v);
    static Value wideString(const QString& v);
    static Value boolean(bool v);
    static Value variant(const var::Variant& v);
    static Value stream(const QByteArray& bytes);
    static Value json(const std::optional<QJsonObject>& object);
    static Value table(const QByteArray& bytes);

    bool isSet() const { return m_value.index() != 0; }
    // The kind of a set value.
    ParamKind kind() const { return ParamKind(m_value.index()); }

    // The payload; each raises ProtocolError when the value is unset or of another kind.
    qint32 asInt32() const;
    const QString& asWideString() const;
    bool asBoolean() const;
    const var::Variant& asVariant() const;
    const QByteArray& asStream() const;
    const std::optional<QJsonObject>& asJson() const;
    const QByteArray& asTable() const;

    bool operator==(const Value&) const = default;

private:
    struct Bytes {
        QByteArray b;
        bool operator==(const Bytes&) const = default;
    };
    struct TableBytes {
        QByteArray b;
        bool operator==(const TableBytes&) const = default;
    };
    // Alternatives at the index of their ParamKind.
    std::variant<std::monostate, qint32, QString, bool, var::Variant, Bytes, std::optional<QJsonObject>,
                 TableBytes>
        m_value;
    void require(ParamKind kind) const;
};

// Raises ProtocolError unless the value at this ordinal is of the parameter's kind; who names
// the side whose value it is ("strežnik" or "odjemalec") in the message.
void checkKind(const Value& value, const ParamInfo& param, int ordinal, const QString& who);

// The messages. Client: Hello, Prepare, Execute. Server: Welcome, Prepared, Result, Failure.
struct Hello {
    quint16 version = kProtocolVersion;
    bool operator==(const Hello&) const = default;
};
struct Welcome {
    quint16 version = kProtocolVersion;
    bool operator==(const Welcome&) const = default;
};
struct Prepare {
    QString commandText;
    bool operator==(const Prepare&) const = default;
};
struct Prepared {
    quint32 handle = 0;
    std::vector<ParamInfo> params;
    bool operator==(const Prepared&) const = default;
};
struct Execute {
    quint32 handle = 0;
    std::vector<Value> values; // one per parameter, by ordinal
    bool operator==(const Execute&) const = default;
};
struct Result {
    std::vector<Value> values; // one per parameter, by ordinal; set for the answered ones
    bool operator==(const Result&) const = default;
};
struct Failure {
    QString message;
    bool operator==(const Failure&) const = default;
};
using Message = std::variant<Hello, Welcome, Prepare, Prepared, Execute, Result, Failure>;

// A message's bytes, without the frame's length.
QByteArray encodeMessage(const Message& message);
// Raises ProtocolError for anything but exactly one well-formed message.
Message decodeMessage(const QByteArray& payload);
// Slovenian name of a message, for errors about an unexpected one.
QString messageName(const Message& message);

// The 4-byte little-endian length that goes before a payload.
QByteArray frameHeader(qsizetype payloadSize);
inline QByteArray frame(const QByteArray& payload) {
    return frameHeader(payload.size()) + payload;
}

// Collects bytes as they arrive, in pieces of any size, and hands out the complete frames.
class FrameDecoder {
public:
    explicit FrameDecoder(qsizetype maxFrame) : m_maxFrame(maxFrame) {}
    void feed(const char* data, qsizetype n);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    // The payload of the next complete frame, or none while it is incomplete. Raises
    // ProtocolError as soon as a frame's length is over the limit.
    std::optional<QByteArray> next();
    // Bytes received that do not yet make a whole frame: after the peer closed, a truncated frame.
    qsizetype pending() const { return m_buffer.size() - m_start; }

private:
    qsizetype m_maxFrame;
    QByteArray m_buffer;
    qsizetype m_start = 0;
};

} // namespace remote
