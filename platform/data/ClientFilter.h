#pragma once
// A dataset's filter on the client: one field compared with a number, "FIELD op number" with op one
// of < <= = >= > <> (blanks around are free, " STATUS <= 1"). A NULL value, or one that is not a
// number, passes no comparison; an empty text passes every row. It holds only while it is on.

#include "platform/data/FieldDef.h"

#include <optional>
#include <vector>

namespace data {

class ClientFilter {
public:
    // Throws DbError for a text of another form, changing nothing. Returns whether the rows that
    // pass may differ now.
    bool setText(const QString& text);
    const QString& text() const { return m_text; }
    // Returns whether the rows that pass may differ now.
    bool setOn(bool on);
    bool isOn() const { return m_on; }

    // The column of fields that the filter reads; -1 when no filter is in force. Throws DbError
    // when fields have no such field.
    int column(const std::vector<FieldDef>& fields) const;
    // Whether a value of that column passes; only while a filter is in force.
    bool passes(const QVariant& value) const;

private:
    enum class Op { Less, LessOrEqual, Equal, GreaterOrEqual, Greater, NotEqual };
    struct Comparison {
        QString field;
        Op op = Op::Equal;
        double number = 0;
    };
    QString m_text;
    std::optional<Comparison> m_comparison; // the parsed text; none for an empty one
    bool m_on = false;
};

} // namespace data
