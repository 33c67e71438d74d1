/*
 * Builds the SQL text a dataset runs over a table, quoting names only where the engine needs it,
 * and reads a table's primary key from the engine's system tables.
 */
#include "platform/data/DataSetSql.h"

#include "platform/data/Query.h"

#include <QRegularExpression>

namespace data {
namespace {

QString identifierList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted << sqlIdentifier(n);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString sqlIdentifier(const QString& name) {
    // Only upper case letters, digits, _ and $ after a leading letter stand bare: CUSTOMER stays
    // as it is, while Customer becomes "Customer" and a quote inside a name is doubled.
    static const QRegularExpression kPlain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (kPlain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString detailParamName(int i) { return QStringLiteral("M%1").arg(i); }

QString tableSelectSql(const QString& table, const QStringList& fields, const QStringList& detailFields,
                       const QStringList& keyFields) {
    // Example: table ORDERS, no fields, detail field CUSTNO and key ID give SELECT * FROM ORDERS
    // WHERE CUSTNO = :M0 ORDER BY ID.
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(fields.isEmpty() ? QStringLiteral("*") : identifierList(fields), sqlIdentifier(table));
    QStringList where;
    for (int i = 0; i < detailFields.size(); ++i)
        where << sqlIdentifier(detailFields[i]) + QStringLiteral(" = :") + detailParamName(i);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!keyFields.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + identifierList(keyFields);
    return sql;
}

QStringList primaryKeyFields(Connection& connection, const QString& table) {
    Query pk(connection, QStringLiteral(
        "SELECT S.RDB$FIELD_NAME AS FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "ORDER BY S.RDB$FIELD_POSITION"));
    pk.setParam(QStringLiteral("T"), table);
    pk.open();
    QStringList fields;
    for (pk.first(); !pk.eof(); pk.next())
        fields << pk.fieldByName(QStringLiteral("FIELD_NAME")).asString().trimmed();
    return fields;
}

} // namespace data
