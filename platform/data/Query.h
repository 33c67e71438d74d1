#pragma once
// A statement with named parameters on a Connection: prepared once, executed many times.
//
// open() runs a SELECT and fetches all its rows into memory; the cursor then steps through them.
// Fields are read by name; NULL reads as 0, 0.0, empty text or an invalid date-time. Fixed-length
// text (CHAR) comes without its trailing blanks; text BLOBs come as text.

#include "platform/data/Connection.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace Firebird {
class ITransaction;
class IStatement;
class IMessageMetadata;
} // namespace Firebird

namespace data {

struct Column {
    QString name;    // the column's alias in the select list
    int sqlType = 0; // the engine's SQL_* type code
    int subType = 0;
    int scale = 0;
    int length = 0;  // bytes in the message (characters for WIN1250 text)
    bool nullable = true;
};

// A read-only view of one value of the current row.
class Field {
public:
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    int asInteger() const;     // throws DbError for text that is not an integer
    qint64 asInt64() const;
    double asFloat() const;    // throws DbError for text that is not a number
    QString asString() const;
    QDateTime asDateTime() const;
    QDate asDate() const;

private:
    QString m_name;
    QVariant m_value;
};

class Query {
public:
    explicit Query(Connection& connection, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return m_connection; }

    // A new text closes the query and unprepares it; parameters are reset to NULL.
    void setSQL(const QString& sql);
    const QString& sql() const { return m_sql; }

    QStringList paramNames() const;  // distinct names, in order of first appearance
    // Throws DbError for a name the text does not have. A null QVariant is SQL NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    void prepare();
    void open();     // runs the statement and keeps its rows
    void execSQL();  // runs the statement; rows of a select are kept as by open()
    void execSQL(SeparateTransaction& t);  // the same, within t
    void close();
    bool isOpen() const { return m_open; }
    int rowsAffected() const { return m_rowsAffected; }

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    bool eof() const { return m_row >= int(m_rows.size()); }
    int recNo() const { return m_row; }  // 0-based
    void first() { m_row = 0; }
    void next() {
        if (!eof())
            ++m_row;
    }
    void moveTo(int row) { m_row = row; }

    const std::vector<Column>& columns() const { return m_columns; }
    int fieldIndex(const QString& name) const;  // -1 when the result has no such column
    Field fieldByName(const QString& name) const;  // throws DbError for an unknown name or no current row
    const QVariant& value(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }

    // Drops the prepared statement (the connection calls this before it closes).
    void unprepare();

private:
    void run(Firebird::ITransaction* own = nullptr);

    Connection& m_connection;
    QString m_sql;
    QString m_engineSql;
    QStringList m_paramOrder;          // name of each "?" in order
    QVariantMap m_params;
    Firebird::IStatement* m_statement = nullptr;
    unsigned m_statementType = 0;
    std::vector<Column> m_columns;
    std::vector<QVariantList> m_rows;
    int m_row = 0;
    bool m_open = false;
    int m_rowsAffected = 0;
};

} // namespace data
