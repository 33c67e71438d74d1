/*
 * Builds and runs the INSERT, UPDATE and DELETE statements that write RowBuffer rows to one table.
 * requireKey turns the key field names into field indexes once and caches them in m_key. Each
 * statement is built on first use, with parameters named P0, P1 and so on. It is kept until
 * setTarget or forget drops the key and the statements. write chooses INSERT or UPDATE from the
 * row's state. UPDATE and DELETE go through run, which demands that exactly one row be hit.
 */
#include "platform/data/RowWriter.h"

#include "platform/data/DataSetSql.h"
#include "platform/data/Query.h"

#include <optional>

namespace data {
namespace {

QString paramName(int i) { return QStringLiteral("P%1").arg(i); }

} // namespace

RowWriter::RowWriter(Connection& connection) : m_connection(connection) {}

RowWriter::~RowWriter() = default;

void RowWriter::setTarget(const QString& table, const QStringList& keyFields) {
    m_table = table;
    m_keyFields = keyFields;
    forget();
}

void RowWriter::forget() {
    m_key.clear();
    m_insert.reset();
    m_update.reset();
    m_delete.reset();
}

void RowWriter::requireKey(const std::vector<FieldDef>& fields) {
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Podatkovni niz nima tabele, v katero bi zapisal spremembe."));
    if (!m_key.empty())
        return;
    for (const QString& k : m_keyFields) {
        const int i = fieldIndexOf(fields, k);
        if (i < 0) {
            // Clearing the partly filled key makes the next call resolve every name again.
            // Otherwise the non-empty m_key would pass the early return above as if it were
            // complete.
            m_key.clear();
            throw DbError(QStringLiteral("Ključnega polja '%1' ni med polji podatkovnega niza.").arg(k));
        }
        m_key.push_back(i);
    }
    // With no key fields nothing could locate a row, so writing is refused.
    if (m_key.empty())
        throw DbError(QStringLiteral("Tabela %1 nima ključa, po katerem bi našel vrstico.").arg(m_table));
}

QString RowWriter::keyCondition(const std::vector<FieldDef>& fields, const QString& prefix) const {
    QStringList where;
    // Condition k takes the k-th key value. The prefix keeps these names apart from the data
    // parameters in an UPDATE, e.g. "ID = :KP0" beside "ID = :P0".
    for (size_t k = 0; k < m_key.size(); ++k)
        where << sqlIdentifier(fields[size_t(m_key[k])].name) + QStringLiteral(" = :") + prefix + paramName(int(k));
    return where.join(QStringLiteral(" AND "));
}

void RowWriter::write(const RowBuffer& rows, int row, const std::vector<FieldDef>& fields, int dataFieldCount) {
    requireKey(fields);
    const bool inserting = rows.state(row) == RowState::Inserted;
    // A reference, so the statement built below is stored in the member it was looked up from.
    std::unique_ptr<Query>& q = inserting ? m_insert : m_update;
    if (!q) {
        QStringList columns, values, sets;
        for (int i = 0; i < dataFieldCount; ++i) {
            columns << sqlIdentifier(fields[size_t(i)].name);
            values << QLatin1Char(':') + paramName(i);
            sets << columns.last() + QStringLiteral(" = ") + values.last();
        }
        const QString table = sqlIdentifier(m_table);
        q = std::make_unique<Query>(
            m_connection, inserting ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                                    : QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                          .arg(table, sets.join(QStringLiteral(", ")), keyCondition(fields, QStringLiteral("K"))));
    }
    for (int i = 0; i < dataFieldCount; ++i)
        q->setParam(paramName(i), rows.value(row, i));
    // The key parameters take the row's values as stored. An UPDATE that changes a key field still
    // finds the old row.
    if (!inserting)
        for (size_t k = 0; k < m_key.size(); ++k)
            q->setParam(QLatin1Char('K') + paramName(int(k)), rows.original(row)[m_key[k]]);
    run(*q, !inserting);
}

void RowWriter::remove(const RowBuffer& rows, int row, const std::vector<FieldDef>& fields) {
    requireKey(fields);
    if (!m_delete)
        m_delete = std::make_unique<Query>(m_connection, QStringLiteral("DELETE FROM %1 WHERE %2")
                                                             .arg(sqlIdentifier(m_table), keyCondition(fields, {})));
    for (size_t k = 0; k < m_key.size(); ++k)
        m_delete->setParam(paramName(int(k)), rows.value(row, m_key[k]));
    run(*m_delete, true);
}

void RowWriter::run(Query& q, bool countRows) {
    // An INSERT is not counted and runs without a transaction of its own.
    if (!countRows) {
        q.execSQL();
        return;
    }
    // Without a caller's transaction the write gets its own. That transaction is committed only
    // after the count check passes.
    std::optional<Transaction> own;
    if (!m_connection.inTransaction())
        own.emplace(m_connection);
    q.execSQL();
    if (q.rowsAffected() != 1)
        throw DbError(QStringLiteral("Sprememba je zadela %1 vrstic namesto ene; ni shranjena.").arg(q.rowsAffected()));
    if (own)
        own->commit();
}

} // namespace data
