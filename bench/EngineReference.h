#pragma once
// The engine driven directly, as the benchmarks' yardstick: the Firebird OO API on the attachment
// of a data::Connection, one transaction, each statement prepared once, its input and output
// messages plain buffers in the statement's own layout. Nothing of the query or dataset layer takes
// part; a benchmark sets the time of its work beside the time the engine needs for the same
// statements.

#include "platform/data/Connection.h"
#include "platform/data/EngineRef.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace bench {

// Rows fetched into memory as the engine gives them: one output message per row, one after
// another, the contents of BLOB columns read as well (kept apart, in order).
struct EngineRows {
    std::vector<unsigned char> messages;
    unsigned messageLength = 0;
    int count = 0;
    std::vector<QByteArray> blobs;
};

// One transaction on the connection's attachment (read committed, as the connection's own). Ends
// with commit() or, when it goes without, a rollback.
class EngineTransaction {
public:
    explicit EngineTransaction(data::Connection& c);
    EngineTransaction(const EngineTransaction&) = delete;
    EngineTransaction& operator=(const EngineTransaction&) = delete;
    void commit();
    data::Connection& connection() const { return m_c; }
    Firebird::ITransaction* handle() const { return m_handle.get(); }

private:
    data::Connection& m_c;
    data::TransactionHandle m_handle;
};

// One statement prepared once. Its text may hold named parameters (":NAME"), which become the
// engine's "?" before the engine sees them; values are given by name.
class EngineStatement {
public:
    EngineStatement(EngineTransaction& t, const QString& sql);
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    // The input message from values, converted to each parameter's own type (a missing or null
    // value is NULL). Done before the timed part: the values are the caller's.
    void bind(const QVariantMap& values);
    // Executes the statement with the message bound; a select's rows (or a returning statement's
    // one row) are fetched into rows.
    void run(EngineRows* rows = nullptr);
    // Executes once per row of source, each output message of source as this statement's input
    // message (a select of the same columns in the same order gives it).
    void runForEach(const EngineRows& source, Firebird::IMessageMetadata* sourceLayout);
    Firebird::IMessageMetadata* outputLayout() const { return m_out.get(); }

private:
    EngineTransaction& m_t;
    QStringList m_names;
    data::StatementHandle m_statement;
    data::EngineRef<Firebird::IMessageMetadata> m_in;
    data::EngineRef<Firebird::IMessageMetadata> m_out;
    std::vector<unsigned char> m_inBuffer;
};

// Milliseconds the engine takes for each statement of list once, in order, in one transaction
// that is rolled back afterwards (so that statements that write change nothing): prepare, execute
// and every row fetched into memory. statements holds (text, parameters) pairs.
double engineMs(data::Connection& c, const std::vector<std::pair<QString, QVariantMap>>& statements);
// The fastest of runs of the above.
double engineMs(data::Connection& c, const std::vector<std::pair<QString, QVariantMap>>& statements, int runs);

// Milliseconds for one select run as the engine does it, prepared beforehand: execute and every
// row fetched into memory; the fastest of runs.
double engineSelectMs(data::Connection& c, const QString& sql, const QVariantMap& params, int runs, int* rows = nullptr);

} // namespace bench
