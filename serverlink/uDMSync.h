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
// scrambled, as they are sent.

#include "platform/remote/Client.h"
#include "platform/variant/Variant.h"

#include <QObject>
#include <memory>
#include <optional>

class TdmMain;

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
    // Reads supplier records through main's scratch query qTemp; without one, through the global
    // dmMain as it is at the time of reading.
    explicit TdmSync(TdmMain* main = nullptr, QObject* parent = nullptr);

    // Writing Dobavitelj loads Host, Port, Partner, Username and Password from its DOBAVITELJ row.
    // A code without a row clears them, so that no call goes to another supplier's server. Errors
    // of the local database reach the writer.
    int Dobavitelj() const { return FDobavitelj; }
    void setDobavitelj(int value);
    int Port() const { return FPort; }
    void setPort(int value) { FPort = value; }
    const QString& Host() const { return FHost; }
    void setHost(const QString& value) { FHost = value; }
    const QString& Password() const { return FPassword; }
    void setPassword(const QString& value) { FPassword = value; }
    const QString& Username() const { return FUsername; }
    void setUsername(const QString& value) { FUsername = value; }
    int Partner() const { return FPartner; }
    void setPartner(int value) { FPartner = value; }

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

    const RemoteLimits& limits() const { return FLimits; }
    void setLimits(const RemoteLimits& limits) { FLimits = limits; }

    // One operation of the local store: while it lives, every call ends by its deadline, counted
    // from its making. Outside one, each call has singleCallMs of its own.
    class Operation {
    public:
        Operation(TdmSync& sync, int limitMs) : m_sync(sync), m_outer(sync.FDeadline) {
            sync.FDeadline = remote::Deadline(limitMs);
        }
        ~Operation() { m_sync.FDeadline = m_outer; }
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
    TdmMain& main() const;

    TdmMain* FMain;
    RemoteLimits FLimits;
    // The deadline of the store operation under way, if any.
    std::optional<remote::Deadline> FDeadline;
    int FDobavitelj = 0;
    int FPort = 0;
    QString FHost;
    QString FPassword;
    QString FUsername;
    int FPartner = 0;
};

extern TdmSync* dmSync;
