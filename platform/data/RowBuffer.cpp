/*
 * Holds a dataset's rows, each with a state. Before an unchanged row's first change, setValue
 * copies its values into original. revertRow restores that copy, or drops an inserted row.
 * acceptRow discards the copy after a write. original() gives a writer the stored values, so it
 * can find the row by its old key.
 */
#include "platform/data/RowBuffer.h"

namespace data {

void RowBuffer::reset(int columnCount, std::vector<QVariantList> rows) {
    m_columns = columnCount;
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (QVariantList& values : rows) {
        Q_ASSERT(values.size() == columnCount);
        // Each list is moved out of the by-value argument, so its cells are not copied again.
        m_rows.push_back(Row{std::move(values), {}, RowState::Unchanged});
    }
}

const QVariantList& RowBuffer::original(int row) const {
    const Row& r = m_rows[size_t(row)];
    return r.state == RowState::Modified ? r.original : r.values;
}

void RowBuffer::setValue(int row, int column, const QVariant& value) {
    Row& r = m_rows[size_t(row)];
    // Only the first change takes the copy; later changes keep the values the row had when it was
    // stored.
    if (r.state == RowState::Unchanged) {
        r.original = r.values;
        r.state = RowState::Modified;
    }
    r.values[column] = value;
}

int RowBuffer::insertRow(int row) {
    Row r;
    r.values = QVariantList(m_columns);
    r.state = RowState::Inserted;
    m_rows.insert(m_rows.begin() + row, std::move(r));
    return row;
}

void RowBuffer::removeRow(int row) { m_rows.erase(m_rows.begin() + row); }

bool RowBuffer::revertRow(int row) {
    Row& r = m_rows[size_t(row)];
    switch (r.state) {
    case RowState::Inserted:
        removeRow(row);
        return false;
    case RowState::Modified:
        r.values = std::move(r.original);
        r.original.clear();
        r.state = RowState::Unchanged;
        return true;
    case RowState::Unchanged:
        return true;
    }
    return true;
}

void RowBuffer::acceptRow(int row) {
    Row& r = m_rows[size_t(row)];
    r.original.clear();
    r.state = RowState::Unchanged;
}

} // namespace data
