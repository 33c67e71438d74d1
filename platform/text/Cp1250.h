#pragma once
// The 8-bit Central European code page (Windows-1250) in which the local database and the
// suppliers' servers keep text. Conversion goes through glibc's iconv.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace text {

// A character the code page has no place for.
class CodePageError : public std::runtime_error {
public:
    CodePageError(char32_t ch, const std::string& what) : std::runtime_error(what), character(ch) {}
    char32_t character;
};

// Exact conversion: throws CodePageError naming the first character WIN1250 lacks.
QByteArray encodeCp1250(const QString& s);

// Every byte has a character in WIN1250 except five unassigned ones, which decode to U+FFFD.
QString decodeCp1250(const QByteArray& bytes);

} // namespace text
