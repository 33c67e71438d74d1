#pragma once
// The rows a statement gave, kept in memory in the engine's own form: a value becomes a QVariant
// only when it is read.

#include "platform/data/Column.h"

#include <QVariant>
#include <vector>

namespace Firebird {
class IAttachment;
class IMaster;
class ITransaction;
class IUtil;
class ThrowStatusWrapper;
} // namespace Firebird

namespace data {

class OutputMessage;

class FetchedRows {
public:
    // No rows; columns for the rows to come.
    void reset(const std::vector<Column>& columns = {});
    // Keeps the row in out's buffer. A BLOB's contents are read now, while tra is open.
    void keep(Firebird::ThrowStatusWrapper* st, Firebird::IMaster* master, Firebird::IAttachment* att,
              Firebird::ITransaction* tra, const OutputMessage& out);

    int count() const { return m_count; }
    const std::vector<Column>& columns() const { return m_columns; }
    // A value as read: NULL as a null QVariant; util decodes dates and times.
    QVariant value(int row, int column, Firebird::IUtil* util) const;

private:
    std::vector<Column> m_columns;
    // Each cell's bytes in the engine's form (text as a 16-bit length and its bytes, CHAR without
    // its trailing blanks), found through m_cellAt (row * columns + column); BLOB cells hold an
    // index into m_blobs.
    std::vector<unsigned char> m_cells;
    std::vector<quint32> m_cellAt;
    std::vector<QVariant> m_blobs;
    int m_count = 0;
};

} // namespace data
