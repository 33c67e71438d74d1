// Re-reading a dataset: one row through the row-fetch statement, or every row keeping the current one.

#include "platform/data/DataSet.h"

namespace data {

void DataSet::setRowFetchSql(const QString& sql) {
    if (sql.isEmpty())
        m_rowFetch.reset();
    else if (!m_rowFetch)
        m_rowFetch = std::make_unique<Query>(m_connection, sql);
    else if (m_rowFetch->sql() != sql)
        m_rowFetch->setSQL(sql);
}

bool DataSet::refreshRecord() {
    requireActive();
    requireCurrentRow();
    if (isEditing())
        throw DbError(QStringLiteral("Vrstice, ki se ureja, ni mogoče prebrati znova."));
    if (!m_rowFetch)
        throw DbError(QStringLiteral("Podatkovni niz nima stavka, s katerim bi vrstico prebral znova."));
    const int row = m_current;
    Query& q = *m_rowFetch;
    for (const QString& name : q.paramNames()) {
        const int i = fieldIndex(name);
        if (i < 0)
            throw DbError(QStringLiteral("Parametra %1 ne da nobeno polje podatkovnega niza.").arg(name));
        q.setParam(name, m_rows.value(row, i));
    }
    q.open();
    if (q.isEmpty()) {
        q.close();
        return false;
    }
    // Every value is converted before the first is stored, so a refused one changes nothing.
    std::vector<std::pair<int, QVariant>> values;
    for (int c = 0; c < int(q.columns().size()); ++c) {
        const int i = fieldIndex(q.columns()[size_t(c)].name);
        if (i >= 0 && !isDerived(i))
            values.emplace_back(i, convertTo(m_fields[size_t(i)], q.value(0, c)));
    }
    q.close();
    for (auto& [field, value] : values)
        m_rows.setValue(row, field, std::move(value));
    m_rows.acceptRow(row);
    derive(row);
    // Controls that are disabled hear of the row once they are enabled again.
    m_notifier.rowChanged(row);
    return true;
}

void DataSet::refresh() {
    requireActive();
    checkBrowseMode();
    if (m_memory)
        return; // its rows are all there is to read
    emit beforeRefresh();
    std::vector<int> key;
    for (const QString& k : m_writer.keyFields()) {
        key.push_back(fieldIndex(k));
        if (key.back() < 0) {
            key.clear();
            break;
        }
    }
    QVariantList keyValues;
    if (hasCurrentRow())
        for (int i : key)
            keyValues << m_rows.value(m_current, i);
    const int position = m_current;

    ControlsDisabled quiet(*this);
    open();
    int row = -1;
    for (int r = 0; r < recordCount() && !keyValues.isEmpty() && row < 0; ++r) {
        bool same = true;
        for (size_t k = 0; k < key.size() && same; ++k)
            same = m_rows.value(r, key[k]) == keyValues[qsizetype(k)];
        if (same)
            row = r;
    }
    if (row >= 0)
        m_current = row;
    else if (position >= 0)
        m_current = qMin(position, recordCount() - 1);
}

} // namespace data
