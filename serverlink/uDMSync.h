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

class TdmMain;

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

private:
    // The frame of one remote operation: "OK" into ARez, connect, make the call on a new proxy,
    // release both. A failed connect becomes the connect-failure text and no call is made.
    template <class Call> void remoteOperation(const QString& host, int port, QString& ARez, Call&& call);
    TdmMain& main() const;

    TdmMain* FMain;
    int FDobavitelj = 0;
    int FPort = 0;
    QString FHost;
    QString FPassword;
    QString FUsername;
    int FPartner = 0;
};

extern TdmSync* dmSync;
