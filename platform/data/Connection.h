#pragma once
// One attachment to a Firebird database through the embedded engine.
//
// Every statement commits by itself unless the caller has started a transaction explicitly
// (startTransaction, or the Transaction guard below). The connection opens itself again on
// demand when a query needs it and it is closed. Text travels in WIN1250; the conversion
// to and from Unicode happens in this layer. Not thread-safe: one thread uses it.

#include "platform/data/DbError.h"
#include "platform/data/EngineRef.h"

#include <QString>
#include <functional>
#include <vector>

namespace data {

class FbClient;
class Query;

struct ConnectionParams {
    QString libraryPath;  // the engine's client library, loaded from this file only
    QString database;     // path of the database file
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("WIN1250");
};

class Connection {
public:
    explicit Connection(ConnectionParams params = {});
    // Closes the connection. A query must end before its connection does: one still registered
    // here is a programming error, which stops a debug build; a release build reports it (with
    // the query's text) as critical, frees the query's statement and cuts the query loose, so
    // that its own end later touches nothing of this connection.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionParams& params() const { return m_params; }
    void setParams(const ConnectionParams& params);  // closes the connection first

    // Throws DbError with the engine's message (or the library path that failed); a file that
    // another process has open is said so first, in Slovenian, with the engine's message under it.
    void open();
    void close();   // rolls back an open explicit transaction; never throws
    bool isOpen() const { return bool(m_attachment); }

    void startTransaction();  // throws when one is already active
    void commit();
    void rollback();
    bool inTransaction() const { return bool(m_transaction); }

    // Makes a new, empty database file (dialect 3, default character set from params) and leaves it
    // closed. Throws DbError when the file exists or cannot be made.
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192);

    // For Query: runs work in the explicit transaction, or in one of its own that commits after
    // work and rolls back when work throws. Opens the connection first when it is closed.
    // With own set, work runs in that transaction instead and nothing is committed here.
    // readOnly: work only reads (a plain select), so a transaction of its own is a read-only one.
    void run(const std::function<void(Firebird::ThrowStatusWrapper*, Firebird::ITransaction*)>& work,
             Firebird::ITransaction* own = nullptr, bool readOnly = false);
    Firebird::IAttachment* attachment();
    FbClient& client();

    // A query's place among the connection's queries, held by the query for its lifetime: the
    // connection drops the query's prepared statement before it closes, since the statement
    // belongs to the attachment. Removed when it goes.
    class Registration {
    public:
        Registration(Connection& connection, Query& query);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class Connection;
        Connection* m_connection; // null once the connection has ended before the query
        Query& m_query;
    };

private:
    ConnectionParams m_params;
    FbClient* m_client = nullptr;
    AttachmentHandle m_attachment;
    TransactionHandle m_transaction;
    std::vector<Registration*> m_registrations;
};

// Scoped explicit transaction: commit() ends it; leaving the scope without commit rolls back.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.startTransaction(); }
    ~Transaction() {
        if (m_active)
            try {
                m_c.rollback();
            } catch (...) {
            }
    }
    void commit() {
        m_c.commit();
        m_active = false;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_c;
    bool m_active = true;
};

// A transaction apart from the connection's own: only the statements run with it take part, so
// a long job can let the event loop run while it holds one, and whatever else runs meanwhile still
// commits by itself. Rolls back unless committed; it must end before its connection closes.
class SeparateTransaction {
public:
    explicit SeparateTransaction(Connection& c);
    void commit();
    Connection& connection() const { return m_c; }
    Firebird::ITransaction* handle() const { return m_handle.get(); }
    SeparateTransaction(const SeparateTransaction&) = delete;
    SeparateTransaction& operator=(const SeparateTransaction&) = delete;

private:
    Connection& m_c;
    TransactionHandle m_handle;
};

} // namespace data
