#pragma once
// Small rules of the local store's work with a supplier's server, kept apart so they are tested alone.

#include <QDate>
#include <QLocale>
#include <QStringList>

// Stock as it is stored: x * 100000 rounded to the nearest whole number, a tie going to the even
// neighbour, divided by 100000, so at most five decimals remain. A value too large for that
// (beyond the 64-bit range) is kept as it is.
double roundStock(double x);

// Splits a ";"-separated list as the server writes delivered quantities and dates: blanks and
// control characters around items are skipped, an item in double quotes may hold ";" and blanks
// (a doubled quote stands for one), an unquoted item ends at ";" or at a blank, two ";" in a row
// give an empty item, a ";" as the very last character gives a final empty item, and an empty
// text gives no items.
QStringList splitList(const QString& text);

// A date written in the locale's short date format, also without its blanks, with day and month of
// one or two digits and a year of two or four, whichever the format itself has. A four-digit year
// is taken as written; a two-digit one lies in 2000 to 2099. An invalid QDate when the text is not
// such a date.
QDate regionalDate(const QString& text, const QLocale& locale = QLocale());

// Characters an article code holds: the width of ZJ_ARTIKEL.SIFRA.
inline constexpr int kArticleCodeLength = 18;
// The result text that refuses an article code longer than its column; empty when the code fits.
QString checkArticleCode(const QString& art);
