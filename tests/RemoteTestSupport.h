#pragma once
// Helpers for tests on loopback: waiting for a server's view of its connections, a raw client
// that sends bytes of its choice, and a raw peer that answers with bytes of its choice.

#include "QStringPrinter.h"
#include "platform/remote/Wire.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <ostream>
#include <thread>


namespace remotetest {

// Generous: only a hang runs into it.
inline constexpr int kPatienceMs = 10000;

// Waits until pred holds or the patience runs out; returns whether it holds.
inline bool eventually(const std::function<bool()>& pred) {
    QDeadlineTimer deadline(kPatienceMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The seconds that a time-out message names after its opening words ("... v 1,5 s."), found
// anywhere in text, or -1 when the text holds no such message.
inline double secondsIn(const QString& text, const char* opening) {
    const QRegularExpression re(QRegularExpression::escape(QString::fromUtf8(opening)) +
                                QStringLiteral(" (\\d+(?:,\\d)?) s\\."));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).replace(u',', u'.').toDouble() : -1;
}

// The next frame's payload from a blocking socket, or none when the peer closed first.
inline std::optional<QByteArray> readFrame(QTcpSocket& socket, remote::FrameDecoder& decoder) {
    for (;;) {
        if (auto payload = decoder.next())
            return payload;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kPatienceMs))
            return std::nullopt;
        decoder.feed(socket.readAll());
    }
}

// Whether the peer closes the socket (after anything it still sends, which is dropped).
inline bool waitClosed(QTcpSocket& socket) {
    QDeadlineTimer deadline(kPatienceMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

// A client that speaks raw bytes to a server on loopback.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        connected = socket.waitForConnected(kPatienceMs);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(kPatienceMs);
    }
    void sendMessage(const remote::Message& m) { send(remote::frame(remote::encodeMessage(m))); }
    std::optional<remote::Message> receive() {
        auto payload = readFrame(socket, decoder);
        if (!payload)
            return std::nullopt;
        return remote::decodeMessage(*payload);
    }
    QTcpSocket socket;
    remote::FrameDecoder decoder{remote::kMaxReplyFrame};
    bool connected = false;
};

// A peer on loopback that runs a behaviour for every connection it accepts, on a thread of its
// own, with blocking sockets.
class RawPeer {
public:
    explicit RawPeer(std::function<void(QTcpSocket&)> behaviour) : m_behaviour(std::move(behaviour)) {
        std::promise<quint16> ready;
        auto port = ready.get_future();
        m_thread = std::thread([this, &ready] {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready.set_value(listener.serverPort());
            while (!m_stop) {
                if (!listener.waitForNewConnection(50))
                    continue;
                while (QTcpSocket* s = listener.nextPendingConnection()) {
                    m_behaviour(*s);
                    s->disconnectFromHost();
                    if (s->state() != QAbstractSocket::UnconnectedState)
                        s->waitForDisconnected(1000);
                    delete s;
                }
            }
        });
        m_port = port.get();
    }
    ~RawPeer() {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    std::function<void(QTcpSocket&)> m_behaviour;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

// A loopback port on which nothing listens (it was free a moment ago).
inline quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace remotetest
