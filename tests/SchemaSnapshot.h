#pragma once
// A canonical text description of a database's user schema, read from the engine's system tables:
// one line per domain, column, key, index, generator, trigger and procedure, sorted. Two databases
// with the same lines have the same schema. Column positions count only in ZJ_NAR_KUPCI.

#include "platform/data/Query.h"

#include <QStringList>

namespace testdb {

QStringList schemaSnapshot(data::Connection& c);

} // namespace testdb
