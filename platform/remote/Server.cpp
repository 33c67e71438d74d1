#include "platform/remote/Server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace remote {
namespace {

// Commands one connection may hold prepared at a time.
constexpr size_t kMaxPreparedPerConnection = 1000;

QString messageOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RemoteError*>(&e))
        return r->message();
    return QString::fromStdString(e.what());
}

} // namespace

class Server::Session : public QObject {
public:
    Session(Server* server, QTcpSocket* socket)
        : QObject(server), server_(server), socket_(socket), faults_(server->outputFaults()) {
        socket_->setParent(this);
        // Answers go out at once: a request waits for each, so nothing is gained by holding them back.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket_, &QTcpSocket::readyRead, this, &Session::readIncoming);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }
    ~Session() override { --server_->open_; }

private:
    void readIncoming() {
        decoder_.feed(socket_->readAll());
        process();
    }

    // Handles the complete requests in order, one at a time: none while an answer is delayed.
    void process() {
        while (!waiting_ && !closing_) {
            std::optional<QByteArray> payload;
            try {
                payload = decoder_.next();
            } catch (const ProtocolError& e) {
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
            if (greeted_)
                send(Failure{e.message()});
            else
                closeAfter(Failure{e.message()});
            return;
        }
        if (!greeted_) {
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
        const auto* hello = std::get_if<Hello>(&request);
        if (!hello) {
            closeAfter(
                Failure{QStringLiteral("Pričakovan je pozdrav, prišlo je: %1.").arg(messageName(request))});
        } else if (hello->version != kProtocolVersion) {
            closeAfter(Failure{QStringLiteral("Strežnik govori različico protokola %1, odjemalec %2.")
                                   .arg(kProtocolVersion)
                                   .arg(hello->version)});
        } else {
            greeted_ = true;
            send(Welcome{});
        }
    }

    void answerPrepare(const Prepare& prepare) {
        server_->prepared(prepare.commandText);
        std::optional<std::vector<ParamInfo>> params;
        try {
            params = server_->describe(prepare.commandText);
        } catch (const std::exception& e) {
            send(Failure{messageOf(e)});
            return;
        }
        if (!params) {
            send(Failure{QStringLiteral("Strežnik ne pozna metode %1.").arg(prepare.commandText)});
            return;
        }
        if (prepared_.size() >= kMaxPreparedPerConnection) {
            send(Failure{QStringLiteral("Povezava ima pripravljenih preveč ukazov.")});
            return;
        }
        const quint32 handle = nextHandle_++;
        prepared_[handle] = Call{prepare.commandText, *params, {}};
        send(Prepared{handle, *params});
    }

    void answerExecute(const Execute& execute) {
        const auto it = prepared_.find(execute.handle);
        if (it == prepared_.end()) {
            send(Failure{QStringLiteral("Ukaz %1 ni pripravljen.").arg(execute.handle)});
            return;
        }
        Call call = it->second;
        Message answer;
        try {
            if (execute.values.size() != call.params.size())
                throw ProtocolError(QStringLiteral("Metoda %1 ima %2 parametrov, klic pa %3 vrednosti.")
                                        .arg(call.commandText)
                                        .arg(call.params.size())
                                        .arg(execute.values.size()));
            for (size_t i = 0; i < call.params.size(); ++i) {
                if (isSent(call.params[i].direction)) {
                    checkKind(execute.values[i], call.params[i], int(i), QStringLiteral("Odjemalec"));
                    call.values.push_back(execute.values[i]);
                } else {
                    call.values.push_back(Value());
                }
            }
            server_->invoke(call);
            for (size_t i = 0; i < call.params.size() && i < call.values.size(); ++i)
                if (!isAnswered(call.params[i].direction))
                    call.values[i] = Value();
            call.values.resize(call.params.size());
            answer = Result{std::move(call.values)};
        } catch (const std::exception& e) {
            answer = Failure{messageOf(e)};
        }
        if (call.dropConnection) {
            closing_ = true;
            socket_->abort();
            deleteLater();
            return;
        }
        if (call.delayMs > 0) {
            waiting_ = true;
            QTimer::singleShot(call.delayMs, this, [this, answer = std::move(answer)] {
                waiting_ = false;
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
        if (faults_.trickleMs <= 0 && faults_.cutAfterBytes < 0) {
            socket_->write(frameHeader(payload.size()));
            socket_->write(payload);
            return;
        }
        outbox_ += frameHeader(payload.size()) + payload;
        writeFaulty();
    }

    // Writes what waits in the outbox as the faults allow: up to the cut, a byte at a time when
    // trickling. At the cut, the connection closes after the bytes written.
    void writeFaulty() {
        if (trickling_)
            return;
        qint64 allowed = outbox_.size();
        if (faults_.cutAfterBytes >= 0)
            allowed = qMin(allowed, faults_.cutAfterBytes - written_);
        if (faults_.trickleMs > 0)
            allowed = qMin<qint64>(allowed, 1);
        if (allowed > 0) {
            socket_->write(outbox_.left(allowed));
            outbox_.remove(0, allowed);
            written_ += allowed;
        }
        if (faults_.cutAfterBytes >= 0 && written_ >= faults_.cutAfterBytes) {
            closing_ = true;
            outbox_.clear();
            socket_->disconnectFromHost();
            return;
        }
        if (closeWhenSent_ && outbox_.isEmpty()) {
            socket_->disconnectFromHost();
            return;
        }
        if (faults_.trickleMs > 0 && !outbox_.isEmpty()) {
            trickling_ = true;
            QTimer::singleShot(faults_.trickleMs, this, [this] {
                trickling_ = false;
                writeFaulty();
            });
        }
    }

    void closeAfter(const Message& message) {
        closing_ = true;
        closeWhenSent_ = true;
        send(message);
        if (outbox_.isEmpty() && socket_->state() == QAbstractSocket::ConnectedState)
            socket_->disconnectFromHost();
    }

    Server* server_;
    QTcpSocket* socket_;
    FrameDecoder decoder_{kMaxRequestFrame};
    bool greeted_ = false;
    bool waiting_ = false;
    bool closing_ = false;
    std::map<quint32, Call> prepared_;
    quint32 nextHandle_ = 1;
    const OutputFaults faults_;
    QByteArray outbox_;
    qint64 written_ = 0;
    bool trickling_ = false;
    bool closeWhenSent_ = false;
};

Server::Server(QObject* parent) : QObject(parent), listener_(new QTcpServer(this)) {
    connect(listener_, &QTcpServer::newConnection, this, &Server::accept);
}

Server::~Server() {
    // Sessions count themselves down as they go; they must go while this object still exists.
    const QObjectList kids = children();
    for (QObject* child : kids)
        if (auto* session = dynamic_cast<Session*>(child))
            delete session;
}

bool Server::listen(const QHostAddress& address, quint16 port) {
    return listener_->listen(address, port);
}

quint16 Server::port() const {
    return listener_->serverPort();
}

void Server::setOutputFaults(const OutputFaults& faults) {
    std::lock_guard lock(faultsMutex_);
    faults_ = faults;
}

OutputFaults Server::outputFaults() const {
    std::lock_guard lock(faultsMutex_);
    return faults_;
}

QString Server::errorString() const {
    return listener_->errorString();
}

void Server::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        ++open_;
        new Session(this, socket);
    }
}

} // namespace remote
