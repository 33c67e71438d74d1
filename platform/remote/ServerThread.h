#pragma once
// Runs a server on a thread of its own with its own event loop, listening on loopback: for tests,
// the benchmark and the test server's program alike, so that a blocking client can call it from
// the calling thread.

#include "platform/remote/Server.h"

#include <QThread>
#include <functional>
#include <future>
#include <memory>

namespace remote {

class ServerThread {
public:
    // Makes the server on the new thread (make runs there, as does every use of the server) and
    // starts it listening on 127.0.0.1 at port (0: a free one). Raises what make raises, or
    // RemoteError when it cannot listen.
    explicit ServerThread(std::function<std::unique_ptr<Server>()> make, quint16 port = 0);
    // Stops the event loop and destroys the server on its thread.
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    quint16 port() const { return m_port; }
    // The server, for what is safe from another thread (openConnections, locked controls).
    Server* server() const { return m_server; }

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
    Server* m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace remote
