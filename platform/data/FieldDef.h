#pragma once
// The type of a dataset's field, and the conversion of values to it.

#include "platform/data/DbError.h"

#include <QString>
#include <QVariant>

namespace data {

struct Column;

enum class FieldType {
    Integer,  // 32-bit integer (int)
    LargeInt, // 64-bit integer (qint64)
    Float,    // double
    Boolean,  // bool
    Text,     // QString of at most size characters
    Memo,     // QString of any length (a text BLOB)
    Blob,     // QByteArray (a binary BLOB)
    Date,     // QDate
    Time,     // QTime
    DateTime, // QDateTime, local time, milliseconds
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters of a Text field; 0 for the other types

    bool operator==(const FieldDef&) const = default;
};

// The field type of a result column of the engine.
FieldDef fieldDefOf(const Column& column);

// A stable name of each type ("Integer", "Text", ...) and back; fieldTypeFromName throws DbError
// for a name it does not know.
QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString& name);

// value as a value of the field's type. A null value stays null, and so does empty text given to a
// field of another type than Text or Memo. Throws DbError naming the field when the value does not
// convert (text that is not a number, a number out of the 32-bit range, ...).
QVariant convertTo(const FieldDef& field, const QVariant& value);

} // namespace data
