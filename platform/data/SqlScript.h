#pragma once
// Splits an SQL script into statements at ";". A ";" inside quotes, comments or a
// BEGIN ... END block (a trigger or procedure body) does not end a statement.

#include <QStringList>

namespace data {

// Statements without their terminating ";", trimmed; empty statements are dropped.
QStringList splitSqlScript(const QString& script);

} // namespace data
