#include "store/StoreRules.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>

double roundStock(double x) {
    const double scaled = x * 100000.0;
    if (!(std::fabs(scaled) < 9.2e18))
        return x;
    // nearbyint rounds in the current mode, which is to nearest with ties to even by default.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const auto n = static_cast<long long>(std::nearbyint(scaled));
    std::fesetround(old);
    return double(n) / 100000.0;
}

QStringList splitList(const QString& text) {
    QStringList out;
    const qsizetype n = text.indexOf(QChar(0)) >= 0 ? text.indexOf(QChar(0)) : text.size();
    auto isSpace = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32; };
    qsizetype i = 0;
    while (isSpace(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > 32 && text[i] != u';')
                ++i;
            item = text.mid(start, i - start);
        }
        out << item;
        while (isSpace(i))
            ++i;
        if (i < n && text[i] == u';') {
            if (i + 1 == n)
                out << QString();
            ++i;
            while (isSpace(i))
                ++i;
        }
    }
    return out;
}

QDate regionalDate(const QString& text, const QLocale& locale) {
    // The locale's short format with day and month of one or two digits and a year of two or four,
    // as written and without its blanks: the server's date items cannot hold blanks (a blank ends a
    // list item), while some short formats have them ("d. MM. yy").
    static const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)")), month(QStringLiteral("(?<!M)MM(?!M)")),
        year(QStringLiteral("y+"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(day, QStringLiteral("d")).replace(month, QStringLiteral("M"));
    QString compact = format;
    compact.remove(u' ');
    const QString trimmed = text.trimmed();
    for (const QString& f : {format, compact}) {
        // A two-digit year lies in 2000 to 2099; Qt reads it in the 1900s.
        QString twoDigits = f;
        const QDate d = locale.toDate(trimmed, twoDigits.replace(year, QStringLiteral("yy")));
        if (d.isValid())
            return d.addYears(100);
        QString fourDigits = f;
        const QDate d4 = locale.toDate(trimmed, fourDigits.replace(year, QStringLiteral("yyyy")));
        if (d4.isValid())
            return d4;
    }
    return QDate();
}

QString checkArticleCode(const QString& art) {
    if (art.size() <= kArticleCodeLength)
        return QString();
    return QStringLiteral("Šifra artikla ima %1 znakov, dovoljenih je največ %2.").arg(art.size()).arg(kArticleCodeLength);
}
