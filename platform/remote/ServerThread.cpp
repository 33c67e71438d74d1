#include "platform/remote/ServerThread.h"

namespace remote {

class ServerThread::Thread : public QThread {
public:
    Thread(std::function<std::unique_ptr<Server>()> make, quint16 port)
        : make_(std::move(make)), port_(port) {}

    std::promise<std::pair<Server*, quint16>> ready;

protected:
    void run() override {
        std::unique_ptr<Server> server;
        try {
            server = make_();
            if (!server->listen(QHostAddress::LocalHost, port_))
                throw RemoteError(QStringLiteral("Strežnik ne more poslušati na vratih %1: %2")
                                      .arg(port_)
                                      .arg(server->errorString()));
        } catch (...) {
            ready.set_exception(std::current_exception());
            return;
        }
        ready.set_value({server.get(), server->port()});
        exec();
    }

private:
    std::function<std::unique_ptr<Server>()> make_;
    quint16 port_;
};

ServerThread::ServerThread(std::function<std::unique_ptr<Server>()> make, quint16 port)
    : thread_(std::make_unique<Thread>(std::move(make), port)) {
    auto ready = thread_->ready.get_future();
    thread_->start();
    try {
        std::tie(server_, port_) = ready.get();
    } catch (...) {
        thread_->wait();
        throw;
    }
}

ServerThread::~ServerThread() {
    thread_->quit();
    thread_->wait();
}

} // namespace remote
