#pragma once
// A statement with named parameters on a Connection: prepared once, executed many times.
//
// open() runs a SELECT and fetches all its rows into memory; the cursor then steps through them.
// Fields are read by name; NULL reads as 0, 0.0, empty text or an invalid date-time. Fixed-length
// text (CHAR) comes without its trailing blanks; text BLOBs come as text.
//
// Cost: the message layouts are described once per prepared statement (the input's again only
// when a value needs a wider or another type than the last one described); rows are kept in the
// engine's own form and a value becomes a QVariant when it is read. Hot loops bind parameters by
// position (paramIndex once, then setParam(int, value)).

#include "platform/data/Column.h"
#include "platform/data/Connection.h"
#include "platform/data/FetchedRows.h"
#include "platform/data/Field.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace data {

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

    QStringList paramNames() const { return m_paramNames; } // distinct names, in order of first appearance
    // Throws DbError for a name the text does not have. A null QVariant is SQL NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // The position of a name among paramNames(); -1 when the text does not have it.
    int paramIndex(const QString& name) const;
    // The parameter at a position of paramNames() (0-based).
    void setParam(int index, const QVariant& value) { m_paramValues[size_t(index)] = value; }

    void prepare();
    void open();     // runs the statement and keeps its rows
    void execSQL();  // runs the statement; rows of a select are kept as by open()
    void execSQL(SeparateTransaction& t);  // the same, within t
    void close();
    bool isOpen() const { return m_open; }
    int rowsAffected() const { return m_rowsAffected; }

    int recordCount() const { return m_rows.count(); }
    bool isEmpty() const { return m_rows.count() == 0; }
    bool eof() const { return m_row >= m_rows.count(); }
    int recNo() const { return m_row; }  // 0-based
    void first() { m_row = 0; }
    void next() {
        if (!eof())
            ++m_row;
    }
    void moveTo(int row) { m_row = row; }

    const std::vector<Column>& columns() const { return m_rows.columns(); }
    int fieldIndex(const QString& name) const;  // -1 when the result has no such column
    Field fieldByName(const QString& name) const;  // throws DbError for an unknown name or no current row
    QVariant value(int row, int column) const; // decoded from the row as fetched

    // Drops the prepared statement (the connection calls this before it closes).
    void unprepare();

private:
    struct Layouts; // the prepared statement's input and output messages (Query.cpp)
    void run(Firebird::ITransaction* own = nullptr);

    Connection& m_connection;
    Connection::Registration m_registration;
    QString m_sql;
    QString m_engineSql;
    QStringList m_paramNames;          // distinct names, in order of first appearance
    std::vector<int> m_paramSlots;     // for each "?" in order, its name's position
    std::vector<QVariant> m_paramValues;
    StatementHandle m_statement;
    unsigned m_statementType = 0;
    std::unique_ptr<Layouts> m_layouts;
    FetchedRows m_rows;
    int m_row = 0;
    bool m_open = false;
    int m_rowsAffected = 0;
};

} // namespace data
