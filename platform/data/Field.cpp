/*
 * Converts a field's QVariant value to integer, float, text and date forms, treating NULL as zero
 * or empty. It throws DbError naming the field when a value does not convert or does not fit.
 */
#include "platform/data/Field.h"

#include "platform/data/DbError.h"
#include "platform/variant/Variant.h"

#include <cmath>
#include <limits>

namespace data {
namespace {

// NULL counts as 0, and text is trimmed first, so " 3.5 " gives 3.5 while "abc" fails.
bool toNumber(const QVariant& v, double* out) {
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

} // namespace

int Field::asInteger() const {
    const qint64 x = asInt64();
    // asInt64 does the converting; values outside int's range, such as 3000000000, throw instead
    // of wrapping.
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("Število %1 je zunaj obsega 32-bitnih celih števil (polje %2).").arg(x).arg(m_name));
    return int(x);
}

qint64 Field::asInt64() const {
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return m_value.toLongLong();
    case QMetaType::Double: {
        // Halves away from zero; NaN, the infinities and numbers beyond 64 bits have no integer.
        const double d = std::round(m_value.toDouble());
        // The test is phrased so that NaN, which fails every comparison, falls into the error;
        // -2^63 passes and 2^63 does not, matching qint64's range.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw DbError(QStringLiteral("Število %1 je zunaj obsega celih števil (polje %2).")
                              .arg(m_value.toDouble())
                              .arg(m_name));
        return qint64(d);
    }
    default: {
        bool ok = false;
        // Text and other types go through their string form: " 42 " gives 42, while "4.2" throws.
        const qint64 x = m_value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' ni celo število (polje %2).").arg(m_value.toString(), m_name));
        return x;
    }
    }
}

double Field::asFloat() const {
    double d = 0;
    if (!toNumber(m_value, &d))
        throw DbError(QStringLiteral("'%1' ni število (polje %2).").arg(m_value.toString(), m_name));
    return d;
}

QString Field::asString() const {
    if (m_value.isNull())
        return {};
    if (m_value.typeId() == QMetaType::Double)
        return QString::number(m_value.toDouble(), 'g', 15);
    return m_value.toString();
}

QDateTime Field::asDateTime() const {
    if (m_value.typeId() == QMetaType::QDate)
        return var::wallClock(m_value.toDate());
    return var::wallClock(m_value.toDateTime());
}

QDate Field::asDate() const { return m_value.toDate(); }

} // namespace data
