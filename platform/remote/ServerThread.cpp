/*
 * Builds the server on a new thread, starts it listening on loopback, passes its pointer and port
 * back through a promise and then runs the thread's event loop until quit. The constructor blocks
 * until the promise holds a value or an exception. The server is destroyed on its own thread when
 * run returns.
 */
#include "platform/remote/ServerThread.h"

namespace remote {

class ServerThread::Thread : public QThread {
public:
    Thread(std::function<std::unique_ptr<Server>()> make, quint16 port)
        : m_make(std::move(make)), m_port(port) {}

    std::promise<std::pair<Server*, quint16>> ready;

protected:
    void run() override {
        std::unique_ptr<Server> server;
        try {
            server = m_make();
            if (!server->listen(QHostAddress::LocalHost, m_port))
                throw RemoteError(QStringLiteral("Strežnik ne more poslušati na vratih %1: %2")
                                      .arg(m_port)
                                      .arg(server->errorString()));
        } catch (...) {
            ready.set_exception(std::current_exception());
            return;
        }
        // Set only once listening has begun, so a client may connect as soon as the constructor
        // returns.
        ready.set_value({server.get(), server->port()});
        exec();
    }

private:
    std::function<std::unique_ptr<Server>()> m_make;
    quint16 m_port;
};

ServerThread::ServerThread(std::function<std::unique_ptr<Server>()> make, quint16 port)
    : m_thread(std::make_unique<Thread>(std::move(make), port)) {
    auto ready = m_thread->ready.get_future();
    m_thread->start();
    try {
        std::tie(m_server, m_port) = ready.get();
    } catch (...) {
        // run has already returned, so the thread has finished before the exception leaves and
        // m_thread is destroyed.
        m_thread->wait();
        throw;
    }
}

ServerThread::~ServerThread() {
    m_thread->quit();
    m_thread->wait();
}

} // namespace remote
