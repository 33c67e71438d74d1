#pragma once
// The test server's statements on its own connection: each text is prepared at its first use and
// kept for every later call, so a call pays only for running its statements.

#include "platform/data/Query.h"

#include <map>
#include <memory>

namespace testserver {

class Statements {
public:
    explicit Statements(data::Connection& db) : db_(db) {}
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    data::Connection& connection() const { return db_; }

    // The statement with this text. Its parameters hold what the last user set: every user sets
    // all of them. One user at a time (the server's thread).
    data::Query& operator()(const QString& sql) {
        auto& q = queries_[sql];
        if (!q)
            q = std::make_unique<data::Query>(db_, sql);
        return *q;
    }

private:
    data::Connection& db_;
    std::map<QString, std::unique_ptr<data::Query>> queries_;
};

} // namespace testserver
