#pragma once
// The server-link module: the only road to a supplier's application server. It offers the remote
// query (odpri_q) and the named server function (ExecuteFunc); each opens a connection of its own,
// makes exactly one call through a new proxy, and releases proxy and connection before it returns,
// on every path. Its outcome is a result text: "OK", the connect-failure text, or the server's own
// text; an error after the connection is open reaches the caller as an exception, with "OK" left in
// the result text.
//
// It also keeps the current supplier's connection settings for ExecuteFunc, loaded from the
// supplier record whenever Dobavitelj is written; the user name and password are kept only
// scrambled, as they are sent. The record comes from a supplier-row reader (the local store), which
// the link is given when it is made.

#include "platform/remote/Client.h"
#include "platform/variant/Variant.h"
#include "serverlink/SupplierRowReader.h"

#include <QObject>
#include <memory>
#include <optional>

// How long the remote operations may wait. Every operation of the local store has one deadline
// over all its calls (the status refresh's covers all its orders); within a call the server may be
// silent for at most silenceMs; connecting and the greeting take at most connectMs. A call made
// outside a store operation (the settings window's test and set-up) is an operation of its own.
struct RemoteLimits {
    int connectMs = 5'000;
    int silenceMs = 120'000;
    int codeListsMs = 300'000;     // articles, groups and merchandise groups together
    int realPriceMs = 60'000;      // one article
    int sendingMs = 300'000;
    int statusRefreshMs = 300'000; // every sent order of the supplier
    int openLinesMs = 60'000;
    int pictureMs = 120'000;
    int singleCallMs = 60'000;
};

// True when a result text is the connect-failure text: the operation never reached the server.
bool IsConnectFailure(const QString& rez);

class TdmSync : public QObject {
    Q_OBJECT
public:
    // Reads supplier records through rows; without a reader, writing Dobavitelj fails (the remote
    // query needs none).
    explicit TdmSync(SupplierRowReader* rows = nullptr, QObject* parent = nullptr);

    // Writing Dobavitelj loads Host, Port, Partner, Username and Password from its DOBAVITELJ row.
    // A code without a row clears them, so that no call goes to another supplier's server. Errors
    // of the local database reach the writer.
    int Dobavitelj() const { return m_dobavitelj; }
    void setDobavitelj(int value);
    int Port() const { return m_port; }
    void setPort(int value) { m_port = value; }
    const QString& Host() const { return m_host; }
    void setHost(const QString& value) { m_host = value; }
    const QString& Password() const { return m_password; }
    void setPassword(const QString& value) { m_password = value; }
    const QString& Username() const { return m_username; }
    void setUsername(const QString& value) { m_username = value; }
    int Partner() const { return m_partner; }
    void setPartner(int value) { m_partner = value; }

    // The remote query: runs ASql on the server of AHost and APort with the partner code and plain
    // credentials given (the query text, user name and password travel scrambled). APodatkiOut
    // receives the data packet, or keeps its value when none comes back; ARez the server's result
    // text up to its first NUL, or the connect-failure text.
    void odpri_q(int APartner, const QString& AHost, int APort, const QString& AUser, const QString& AGeslo,
                 const QString& ASql, var::Variant& APodatkiOut, QString& ARez, bool ARetainServerOrder);

    // The named server function Func with its argument, on the current supplier's server. Returns
    // the function's answer, Null when the connection could not be made; ARez receives the server's
    // result text whole, or the connect-failure text.
    var::Variant ExecuteFunc(const QString& Func, const var::Variant& Params, QString& ARez);

    // A new, unconnected connection to AHost and APort with the fixed settings of a remote operation.
    void CreateRemoteConnection(const QString& AHost, int APort, std::unique_ptr<remote::Connection>& ASC);

    const RemoteLimits& limits() const { return m_limits; }
    void setLimits(const RemoteLimits& limits) { m_limits = limits; }

    // One operation of the local store: while it lives, every call ends by its deadline, counted
    // from its making. Outside one, each call has singleCallMs of its own.
    class Operation {
    public:
        Operation(TdmSync& sync, int limitMs) : m_sync(sync), m_outer(sync.m_deadline) {
            sync.m_deadline = remote::Deadline(limitMs);
        }
        ~Operation() { m_sync.m_deadline = m_outer; }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        TdmSync& m_sync;
        std::optional<remote::Deadline> m_outer;
    };

private:
    // The frame of one remote operation: "OK" into ARez, connect, make the call on a new proxy,
    // release both. A failed connect becomes the connect-failure text and no call is made.
    template <class Call> void remoteOperation(const QString& host, int port, QString& ARez, Call&& call);

    SupplierRowReader* m_rows;
    RemoteLimits m_limits;
    // The deadline of the store operation under way, if any.
    std::optional<remote::Deadline> m_deadline;
    int m_dobavitelj = 0;
    int m_port = 0;
    QString m_host;
    QString m_password;
    QString m_username;
    int m_partner = 0;
};

