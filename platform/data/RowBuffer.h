#pragma once
// The rows of a dataset in memory. Each row carries its values, its state and, once changed, the
// values it had before (the row as stored), so that a change can be written back by the old key
// or undone. Row and column indexes start at 0. A null QVariant is SQL NULL.

#include <QVariant>
#include <vector>

namespace data {

enum class RowState {
    Unchanged, // as read from the database, or as last written to it
    Inserted,  // new, not yet written
    Modified,  // changed since it was read or written
};

class RowBuffer {
public:
    explicit RowBuffer(int columnCount = 0) : m_columns(columnCount) {}

    // Replaces every row; each given row must hold columnCount values.
    void reset(int columnCount, std::vector<QVariantList> rows);
    void clear() { reset(m_columns, {}); }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }

    const QVariant& value(int row, int column) const { return m_rows[size_t(row)].values[column]; }
    const QVariantList& values(int row) const { return m_rows[size_t(row)].values; }
    // The values the row had before its first change; for an unchanged row its values.
    const QVariantList& original(int row) const;
    RowState state(int row) const { return m_rows[size_t(row)].state; }

    // Stores one value; an unchanged row keeps its old values and becomes modified.
    void setValue(int row, int column, const QVariant& value);
    // Stores a value derived from the others (a calculated or looked-up field): the row's state
    // does not change.
    void setDerived(int row, int column, const QVariant& value) { m_rows[size_t(row)].values[column] = value; }
    // A new row of NULLs at position row (rowCount() appends); returns its index.
    int insertRow(int row);
    void removeRow(int row);
    // Undoes the changes of a modified row; an inserted row is removed. Returns false when the row
    // was removed.
    bool revertRow(int row);
    // The row's values are now those stored: it becomes unchanged.
    void acceptRow(int row);

private:
    struct Row {
        QVariantList values;
        QVariantList original; // filled while the row is modified
        RowState state = RowState::Unchanged;
    };
    int m_columns;
    std::vector<Row> m_rows;
};

} // namespace data
