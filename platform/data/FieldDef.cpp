#include "platform/data/FieldDef.h"

#include "platform/data/Query.h"
#include "platform/variant/Variant.h"

#include <cmath>
#include <firebird/Interface.h>
#include <limits>

namespace data {
namespace {

[[noreturn]] void cannotConvert(const FieldDef& field, const QVariant& value) {
    throw DbError(QStringLiteral("Vrednosti '%1' ni mogoče zapisati v polje %2.").arg(value.toString(), field.name));
}

// A whole number from a number or from text; text is read in the C locale.
qint64 toWhole(const FieldDef& field, const QVariant& v) {
    bool ok = false;
    qint64 x = 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // A whole number within 64 bits; NaN and the infinities fail the range test too.
        const double d = v.toDouble();
        // The bounds are -2^63 (included) and 2^63 (excluded), the doubles that fit a qint64. For
        // example, 3.0 passes, 3.5 fails the trunc test, and NaN fails every comparison.
        ok = d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d);
        x = ok ? qint64(d) : 0;
    } else if (v.typeId() == QMetaType::ULongLong) {
        // A ULongLong above the qint64 maximum would turn negative in the cast below, so it fails
        // here. The cast value is then discarded by the throw.
        ok = v.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
        x = qint64(v.toULongLong());
    } else if (isNumberValue(v)) {
        x = v.toLongLong(&ok);
    } else {
        // The text is trimmed, so " 42 " reads as 42. QString::toLongLong reads in the C locale,
        // with no group separators.
        x = v.toString().trimmed().toLongLong(&ok);
    }
    if (!ok)
        cannotConvert(field, v);
    return x;
}

// An ISO 8601 date and time: without a zone as written, with one as that zone shows it.
QDateTime wallClockFromText(const QString& s) {
    // A 'Z' is appended first, so text without a zone parses as UTC and wallClock keeps the
    // written reading. Text that already carries a zone does not parse with the extra 'Z', and the
    // second call reads it with its own zone.
    const QDateTime plain = QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (plain.isValid())
        return var::wallClock(plain);
    return var::wallClock(QDateTime::fromString(s, Qt::ISODateWithMs));
}

double toDouble(const FieldDef& field, const QVariant& v) {
    bool ok = false;
    double d = 0;
    if (isNumberValue(v)) {
        d = v.toDouble(&ok);
    } else {
        // Text in the C locale only: what the user types is read in the user's locale by the
        // editors, so "1.234" here is never a thousand.
        d = v.toString().trimmed().toDouble(&ok);
    }
    if (!ok)
        cannotConvert(field, v);
    return d;
}

} // namespace

bool isNumberValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A linear scan in which the first case-insensitive match wins, so of two fields differing only in
// case, the earlier one is found.
int fieldIndexOf(const std::vector<FieldDef>& fields, const QString& name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool sameKeyValue(const QVariant& a, const QVariant& b) {
    // A NULL matches nothing, not even another NULL.
    if (a.isNull() || b.isNull())
        return false;
    // Values of different types compare as text, so the int 5 and the text "5" are the same key.
    return a.typeId() == b.typeId() ? a == b : a.toString() == b.toString();
}

FieldDef fieldDefOf(const Query& q, int column) {
    const Column& c = q.columns()[size_t(column)];
    // The field starts as String with size 0, and each case overwrites only the type. Only text
    // columns get a size.
    FieldDef f{c.name, FieldType::String, 0};
    switch (c.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        f.size = c.length;
        // A text column that holds a QByteArray in any fetched row becomes a Blob of size 0. The
        // scan stops at the first such row, and a query with no rows keeps String.
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.value(row, column).typeId() == QMetaType::QByteArray) {
                f = FieldDef{c.name, FieldType::Blob, 0};
                break;
            }
        break;
    case SQL_SHORT:
    case SQL_LONG:
        // A negative scale marks a scaled NUMERIC or DECIMAL stored as an integer. For example,
        // scale -2 holds 12.34 as 1234, so the field is Float.
        f.type = c.scale < 0 ? FieldType::Float : FieldType::Integer;
        break;
    case SQL_INT64:
        f.type = c.scale < 0 ? FieldType::Float : FieldType::LargeInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        f.type = FieldType::Float;
        break;
    case SQL_BOOLEAN:
        f.type = FieldType::Boolean;
        break;
    case SQL_TYPE_DATE:
        f.type = FieldType::Date;
        break;
    case SQL_TYPE_TIME:
        f.type = FieldType::Time;
        break;
    case SQL_TIMESTAMP:
        f.type = FieldType::DateTime;
        break;
    case SQL_BLOB:
        // Sub-type 1 is a text blob, which becomes Memo. Every other sub-type is read as bytes.
        f.type = c.subType == 1 ? FieldType::Memo : FieldType::Blob;
        break;
    default:
        throw DbError(
            QStringLiteral("Stolpca %1 ni mogoče prenesti: nepodprt tip %2.").arg(c.name).arg(c.sqlType));
    }
    return f;
}

QVariant convertTo(const FieldDef& field, const QVariant& value) {
    if (value.isNull())
        return {};
    const bool text = field.type == FieldType::String || field.type == FieldType::Memo;
    // Blank text given to a non-text field becomes NULL instead of failing. For example, "  "
    // given to an Integer field gives NULL.
    if (!text && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    switch (field.type) {
    case FieldType::Integer: {
        const qint64 x = toWhole(field, value);
        // The value is read in 64 bits first, so "3000000000" parses and then fails this 32-bit
        // range test.
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            cannotConvert(field, value);
        return int(x);
    }
    case FieldType::LargeInt:
        return toWhole(field, value);
    case FieldType::Float:
        return toDouble(field, value);
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        // Non-bool values go through toWhole, so "0" is false, 2.0 is true, and "abc" or 0.5
        // throws.
        return toWhole(field, value) != 0;
    case FieldType::String:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::Date: {
        // Text must be an ISO date, a QDateTime gives its date part, and anything else goes
        // through QVariant's own conversion.
        const QDate d = value.typeId() == QMetaType::QString ? QDate::fromString(value.toString().trimmed(), Qt::ISODate)
                        : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                 : value.toDate();
        if (!d.isValid())
            cannotConvert(field, value);
        return d;
    }
    case FieldType::Time: {
        const QTime t = value.typeId() == QMetaType::QString
                            ? QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs)
                            : value.toTime();
        if (!t.isValid())
            cannotConvert(field, value);
        return t;
    }
    case FieldType::DateTime: {
        // Text goes through wallClockFromText, and a date or a date-time goes through
        // var::wallClock, so each stored DateTime is a wall-clock reading.
        const QDateTime dt = value.typeId() == QMetaType::QString ? wallClockFromText(value.toString().trimmed())
                             : value.typeId() == QMetaType::QDate ? var::wallClock(value.toDate())
                                                                  : var::wallClock(value.toDateTime());
        if (!dt.isValid())
            cannotConvert(field, value);
        return dt;
    }
    }
    // Reached only for a type value outside the enumerators, which is reported like a failed
    // conversion.
    cannotConvert(field, value);
}

} // namespace data
