/*
 * Splits an SQL script into statements at each ";" that lies outside quotes, comments and open
 * BEGIN/CASE blocks. It walks the text once with a single cursor. Each quoted string, comment or
 * whole word is copied into the current statement in one piece, so its contents never reach the
 * ";" test. The block depth only counts keywords read as whole words, and the flush lambda trims
 * each statement and drops empty ones.
 */
#include "platform/data/SqlScript.h"

namespace data {
namespace {

// "$" counts as part of a word, so a name such as "x$end" is one word and is never taken for END.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

} // namespace

QStringList splitSqlScript(const QString& script) {
    QStringList out;
    QString current;
    int depth = 0;  // open BEGIN/CASE blocks
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A doubled quote is an escaped quote and is skipped two at a time. For 'it''s' the
            // scan steps over the '' pair and stops at the final quote.
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += (script[j] == c) ? 2 : 1;
            // An unterminated quote runs to the end of the script, so the rest of the text becomes
            // part of this statement.
            j = qMin(j + 1, n);
            current += script.mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            qsizetype j = script.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            current += script.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            qsizetype j = script.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            current += script.mid(i, j - i);
            i = j;
        } else if (isWordChar(c) && (i == 0 || !isWordChar(script[i - 1]))) {
            qsizetype j = i;
            while (j < n && isWordChar(script[j]))
                ++j;
            const QString word = script.mid(i, j - i).toUpper();
            if (word == u"BEGIN" || word == u"CASE")
                ++depth;
            else if (word == u"END" && depth > 0)
                --depth;
            current += script.mid(i, j - i);
            i = j;
        } else if (c == u';' && depth == 0) {
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return out;
}

} // namespace data
