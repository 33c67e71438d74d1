#pragma once
// The client side of server-method calls: a connection to a server's host and port, and commands
// that name a server method as "Class.Method", are prepared once (the server answers the method's
// parameter list by position), take typed values by ordinal, run and give back the in/out values
// and the return value. Every call blocks the calling thread; no event loop is needed.
//
// Time-outs: connecting (TCP connect and the protocol greeting) gives up after 5 seconds; a call
// gives up when the server has sent nothing for 120 seconds; and every wait ends at the deadline of
// the operation the connection serves, when one is set. Each can be changed per connection. A
// time-out's message names the time actually waited.

#include "platform/remote/Wire.h"
#include "platform/stream/MemoryStream.h"

#include <QElapsedTimer>
#include <QStringList>
#include <memory>

namespace remote {

class Link;
class Command;

// The time one operation may take over all its connections and calls, counted from the moment it
// is made. A default-made deadline never expires.
class Deadline {
public:
    Deadline() = default;
    explicit Deadline(qint64 limitMs) : m_limitMs(limitMs) { m_started.start(); }

    bool isForever() const { return m_limitMs < 0; }
    qint64 limitMs() const { return m_limitMs; }
    qint64 elapsedMs() const { return m_started.isValid() ? m_started.elapsed() : 0; }
    // Milliseconds left (0 once expired); -1 for a deadline that never expires.
    qint64 remainingMs() const { return isForever() ? -1 : qMax<qint64>(0, m_limitMs - elapsedMs()); }
    bool hasExpired() const { return !isForever() && elapsedMs() >= m_limitMs; }

private:
    QElapsedTimer m_started;
    qint64 m_limitMs = -1;
};

// A span of time as a Slovenian text of seconds with one decimal, without a decimal of 0:
// 120000 -> "120", 1534 -> "1,5".
QString secondsText(qint64 ms);

class Connection {
public:
    Connection();
    // Closes the connection; commands made on it outlive it and then refuse to run.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Settings as "Name=Value" lines. The client reads HostName and Port; the others are kept as given.
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    QString param(const QString& name) const;
    QString connectionName;
    QString driverName;
    bool loginPrompt = true;

    // Limits of connecting, and of the server's silence during a call; a change holds for the next wait.
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int callTimeoutMs() const { return m_callTimeoutMs; }
    void setCallTimeoutMs(int ms);
    // The deadline of the operation this connection serves: it ends every wait, connecting
    // included ("Strežnik ni končal odgovora v X s.", X the operation's time so far).
    const Deadline& deadline() const { return m_deadline; }
    void setDeadline(const Deadline& deadline);

    // true connects to HostName and Port and greets the server, raising RemoteError with the
    // reason when that fails; false closes. Either does nothing when already in that state.
    void setConnected(bool connected);
    bool connected() const;

    // A new, unprepared command on this connection; the caller owns it.
    std::unique_ptr<Command> createCommand();

private:
    QStringList m_params;
    int m_connectTimeoutMs = 5000;
    int m_callTimeoutMs = 120000;
    Deadline m_deadline;
    std::shared_ptr<Link> m_link;
};

// One parameter of a prepared command: what the server declared, and its value. A setter or getter
// of the wrong kind raises RemoteError naming the ordinal and the parameter.
class Parameter {
public:
    const ParamInfo& info() const { return m_info; }
    int ordinal() const { return m_ordinal; }

    void setInt32(qint32 v);
    void setWideString(const QString& v);
    void setBoolean(bool v);
    void setVariant(const var::Variant& v);
    void setStream(const io::MemoryStream& stream);
    void setJson(const QJsonObject& object);
    // No object: for a parameter of kind JSON.
    void setNull();
    void setTable(const QByteArray& datasetBytes);

    qint32 getInt32() const;
    QString getWideString() const;
    var::Variant getVariant() const;
    bool isNull() const; // a JSON parameter without an object
    QJsonObject getJson() const;

    const Value& value() const { return m_value; }

    // Makes the value the owner of an object that the caller handed over with it: it is freed
    // when the parameter gets another value or the command goes.
    template <class T> void adopt(std::unique_ptr<T> object) {
        m_owned = std::shared_ptr<void>(std::move(object));
    }

private:
    friend class Command;
    Parameter(ParamInfo info, int ordinal) : m_info(std::move(info)), m_ordinal(ordinal) {}
    // RemoteError unless the parameter goes this way and is of this kind.
    void require(ParamKind kind, bool directionFits, const char* notThisWay) const;
    void set(ParamKind kind, Value v);
    const Value& answered(ParamKind kind) const;

    ParamInfo m_info;
    int m_ordinal;
    Value m_value;
    std::shared_ptr<void> m_owned;
};

class Command {
public:
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }

    // Asks the server for the method's parameters; afterwards parameters() holds them in
    // declaration order, a function's return value last. ServerError for an unknown method.
    void prepare();
    bool prepared() const { return m_prepared; }
    std::vector<Parameter>& parameters() { return m_params; }
    // The parameter at an ordinal; RemoteError when there is none.
    Parameter& parameter(int ordinal);

    // Runs the method with the values set; afterwards the in/out parameters and the return value
    // hold the server's answer. ServerError when the server reports an error; then no value changes.
    // AnswerLost when the request went out whole and its answer could not be read.
    void executeUpdate();

    // Makes the command the owner of an object received from a call: it is freed at the next
    // execution or with the command.
    template <class T> void freeOnExecute(std::unique_ptr<T> object) {
        if (object)
            m_owned.push_back(std::shared_ptr<void>(std::move(object)));
    }

private:
    friend class Connection;
    explicit Command(std::weak_ptr<Link> link) : m_link(std::move(link)) {}
    std::shared_ptr<Link> liveLink() const;

    std::weak_ptr<Link> m_link;
    QString m_text;
    bool m_prepared = false;
    quint32 m_handle = 0;
    std::vector<Parameter> m_params;
    std::vector<std::shared_ptr<void>> m_owned;
};

} // namespace remote
