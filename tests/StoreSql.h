#pragma once
// One statement on a test's database: run it, or read the first column of its first row.

#include "platform/data/Query.h"

#include <QVariant>

namespace testsql {

inline void exec(data::Connection& c, const QString& sql) {
    data::Query(c, sql).execSQL();
}

// NULL as an invalid QVariant, and so is the answer of a select without rows.
inline QVariant scalar(data::Connection& c, const QString& sql) {
    data::Query q(c, sql);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

} // namespace testsql
