#pragma once
// The 8-bit Central European code page (Windows-1250) in which the local database and the
// suppliers' servers keep text. Conversion goes through glibc's iconv.

#include <QByteArray>
#include <QString>
#include <optional>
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
// The same for text given as UTF-8 bytes: the bytes and the error that encodeCp1250 gives for the
// text QString::fromUtf8 makes of them, without making that text.
QByteArray encodeCp1250FromUtf8(const char* utf8, qsizetype size);

// The byte of a character in WIN1250, or nothing when the code page lacks it.
std::optional<char> cp1250ByteOf(char32_t character);

// The code page's own replacement for a character it cannot show.
inline constexpr char kDefaultCharacter = '?';

// Lossy conversion, as the system's standard Unicode-to-ANSI conversion does it: a character the
// code page lacks becomes a close fit where there is one (a letter without its accent, a plain
// dash or quote for a typographic one), otherwise kDefaultCharacter. The text is composed first (C
// and a combining caron is Č); then every character gives exactly one byte, also one written as a
// surrogate pair.
QByteArray encodeCp1250BestFit(const QString& s);

// The text with every character the code page lacks replaced by its nearest stand-in, for a copy
// of text that must fit the code page: what encodeCp1250BestFit gives, except that a stand-in may
// take more than one character where that reads closer (an arrow becomes "->", ½ becomes "1/2",
// the ligature ﬁ becomes "fi"). The result always converts exactly.
QString nearestCp1250Text(const QString& s);

// Every byte has a character in WIN1250 except five unassigned ones, which decode to U+FFFD.
QString decodeCp1250(const QByteArray& bytes);
QString decodeCp1250(const char* bytes, qsizetype size);

} // namespace text
