#pragma once
// The server side of server-method calls: accepts TCP connections, greets each client, answers
// a prepare with the method's parameter list and an execute with the answered values, or with an
// error. A subclass says which methods exist and runs them. The server runs on the event loop of
// the thread it lives in; it never blocks on a client, and a client's bad bytes cost that client
// an error answer (and, for a bad frame or greeting, its connection), never the server.

#include "platform/remote/Wire.h"

#include <QHostAddress>
#include <QObject>
#include <atomic>
#include <map>
#include <mutex>

class QTcpServer;
class QTcpSocket;

namespace remote {

// One execution of a method, as the subclass sees it.
struct Call {
    QString commandText;
    std::vector<ParamInfo> params;
    // By ordinal: the sent values; an in/out value starts as sent. The method sets the answered ones;
    // what it leaves goes back as it is.
    std::vector<Value> values;
    // Answer only after this many milliseconds.
    int delayMs = 0;
    // Close the connection instead of answering.
    bool dropConnection = false;
};

// Faults of what the server writes, for tests of a client's waits and of a lost answer. They hold
// for connections accepted after they are set; each connection counts its own bytes.
struct OutputFaults {
    // Writes one byte, then waits this many milliseconds before the next (0: as fast as it can).
    int trickleMs = 0;
    // Closes the connection once it has written this many bytes (negative: never), wherever in an
    // answer that falls.
    qint64 cutAfterBytes = -1;
};

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    // Starts listening; port 0 picks a free one. False with errorString() when it cannot.
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    // Connections accepted and not yet closed; safe to read from any thread.
    int openConnections() const { return m_open.load(); }

    // Safe to set from any thread.
    void setOutputFaults(const OutputFaults& faults);
    OutputFaults outputFaults() const;

protected:
    // The parameters of the method a command text names, or none when there is no such method.
    virtual std::optional<std::vector<ParamInfo>> describe(const QString& commandText) = 0;
    // Runs a method. An exception becomes the error answer, with its message.
    virtual void invoke(Call& call) = 0;
    // A prepare arrived for this command text (whether or not the method exists).
    virtual void prepared([[maybe_unused]] const QString& commandText) {}

private:
    class Session;
    void accept();

    QTcpServer* m_listener;
    std::atomic<int> m_open{0};
    mutable std::mutex m_faultsMutex;
    OutputFaults m_faults;
};

} // namespace remote
