#pragma once
// A value as it travels to and from a supplier's server: empty, null, a number, a Boolean, a text,
// a date-time, a byte array or an array of values. It is a plain value: a copy is a copy.
//
// Date-times are wall-clock readings without a zone, held as QDateTime (see wallClock); their
// numeric value is the automation date: days since 1899-12-30, the time of day as the fraction.
//
// Conversions to text and numbers follow the user's regional settings (pass a QLocale to choose
// others). Empty converts to "" and 0; a Boolean to "True" / "False" and 1 / 0; a number to an
// integer with halves going to the even neighbour. Null, an array, a text that is not a number, or
// a number beyond the target's range cannot be converted and raises VariantError.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <stdexcept>
#include <variant>
#include <vector>

namespace var {

class VariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind { Empty, Null, Int32, Int64, Double, Bool, Text, DateTime, ByteArray, Array };

// Slovenian name of a kind, as error messages show it.
QString kindName(Kind kind);

// A wall-clock reading without a zone, as date-times are carried here: a QDateTime of local time
// when the local zone has that reading, else (an hour the zone skips in spring, where a QDateTime
// of local time is invalid) one in UTC. Either way date() and time() give the reading. Invalid
// when the date is invalid or lies beyond what a QDateTime holds.
QDateTime wallClock(const QDate& date, const QTime& time = QTime(0, 0));
// The reading of dt as its own zone shows it, carried as above; invalid stays invalid.
QDateTime wallClock(const QDateTime& dt);

// Raises VariantError unless an array of count elements from lowBound has a 32-bit high bound.
void checkArrayBounds(qint32 lowBound, quint64 count);

class Variant {
public:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };

    Variant() = default; // empty
    Variant(NullValue) : m_value(NullValue{}) {}
    Variant(qint32 value) : m_value(value) {}
    Variant(qint64 value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(bool value) : m_value(value) {}
    Variant(const QString& value) : m_value(value) {}
    // Kept as its wall-clock reading (wallClock).
    Variant(const QDateTime& value) : m_value(wallClock(value)) {}
    // A string literal would otherwise turn into a Boolean.
    Variant(const char*) = delete;

    static Variant null() { return Variant(NullValue{}); }
    // A byte array with bounds 0 to size - 1.
    static Variant byteArray(QByteArray bytes);
    // An array of values with bounds lowBound to lowBound + count - 1; VariantError when the high
    // bound is not a 32-bit value (also an empty array from the lowest one, whose high bound is below it).
    static Variant array(std::vector<Variant> elements, qint32 lowBound = 0);

    Kind kind() const { return Kind(m_value.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isArray() const { return kind() == Kind::ByteArray || kind() == Kind::Array; }

    QString toText(const QLocale& locale = QLocale()) const;
    qint32 toInt32(const QLocale& locale = QLocale()) const;
    qint64 toInt64(const QLocale& locale = QLocale()) const;
    double toDouble(const QLocale& locale = QLocale()) const;
    // The value of a Boolean; any other kind raises VariantError.
    bool toBool() const;
    // The value of a date-time; any other kind raises VariantError.
    QDateTime toDateTime() const;

    // Bounds of either kind of array; raise VariantError for anything else.
    qint32 lowBound() const;
    qint32 highBound() const;
    qint32 count() const;

    // The bytes of a byte array.
    const QByteArray& bytes() const;
    quint8 byteAt(qint32 index) const;
    // The elements of an array of values, and one of them by its index within the bounds.
    const std::vector<Variant>& elements() const;
    const Variant& at(qint32 index) const;
    Variant& at(qint32 index);

    bool operator==(const Variant&) const = default;

private:
    struct ElementArray {
        qint32 lowBound = 0;
        std::vector<Variant> elements;
        bool operator==(const ElementArray&) const = default;
    };

    // Alternatives in the order of Kind.
    std::variant<std::monostate, NullValue, qint32, qint64, double, bool, QString, QDateTime, QByteArray,
                 ElementArray>
        m_value;
    static_assert(std::variant_size_v<decltype(m_value)> == size_t(Kind::Array) + 1,
                  "one alternative per Kind");

    [[noreturn]] void cannotConvert(const QString& target) const;
    // Raises VariantError unless the value is of that kind.
    void require(Kind expected) const;
    qint32 checkedOffset(qint32 index) const;
};

} // namespace var
