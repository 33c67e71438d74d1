#pragma once
// Writes a dataset's rows back to its update table: a new row by an INSERT of every data field, a
// changed one by an UPDATE of every data field that locates the row by the key values it was read
// with, a deleted one by a DELETE located the same way. The statements are made on first use and
// kept prepared until the fields change. An UPDATE or DELETE that does not hit exactly one row is
// undone (by the caller's transaction when there is one, else by its own) and reported.

#include "platform/data/FieldDef.h"
#include "platform/data/RowBuffer.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace data {

class Connection;
class Query;

class RowWriter {
public:
    explicit RowWriter(Connection& connection);
    ~RowWriter();

    // The table written and the fields that locate a row in it; the statements are made again.
    void setTarget(const QString& table, const QStringList& keyFields);
    const QString& table() const { return m_table; }
    const QStringList& keyFields() const { return m_keyFields; }
    // The fields changed: the key and the statements are made again for them.
    void forget();

    // Throws DbError without a table, or when fields lack a key field or the key has none.
    void requireKey(const std::vector<FieldDef>& fields);
    // Writes row of rows, the first dataFieldCount of fields being the data fields.
    void write(const RowBuffer& rows, int row, const std::vector<FieldDef>& fields, int dataFieldCount);
    // Deletes row of rows from the table.
    void remove(const RowBuffer& rows, int row, const std::vector<FieldDef>& fields);

private:
    // Runs a write; one that locates its row by the key must hit exactly one.
    void run(Query& q, bool countRows);
    QString keyCondition(const std::vector<FieldDef>& fields, const QString& prefix) const;

    Connection& m_connection;
    QString m_table;
    QStringList m_keyFields;
    std::vector<int> m_key; // field indexes of the key
    std::unique_ptr<Query> m_insert, m_update, m_delete;
};

} // namespace data
