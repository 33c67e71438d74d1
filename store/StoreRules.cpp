#include "store/StoreRules.h"

#include <cfenv>
#include <cmath>

double ZaokroziZalogo(double x) {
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

QStringList RazcleniSeznam(const QString& text) {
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

QDate RegionalDate(const QString& text, const QLocale& locale) {
    // The locale's short format with a four-digit year, then the same without blanks and with
    // one-or-two-digit day and month: the server's date items cannot hold blanks (a blank ends a
    // list item), while some short formats have them ("d. MM. yy").
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    QString compact = format;
    compact.remove(u' ');
    compact.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    const QString trimmed = text.trimmed();
    for (const QString& f : {format, compact}) {
        const QDate d = locale.toDate(trimmed, f);
        if (d.isValid())
            return d;
    }
    QDate d = locale.toDate(trimmed, QLocale::ShortFormat);
    if (d.isValid() && d.year() < 2000)
        d = d.addYears(100);
    return d;
}

QString PreveriSifroArtikla(const QString& art) {
    if (art.size() <= kArticleCodeLength)
        return QString();
    return QStringLiteral("Šifra artikla ima %1 znakov, dovoljenih je največ %2.").arg(art.size()).arg(kArticleCodeLength);
}
