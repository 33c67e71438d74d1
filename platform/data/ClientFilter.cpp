/*
 * Parses a "FIELD op number" text into a stored comparison and applies it to column values.
 * setText and setOn report whether the passing rows may change. column finds the compared field in
 * a field list, and passes may only be called after column has returned a column.
 */
#include "platform/data/ClientFilter.h"

#include <QRegularExpression>

namespace data {

bool ClientFilter::setText(const QString& text) {
    static const QRegularExpression kForm(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)\\s*(<=|>=|<>|=|<|>)\\s*([-+]?[0-9]+(?:\\.[0-9]+)?)\\s*$"));
    static const QStringList kOps{QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("="),
                                 QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<>")};
    std::optional<Comparison> parsed;
    if (!text.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = kForm.match(text);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("Filter '%1' ni razumljiv: pričakovano je polje, primerjava (<, <=, =, >=, >, <>) in število.")
                              .arg(text));
        // The operator's index in kOps follows the order of Op's enumerators, so "<=" gives index
        // 1, LessOrEqual; the pattern admits only operators that kOps lists.
        parsed = Comparison{m.captured(1), Op(kOps.indexOf(m.captured(2))), m.captured(3).toDouble()};
    }
    // A change counts only while the filter is on; texts that differ only in surrounding blanks
    // count as the same.
    const bool changes = m_on && m_text.trimmed() != text.trimmed();
    m_text = text;
    m_comparison = parsed;
    return changes;
}

bool ClientFilter::setOn(bool on) {
    // Switching counts only when there is a parsed comparison; turning an empty filter on or off
    // leaves every row passing.
    const bool changes = on != m_on && m_comparison;
    m_on = on;
    return changes;
}

int ClientFilter::column(const std::vector<FieldDef>& fields) const {
    if (!m_on || !m_comparison)
        return -1;
    const int c = fieldIndexOf(fields, m_comparison->field);
    if (c < 0)
        throw DbError(QStringLiteral("Polja '%1' iz filtra ni med polji podatkovnega niza.").arg(m_comparison->field));
    return c;
}

bool ClientFilter::passes(const QVariant& value) const {
    bool ok = false;
    // A null value skips conversion and leaves ok false, so it fails every comparison, even "= 0".
    const double x = value.isNull() ? 0 : value.toDouble(&ok);
    if (!ok)
        return false; // NULL, or not a number
    const double n = m_comparison->number;
    switch (m_comparison->op) {
    case Op::Less: return x < n;
    case Op::LessOrEqual: return x <= n;
    case Op::Equal: return x == n;
    case Op::GreaterOrEqual: return x >= n;
    case Op::Greater: return x > n;
    case Op::NotEqual: return x != n;
    }
    return false;
}

} // namespace data
