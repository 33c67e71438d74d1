#pragma once
// Rich text as RTF, the form in which a rich-text editor stores a note and in which the suppliers'
// servers read it: a writer and a tolerant reader over QTextDocument.
//
// What is kept: paragraphs, line breaks within a paragraph, tabs, and per run of text bold,
// italic, underline, font size (whole and half points, shown in whole pixels at 96 pixels an inch)
// and colour. Characters beyond ASCII are written as \'hh in code page 1250 where it has them and
// as \uN with '?' for readers without Unicode otherwise. The reader takes \'hh bytes in the code
// page of the current font's character set, else of \ansicpg, else 1250. It skips what it does not
// know (style tables, pictures, fields' instructions, any group marked \* except a field's result),
// never showing RTF code as text, and bounds what it builds: group nesting, numbers and table sizes
// are limited, and the text it makes is never longer than its input.

#include <QString>
#include <QStringList>

class QTextDocument;

namespace richtext {

// The document as RTF: a header with the font of the document's default font and, when any run
// has a colour of its own, a colour table; then the paragraphs, each closed by \par. ASCII only.
QString toRtf(const QTextDocument& document);

// True when text is RTF: after leading white space it starts with "{\rtf".
bool isRtf(const QString& text);

// Replaces the document's content by stored: read as RTF when it is RTF, else taken as plain
// text (lines separated by CR LF, LF or CR). Empty text gives an empty document.
void setStoredText(QTextDocument& document, const QString& stored);

// The lines of the document's text without formatting: one per paragraph and per line break.
QStringList plainLines(const QTextDocument& document);

// The text of a stored note without formatting, lines joined by CR LF, as plainLines gives it for
// the document setStoredText makes (no-break spaces are spaces), read without building one.
QString plainTextOf(const QString& stored);

// The text of a stored note on one line, for a list of orders: its non-empty lines without
// formatting, trimmed and joined by a blank.
QString oneLineTextOf(const QString& stored);

} // namespace richtext
