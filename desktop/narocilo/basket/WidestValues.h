#pragma once
// The widest values the order window's columns are made to show whole: a date with a two-digit
// day and month, a sending time, a year, the largest price and the largest amount of a line or of
// a basket's sum.

#include <QDate>
#include <QDateTime>

namespace basket {

inline const QDate kWidestDate{2026, 12, 31};
inline const QDateTime kWidestTime{kWidestDate, QTime(23, 59, 59)};
inline constexpr int kWidestYear = 2026;
inline constexpr double kLargestPrice = 999.99;
inline constexpr double kLargestAmount = 9999.99;

} // namespace basket
