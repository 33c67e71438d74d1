/*
 * Rewrites named parameters as "?" in one left-to-right pass. Quoted strings, quoted identifiers
 * and comments are copied unchanged, so a colon inside them stays. Each name is recorded
 * upper-cased in order of appearance, once per occurrence.
 */
#include "platform/data/SqlParams.h"

#include <QRegularExpression>

namespace data {
namespace {

bool definesStoredCode(const QString& sql) {
    // Leading blanks and comments do not count.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s|--[^\n]*(\n|$)|/\*.*?\*/)*(CREATE|ALTER|RECREATE|EXECUTE\s+BLOCK)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(sql).hasMatch();
}

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    if (definesStoredCode(sql)) {
        out.sql = sql;
        return out;
    }
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.sql += sql.mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted string or identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote leaves j at n, so the rest of the text is copied as it is.
            copyUntil(qMin(j + 1, n));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            // The line comment is copied up to its newline, which the plain branch then copies.
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace data
