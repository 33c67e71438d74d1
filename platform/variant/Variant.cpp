#include "platform/variant/Variant.h"

#include <cmath>
#include <limits>

namespace var {
namespace {

QLocale strict(const QLocale& locale) {
    // "1.5" where the decimal separator is a comma is not a number, not fifteen.
    QLocale l = locale;
    l.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return l;
}

// Quotes the original, untrimmed text in the message.
[[noreturn]] void notANumber(const QString& text) {
    throw VariantError(QStringLiteral("Besedilo \"%1\" ni število.").arg(text).toStdString());
}

// std::nearbyint rounds in the current floating-point mode, which by default sends 2.5 to 2 and
// 3.5 to 4.
qint64 roundToInt64(double d) {
    // Halves go to the even neighbour, as the automation layer's conversions do.
    const double r = std::nearbyint(d);
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 itself passes and converts exactly. 2^63, NaN and infinities are refused.
    if (!std::isfinite(r) || r >= limit || r < -limit)
        throw VariantError(QStringLiteral("Število %1 je zunaj obsega celih števil.").arg(d).toStdString());
    return qint64(r);
}

// Example: 1900-01-01 12:00 is 2 days after the epoch plus 0.5 for noon, which gives 2.5.
double automationDate(const QDateTime& dt) {
    if (!dt.isValid())
        throw VariantError("Neveljavnega datuma in časa ni mogoče pretvoriti v število.");
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("prazno");
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Int32:
        return QStringLiteral("celo število (32 bitov)");
    case Kind::Int64:
        return QStringLiteral("celo število (64 bitov)");
    case Kind::Double:
        return QStringLiteral("realno število");
    case Kind::Bool:
        return QStringLiteral("logična vrednost");
    case Kind::Text:
        return QStringLiteral("besedilo");
    case Kind::DateTime:
        return QStringLiteral("datum in čas");
    case Kind::ByteArray:
        return QStringLiteral("polje bajtov");
    case Kind::Array:
        return QStringLiteral("polje vrednosti");
    }
    // Reached only for a Kind value outside the enumerators.
    return QString();
}

// Refuses more bytes than qint32 holds, so count() and highBound() can narrow the size to 32 bits.
Variant Variant::byteArray(QByteArray bytes) {
    if (bytes.size() > std::numeric_limits<qint32>::max())
        throw VariantError("Polje bajtov je preveliko.");
    Variant v;
    v.m_value = std::move(bytes);
    return v;
}

// The local reading is kept only when Qt leaves both date and time unchanged. In a skipped spring
// hour, such as 02:30 on a day the clock jumps from 02:00 to 03:00, the local value may come back
// invalid or moved, and then the same reading is carried in UTC.
QDateTime wallClock(const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QDateTime local(date, time);
    if (local.isValid() && local.date() == date && local.time() == time)
        return local;
    return QDateTime(date, time, Qt::UTC);
}

// Takes date() and time() as dt's own spec shows them, then carries that reading through the
// overload above. So a UTC 14:00 stays a 14:00 reading, held as local time when the local zone has
// it.
QDateTime wallClock(const QDateTime& dt) {
    if (!dt.isValid())
        return dt;
    return wallClock(dt.date(), dt.time());
}

void checkArrayBounds(qint32 lowBound, quint64 count) {
    // Both bounds must be 32-bit values: an empty array starting at the lowest one has no high bound.
    const qint64 high = qint64(lowBound) + qint64(qMin<quint64>(count, quint64(1) << 32)) - 1;
    if (high > std::numeric_limits<qint32>::max() || high < std::numeric_limits<qint32>::min())
        throw VariantError(QStringLiteral("Polje %1 vrednosti s spodnjo mejo %2 je preveliko za svoje meje: zgornja "
                                          "meja ni 32-bitno število.")
                               .arg(count)
                               .arg(lowBound)
                               .toStdString());
}

Variant Variant::array(std::vector<Variant> elements, qint32 lowBound) {
    // Checked before the elements are moved in, so a refused array builds no value.
    checkArrayBounds(lowBound, elements.size());
    Variant v;
    v.m_value = ElementArray{lowBound, std::move(elements)};
    return v;
}

// Names both the value's own kind and the target. It is declared noreturn, so the conversion
// switches can end in it without a return.
void Variant::cannotConvert(const QString& target) const {
    throw VariantError(QStringLiteral("Vrednosti vrste %1 ni mogoče pretvoriti v %2.")
                           .arg(kindName(kind()), target)
                           .toStdString());
}

QString Variant::toText(const QLocale& locale) const {
    switch (kind()) {
    case Kind::Empty:
        return QString();
    case Kind::Int32:
        return QString::number(std::get<qint32>(m_value));
    case Kind::Int64:
        return QString::number(std::get<qint64>(m_value));
    case Kind::Double:
        // Shortest digits that read back as the same double, written with the locale's decimal
        // separator.
        return strict(locale).toString(std::get<double>(m_value), 'g', QLocale::FloatingPointShortest);
    case Kind::Bool:
        // Fixed English words, whatever the locale.
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Text:
        return std::get<QString>(m_value);
    case Kind::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(m_value);
        // A date at midnight shows as the date alone.
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    // Null, byte arrays and arrays arrive here and raise VariantError.
    default:
        cannotConvert(QStringLiteral("besedilo"));
    }
}

double Variant::toDouble(const QLocale& locale) const {
    switch (kind()) {
    case Kind::Empty:
        return 0;
    case Kind::Int32:
        return std::get<qint32>(m_value);
    case Kind::Int64:
        return double(std::get<qint64>(m_value));
    case Kind::Double:
        return std::get<double>(m_value);
    case Kind::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Kind::Text: {
        const QString& s = std::get<QString>(m_value);
        bool ok = false;
        // Text is trimmed before parsing. A parse failure, or a non-finite result such as an
        // overflowing exponent, raises the not-a-number error.
        const double d = strict(locale).toDouble(s.trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            notANumber(s);
        return d;
    }
    case Kind::DateTime:
        return automationDate(std::get<QDateTime>(m_value));
    // Null, byte arrays and arrays.
    default:
        cannotConvert(QStringLiteral("število"));
    }
}

qint64 Variant::toInt64(const QLocale& locale) const {
    switch (kind()) {
    case Kind::Int32:
        return std::get<qint32>(m_value);
    case Kind::Int64:
        return std::get<qint64>(m_value);
    case Kind::Text: {
        // Whole numbers are read exactly, beyond the 53 bits a double holds.
        bool ok = false;
        const qint64 n = strict(locale).toLongLong(std::get<QString>(m_value).trimmed(), &ok);
        if (ok)
            return n;
        return roundToInt64(toDouble(locale));
    }
    default:
        return roundToInt64(toDouble(locale));
    }
}

qint32 Variant::toInt32(const QLocale& locale) const {
    // Example: the text "3000000000" converts to 64 bits but exceeds 2147483647 and raises
    // VariantError below.
    const qint64 n = toInt64(locale);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw VariantError(
            QStringLiteral("Število %1 je zunaj obsega 32-bitnih celih števil.").arg(n).toStdString());
    return qint32(n);
}

// Shared by the typed accessors. The message names both the actual and the expected kind.
void Variant::require(Kind expected) const {
    if (kind() != expected)
        throw VariantError(QStringLiteral("Vrednost vrste %1 ni %2.")
                               .arg(kindName(kind()), kindName(expected))
                               .toStdString());
}

bool Variant::toBool() const {
    require(Kind::Bool);
    return std::get<bool>(m_value);
}

QDateTime Variant::toDateTime() const {
    require(Kind::DateTime);
    return std::get<QDateTime>(m_value);
}

// A byte array's low bound is always 0; an array of values keeps the bound it was built with.
qint32 Variant::lowBound() const {
    if (kind() == Kind::ByteArray)
        return 0;
    if (kind() != Kind::Array)
        throw VariantError(QStringLiteral("Vrednost vrste %1 ni polje.").arg(kindName(kind())).toStdString());
    return std::get<ElementArray>(m_value).lowBound;
}

// For any kind other than the two array kinds, elements() raises VariantError. A byte array's size
// fits in qint32 by byteArray()'s check.
qint32 Variant::count() const {
    if (kind() == Kind::ByteArray)
        return qint32(std::get<QByteArray>(m_value).size());
    return qint32(elements().size());
}

// Example: an empty array from 0 has high bound -1, below its low bound.
qint32 Variant::highBound() const {
    // Fits: array() refuses bounds whose high end does not.
    return qint32(qint64(lowBound()) + count() - 1);
}

// Example: bounds 1 to 3 and index 2 give offset 1. An empty array has its high bound below its
// low bound, so every index fails.
qint32 Variant::checkedOffset(qint32 index) const {
    const qint32 low = lowBound(), high = highBound();
    if (index < low || index > high)
        throw VariantError(QStringLiteral("Indeks %1 je zunaj meja polja (%2 do %3).")
                               .arg(index)
                               .arg(low)
                               .arg(high)
                               .toStdString());
    return qint32(qint64(index) - low);
}

const QByteArray& Variant::bytes() const {
    require(Kind::ByteArray);
    return std::get<QByteArray>(m_value);
}

// Any kind other than a byte array raises VariantError. The stored char is read back as 0 to 255.
quint8 Variant::byteAt(qint32 index) const {
    return quint8(bytes().at(checkedOffset(index)));
}

const std::vector<Variant>& Variant::elements() const {
    require(Kind::Array);
    return std::get<ElementArray>(m_value).elements;
}

const Variant& Variant::at(qint32 index) const {
    require(Kind::Array);
    return elements()[size_t(checkedOffset(index))];
}

// Reaches into m_value directly because elements() gives only a const view. The offset is checked
// first, so an index out of bounds changes nothing.
Variant& Variant::at(qint32 index) {
    require(Kind::Array);
    const qint32 offset = checkedOffset(index);
    return std::get<ElementArray>(m_value).elements[size_t(offset)];
}

} // namespace var
