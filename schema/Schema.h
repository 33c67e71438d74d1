#pragma once
// Making a new local database file at the current schema version.

#include "platform/data/Connection.h"

namespace schema {

constexpr int kCurrentVersion = 8;

// The statements of the version-8 schema, in order.
QStringList statements();

// The statements of an SQL script built into the program as the resource at path, in order. Throws
// data::DbError with the text missing when the resource is not there.
QStringList builtInStatements(const QString& path, const QString& missing);

// Creates params.database (which must not exist) and runs the schema in it. Throws data::DbError.
void createDatabase(const data::ConnectionParams& params);

// Runs every statement of script on the connection, each committed by itself. Throws data::DbError
// naming the statement that failed.
void runScript(data::Connection& connection, const QStringList& statements);

} // namespace schema
