#pragma once
// What a reader of a stored dataset may build in memory from an input of a given size: at most
// 64 times the input's bytes, and 1 MiB besides. A real dataset stays far below it (a row takes a
// few times its stored size); bytes made so that a little input stands for many cells (thousands
// of rows of a thousand fields, each holding one value) are refused before they take the memory.
// Rows whose every value is NULL cost only their place: the readers share one such row.

#include <QtGlobal>

namespace data {

class ReadBudget {
public:
    explicit ReadBudget(qsizetype inputBytes);

    // Each raises DbError when what the reader holds would pass the budget.
    void field(qsizetype nameChars);
    // A row's place among the rows; its cells count once the row holds a value (filled).
    void row();
    void filled(qsizetype cells);
    void text(qsizetype chars);
    void bytes(qsizetype n);

private:
    void add(qint64 n);
    qsizetype input_;
    qint64 limit_;
    qint64 used_ = 0;
};

} // namespace data
