#pragma once
// Field values as the user reads and types them, in one locale: the user's (QLocale(), which
// QLocale::setDefault sets). Fractional numbers use its decimal separator and minus sign, date-times
// its short format; whole numbers (codes, keys) show their plain digits; NULL is empty text.

#include <QString>
#include <QVariant>
#include <optional>

namespace ui {

// A value as grids and labels show it: numbers with the locale's group separators ("1.234,5").
QString displayText(const QVariant& value);

// A value as an editor shows it for changing: numbers without group separators ("1234,5"), so that
// a digit typed next to them reads back as it looks.
QString editText(const QVariant& value);

// A number the user typed, read in the user's locale: group separators only where the locale puts
// them ("1.234,5" in Slovenian), its minus sign or "-", an exponent, blanks around. Nothing for
// text that is not such a number, the separators of another locale included ("1.5" in Slovenian);
// whole asks for a whole number (no decimals), given as a qint64, else a double.
std::optional<QVariant> numberFromText(const QString& text, bool whole);

// The characters of such a number as a pattern for an editor's validator (whole: no decimals).
QString numberPattern(bool whole);

} // namespace ui
