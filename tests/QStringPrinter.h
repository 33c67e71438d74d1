#pragma once
// gtest shows a QString as its text, in its messages and in lists of texts.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
