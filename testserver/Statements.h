#pragma once
// The test server's statements on its own connection: each text is prepared at its first use and
// kept for every later call, so a call pays only for running its statements.

#include "platform/data/Query.h"

#include <map>
#include <memory>

namespace testserver {

class Statements {
public:
    explicit Statements(data::Connection& db) : m_db(db) {}
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    data::Connection& connection() const { return m_db; }

    // The statement with this text. Its parameters hold what the last user set: every user sets
    // all of them. One user at a time (the server's thread).
    data::Query& operator()(const QString& sql) {
        auto& q = m_queries[sql];
        if (!q)
            q = std::make_unique<data::Query>(m_db, sql);
        return *q;
    }

private:
    data::Connection& m_db;
    std::map<QString, std::unique_ptr<data::Query>> m_queries;
};

} // namespace testserver
