/*
 * Turns field values into text in the default QLocale and typed text back into numbers.
 * displayText and editText differ only in whether doubles get group separators. numberPattern
 * gives line edits a regular expression built from the same characters that numberFromText reads.
 */
#include "platform/ui/FieldText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace ui {
namespace {

QString numberText(double d, bool grouped) {
    QLocale locale;
    locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // 'g' with 15 significant digits shows 0.1 as "0,1" (Slovenian) rather than a longer binary
    // approximation, and drops trailing zeros.
    return locale.toString(d, 'g', 15);
}

QString text(const QVariant& value, bool grouped) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return numberText(value.toDouble(), grouped);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    default:
        // Whole numbers end up here and show their plain digits through QVariant::toString, with
        // no group separators in either form.
        return value.toString();
    }
}

} // namespace

QString displayText(const QVariant& value) { return text(value, true); }

QString editText(const QVariant& value) { return text(value, false); }

std::optional<QVariant> numberFromText(const QString& text, bool whole) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const QLocale locale;
    bool ok = false;
    if (whole) {
        const qint64 x = locale.toLongLong(s, &ok);
        return ok ? std::optional<QVariant>(x) : std::nullopt;
    }
    const double d = locale.toDouble(s, &ok);
    // A result that is not finite is refused, so no infinity or NaN reaches a field.
    return ok && std::isfinite(d) ? std::optional<QVariant>(d) : std::nullopt;
}

QString numberPattern(bool whole) {
    const QLocale locale;
    // The sign class holds '-', '+' and the locale's own minus sign, which may not be an ASCII
    // hyphen; escaping keeps each of them literal inside the brackets.
    const QString sign = QStringLiteral("[-+%1]?").arg(QRegularExpression::escape(locale.negativeSign()));
    // Group separators may sit anywhere among the digits; the validator checks only characters,
    // and numberFromText decides whether they are where the locale puts them.
    const QString digits = QStringLiteral("[0-9%1]*").arg(QRegularExpression::escape(locale.groupSeparator()));
    if (whole)
        return sign + digits;
    // Every part is optional, so partial text such as "-" or "1e" passes while typing; for
    // Slovenian, "-1.234,5e-3" also matches.
    return sign + digits + QStringLiteral("(%1[0-9]*)?([eE]%2[0-9]*)?")
                               .arg(QRegularExpression::escape(locale.decimalPoint()), sign);
}

} // namespace ui
