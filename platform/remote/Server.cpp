/*
 * Gives each accepted TCP connection a Session that splits the byte stream into frames and
 * requires a Hello first. After that it answers Prepare and Execute by calling the Server's
 * describe, prepared and invoke hooks. Each connection handles its requests strictly one after
 * another, so a delayed answer holds back every later one until its timer fires. A Session is a
 * child of the Server and owns its socket, deletes itself on disconnect and counts itself out of
 * m_open when destroyed. When output faults are set, answers go through an outbox that writes them
 * slowly or cuts them off.
 */
#include "platform/remote/Server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace remote {
namespace {

// Commands one connection may hold prepared at a time.
constexpr size_t kMaxPreparedPerConnection = 1000;

// Prefers RemoteError::message(), so a method's own error text reaches the client as given; any
// other exception falls back to what(), read as UTF-8.
QString messageOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RemoteError*>(&e))
        return r->message();
    return QString::fromStdString(e.what());
}

} // namespace

class Server::Session : public QObject {
public:
    // The socket is reparented so it goes with the session; the faults are copied once here, so a
    // later setOutputFaults leaves this connection as it was.
    Session(Server* server, QTcpSocket* socket)
        : QObject(server), m_server(server), m_socket(socket), m_faults(server->outputFaults()) {
        m_socket->setParent(this);
        // Answers go out at once: a request waits for each, so nothing is gained by holding them back.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, &Session::readIncoming);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }
    ~Session() override { --m_server->m_open; }

private:
    void readIncoming() {
        m_decoder.feed(m_socket->readAll());
        process();
    }

    // Handles the complete requests in order, one at a time: none while an answer is delayed.
    void process() {
        while (!m_waiting && !m_closing) {
            std::optional<QByteArray> payload;
            try {
                payload = m_decoder.next();
            } catch (const ProtocolError& e) {
                // A bad frame header, such as a length over kMaxRequestFrame, leaves the stream
                // out of step, so the client gets the error and then loses the connection.
                closeAfter(Failure{e.message()});
                return;
            }
            if (!payload)
                return;
            handle(*payload);
        }
    }

    void handle(const QByteArray& payload) {
        Message request;
        try {
            request = decodeMessage(payload);
        } catch (const ProtocolError& e) {
            // Once greeted, a payload that does not decode costs only an error answer, since its
            // frame was still read whole; before the greeting the connection closes.
            if (m_greeted)
                send(Failure{e.message()});
            else
                closeAfter(Failure{e.message()});
            return;
        }
        if (!m_greeted) {
            greet(request);
            return;
        }
        if (const auto* prepare = std::get_if<Prepare>(&request))
            answerPrepare(*prepare);
        else if (const auto* execute = std::get_if<Execute>(&request))
            answerExecute(*execute);
        else
            send(Failure{QStringLiteral("Odjemalec ne pošilja sporočila: %1.").arg(messageName(request))});
    }

    void greet(const Message& request) {
        // Only a Hello of exactly kProtocolVersion is accepted; any other first message or version
        // gets a Failure, and the connection closes once it is written.
        const auto* hello = std::get_if<Hello>(&request);
        if (!hello) {
            closeAfter(
                Failure{QStringLiteral("Pričakovan je pozdrav, prišlo je: %1.").arg(messageName(request))});
        } else if (hello->version != kProtocolVersion) {
            closeAfter(Failure{QStringLiteral("Strežnik govori različico protokola %1, odjemalec %2.")
                                   .arg(kProtocolVersion)
                                   .arg(hello->version)});
        } else {
            m_greeted = true;
            send(Welcome{});
        }
    }

    void answerPrepare(const Prepare& prepare) {
        // The hook runs before the lookup, so it also sees texts of unknown methods and prepares
        // that the limit below refuses.
        m_server->prepared(prepare.commandText);
        std::optional<std::vector<ParamInfo>> params;
        try {
            params = m_server->describe(prepare.commandText);
        } catch (const std::exception& e) {
            send(Failure{messageOf(e)});
            return;
        }
        if (!params) {
            send(Failure{QStringLiteral("Strežnik ne pozna metode %1.").arg(prepare.commandText)});
            return;
        }
        if (m_prepared.size() >= kMaxPreparedPerConnection) {
            send(Failure{QStringLiteral("Povezava ima pripravljenih preveč ukazov.")});
            return;
        }
        const quint32 handle = m_nextHandle++;
        m_prepared[handle] = Call{prepare.commandText, *params, {}};
        send(Prepared{handle, *params});
    }

    void answerExecute(const Execute& execute) {
        const auto it = m_prepared.find(execute.handle);
        if (it == m_prepared.end()) {
            send(Failure{QStringLiteral("Ukaz %1 ni pripravljen.").arg(execute.handle)});
            return;
        }
        // Copied so that one execution's values never stay in the stored Call, whose values remain
        // empty for the next execute.
        Call call = it->second;
        Message answer;
        try {
            if (execute.values.size() != call.params.size())
                throw ProtocolError(QStringLiteral("Metoda %1 ima %2 parametrov, klic pa %3 vrednosti.")
                                        .arg(call.commandText)
                                        .arg(call.params.size())
                                        .arg(execute.values.size()));
            for (size_t i = 0; i < call.params.size(); ++i) {
                // Only directions the client sends are kind-checked; the other slots start unset,
                // so for two sent parameters and a return value invoke sees [a, b, unset].
                if (isSent(call.params[i].direction)) {
                    checkKind(execute.values[i], call.params[i], int(i), QStringLiteral("Odjemalec"));
                    call.values.push_back(execute.values[i]);
                } else {
                    call.values.push_back(Value());
                }
            }
            m_server->invoke(call);
            // Values the client is not to receive are cleared, and the bound on values guards
            // against invoke having shrunk it; resize then pads or trims to one value per
            // parameter.
            for (size_t i = 0; i < call.params.size() && i < call.values.size(); ++i)
                if (!isAnswered(call.params[i].direction))
                    call.values[i] = Value();
            call.values.resize(call.params.size());
            answer = Result{std::move(call.values)};
        } catch (const std::exception& e) {
            answer = Failure{messageOf(e)};
        }
        // The drop holds even when the answer is a Failure; abort discards unwritten bytes and
        // m_closing keeps process from reading further requests.
        if (call.dropConnection) {
            m_closing = true;
            m_socket->abort();
            deleteLater();
            return;
        }
        if (call.delayMs > 0) {
            // m_waiting holds back process; the timer's context is the session, so the answer is
            // dropped if the session is destroyed first.
            m_waiting = true;
            QTimer::singleShot(call.delayMs, this, [this, answer = std::move(answer)] {
                m_waiting = false;
                send(answer);
                process();
            });
            return;
        }
        send(answer);
    }

    void send(const Message& message) {
        QByteArray payload;
        try {
            payload = encodeMessage(message);
        } catch (const ProtocolError& e) {
            payload = encodeMessage(Failure{e.message()});
        }
        if (m_faults.trickleMs <= 0 && m_faults.cutAfterBytes < 0) {
            m_socket->write(frameHeader(payload.size()));
            m_socket->write(payload);
            return;
        }
        m_outbox += frameHeader(payload.size()) + payload;
        writeFaulty();
    }

    // Writes what waits in the outbox as the faults allow: up to the cut, a byte at a time when
    // trickling. At the cut, the connection closes after the bytes written.
    void writeFaulty() {
        // A trickle timer is already pending and will carry on from the outbox; starting another
        // would double the rate.
        if (m_trickling)
            return;
        // Example: cutAfterBytes 6, nothing written yet and 20 bytes queued give allowed 6; the
        // cut is then reached and the other 14 bytes are dropped. With trickleMs 10 instead, one
        // byte leaves every 10 milliseconds.
        qint64 allowed = m_outbox.size();
        if (m_faults.cutAfterBytes >= 0)
            allowed = qMin(allowed, m_faults.cutAfterBytes - m_written);
        if (m_faults.trickleMs > 0)
            allowed = qMin<qint64>(allowed, 1);
        if (allowed > 0) {
            m_socket->write(m_outbox.left(allowed));
            m_outbox.remove(0, allowed);
            m_written += allowed;
        }
        if (m_faults.cutAfterBytes >= 0 && m_written >= m_faults.cutAfterBytes) {
            m_closing = true;
            m_outbox.clear();
            m_socket->disconnectFromHost();
            return;
        }
        if (m_closeWhenSent && m_outbox.isEmpty()) {
            m_socket->disconnectFromHost();
            return;
        }
        if (m_faults.trickleMs > 0 && !m_outbox.isEmpty()) {
            m_trickling = true;
            QTimer::singleShot(m_faults.trickleMs, this, [this] {
                m_trickling = false;
                writeFaulty();
            });
        }
    }

    void closeAfter(const Message& message) {
        m_closing = true;
        m_closeWhenSent = true;
        send(message);
        // Without faults the outbox is never used, so the close happens here; with faults
        // writeFaulty closes once the outbox drains. disconnectFromHost still writes what the
        // socket holds before closing.
        if (m_outbox.isEmpty() && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    Server* m_server;
    QTcpSocket* m_socket;
    FrameDecoder m_decoder{kMaxRequestFrame};
    bool m_greeted = false;
    bool m_waiting = false;
    bool m_closing = false;
    std::map<quint32, Call> m_prepared;
    quint32 m_nextHandle = 1;
    const OutputFaults m_faults;
    QByteArray m_outbox;
    qint64 m_written = 0;
    bool m_trickling = false;
    bool m_closeWhenSent = false;
};

Server::Server(QObject* parent) : QObject(parent), m_listener(new QTcpServer(this)) {
    connect(m_listener, &QTcpServer::newConnection, this, &Server::accept);
}

// Deleting sessions here runs their destructors while m_open still exists; left to ~QObject they
// would run after Server's members are gone. The list is copied because each delete changes
// children().
Server::~Server() {
    // Sessions count themselves down as they go; they must go while this object still exists.
    const QObjectList kids = children();
    for (QObject* child : kids)
        if (auto* session = dynamic_cast<Session*>(child))
            delete session;
}

bool Server::listen(const QHostAddress& address, quint16 port) {
    return m_listener->listen(address, port);
}

quint16 Server::port() const {
    return m_listener->serverPort();
}

void Server::setOutputFaults(const OutputFaults& faults) {
    std::lock_guard lock(m_faultsMutex);
    m_faults = faults;
}

OutputFaults Server::outputFaults() const {
    std::lock_guard lock(m_faultsMutex);
    return m_faults;
}

QString Server::errorString() const {
    return m_listener->errorString();
}

void Server::accept() {
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        ++m_open;
        new Session(this, socket);
    }
}

} // namespace remote
