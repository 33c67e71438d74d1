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
    explicit Deadline(qint64 limitMs) : limitMs_(limitMs) { started_.start(); }

    bool isForever() const { return limitMs_ < 0; }
    qint64 limitMs() const { return limitMs_; }
    qint64 elapsedMs() const { return started_.isValid() ? started_.elapsed() : 0; }
    // Milliseconds left (0 once expired); -1 for a deadline that never expires.
    qint64 remainingMs() const { return isForever() ? -1 : qMax<qint64>(0, limitMs_ - elapsedMs()); }
    bool hasExpired() const { return !isForever() && elapsedMs() >= limitMs_; }

private:
    QElapsedTimer started_;
    qint64 limitMs_ = -1;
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
    QStringList& params() { return params_; }
    const QStringList& params() const { return params_; }
    QString param(const QString& name) const;
    QString connectionName;
    QString driverName;
    bool loginPrompt = true;

    // Limits of connecting, and of the server's silence during a call; a change holds for the next wait.
    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    int callTimeoutMs() const { return callTimeoutMs_; }
    void setCallTimeoutMs(int ms);
    // The deadline of the operation this connection serves: it ends every wait, connecting
    // included ("Strežnik ni končal odgovora v X s.", X the operation's time so far).
    const Deadline& deadline() const { return deadline_; }
    void setDeadline(const Deadline& deadline);

    // true connects to HostName and Port and greets the server, raising RemoteError with the
    // reason when that fails; false closes. Either does nothing when already in that state.
    void setConnected(bool connected);
    bool connected() const;

    // A new, unprepared command on this connection; the caller owns it.
    std::unique_ptr<Command> createCommand();

private:
    QStringList params_;
    int connectTimeoutMs_ = 5000;
    int callTimeoutMs_ = 120000;
    Deadline deadline_;
    std::shared_ptr<Link> link_;
};

// One parameter of a prepared command: what the server declared, and its value. A setter or getter
// of the wrong kind raises RemoteError naming the ordinal and the parameter.
class Parameter {
public:
    const ParamInfo& info() const { return info_; }
    int ordinal() const { return ordinal_; }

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

    const Value& value() const { return value_; }

    // Makes the value the owner of an object that the caller handed over with it: it is freed
    // when the parameter gets another value or the command goes.
    template <class T> void adopt(std::unique_ptr<T> object) {
        owned_ = std::shared_ptr<void>(std::move(object));
    }

private:
    friend class Command;
    Parameter(ParamInfo info, int ordinal) : info_(std::move(info)), ordinal_(ordinal) {}
    // RemoteError unless the parameter goes this way and is of this kind.
    void require(ParamKind kind, bool directionFits, const char* notThisWay) const;
    void set(ParamKind kind, Value v);
    const Value& answered(ParamKind kind) const;

    ParamInfo info_;
    int ordinal_;
    Value value_;
    std::shared_ptr<void> owned_;
};

class Command {
public:
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }

    // Asks the server for the method's parameters; afterwards parameters() holds them in
    // declaration order, a function's return value last. ServerError for an unknown method.
    void prepare();
    bool prepared() const { return prepared_; }
    std::vector<Parameter>& parameters() { return params_; }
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
            owned_.push_back(std::shared_ptr<void>(std::move(object)));
    }

private:
    friend class Connection;
    explicit Command(std::weak_ptr<Link> link) : link_(std::move(link)) {}
    std::shared_ptr<Link> liveLink() const;

    std::weak_ptr<Link> link_;
    QString text_;
    bool prepared_ = false;
    quint32 handle_ = 0;
    std::vector<Parameter> params_;
    std::vector<std::shared_ptr<void>> owned_;
};

} // namespace remote
