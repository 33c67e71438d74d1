#pragma once
// The type of a dataset's field, and the conversion of values to it.

#include "platform/data/DbError.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace data {

class Query;

// The numbers are part of the binary storage format.
enum class FieldType : quint8 {
    String = 1,   // QString of at most size characters
    Integer = 2,  // 32-bit integer (int)
    LargeInt = 3, // 64-bit integer (qint64)
    Float = 4,    // double
    Boolean = 5,  // bool
    Date = 6,     // QDate
    Time = 7,     // QTime
    DateTime = 8, // QDateTime, a wall-clock reading (var::wallClock), milliseconds
    Blob = 9,     // QByteArray (a binary BLOB)
    Memo = 10,    // QString of any length (a text BLOB)
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a String field; 0 for the other types

    bool operator==(const FieldDef&) const = default;
};

// The index of the field named name (regardless of case) in fields; -1 when there is none.
int fieldIndexOf(const std::vector<FieldDef>& fields, const QString& name);

// Whether two values are the same as a key compares them: NULL matches nothing; values of different
// types compare as text.
bool sameKeyValue(const QVariant& a, const QVariant& b);

// The field type of a column of an open query: by its engine type; text in octets is bytes (Blob).
// Throws DbError for a type that has no field type.
FieldDef fieldDefOf(const Query& query, int column);

// True for a value held as a number (an integer, a fraction or a truth value), false for text and
// everything else.
bool isNumberValue(const QVariant& value);

// value as a value of the field's type. A null value stays null, and so does empty text given to a
// field of another type than String or Memo. Throws DbError naming the field when the value does not
// convert (text that is not a number, a number out of the 32-bit range, ...).
QVariant convertTo(const FieldDef& field, const QVariant& value);

} // namespace data
