#pragma once
// Making a new local database file at the current schema version.

#include "platform/data/Connection.h"

namespace schema {

constexpr int kCurrentVersion = 8;

// The statements of the version-8 schema, in order.
QStringList statements();

// Creates params.database (which must not exist) and runs the schema in it. Throws data::DbError.
void createDatabase(const data::ConnectionParams& params);

// Runs every statement of script on the connection, each committed by itself. Throws data::DbError
// naming the statement that failed.
void runScript(data::Connection& connection, const QStringList& statements);

} // namespace schema
