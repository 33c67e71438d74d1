#pragma once
// The SQL a dataset builds over a table: names as the engine needs them, the select of a table's
// rows and the fields of its primary key.

#include <QStringList>

namespace data {

class Connection;

// A name as the engine stores it (upper case, plain) stands bare; any other is quoted.
QString sqlIdentifier(const QString& name);
// The parameter by which a table's select takes the master's value for detail field i.
QString detailParamName(int i);
// The select of table's fields (all when none are given), rows whose detailFields equal the
// master's values (detailParamName), in the order of keyFields.
QString tableSelectSql(const QString& table, const QStringList& fields, const QStringList& detailFields,
                       const QStringList& keyFields);
// The fields of table's primary key in their order; none when it has no primary key.
QStringList primaryKeyFields(Connection& connection, const QString& table);

} // namespace data
