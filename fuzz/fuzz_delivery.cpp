// The delivery-date and list parsing of the order status. Option byte: which locale's short date
// format; the rest is the server's text in UTF-8. Every date the locale writes in its short
// format, in the years a two-digit year stands for, reads back as that date.
#include "fuzz/FuzzSupport.h"
#include "store/StoreRules.h"

namespace {

const QLocale& localeOf(quint8 option) {
    static const QLocale locales[] = {QLocale(QStringLiteral("sl_SI")), QLocale(QStringLiteral("de_DE")),
                                      QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("en_GB")),
                                      QLocale(QStringLiteral("hu_HU")), QLocale(QStringLiteral("ja_JP")),
                                      QLocale(QStringLiteral("hr_HR")), QLocale::c()};
    return locales[option % std::size(locales)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const QLocale& locale = localeOf(in.byte());
    const QString text = QString::fromUtf8(in.rest());
    const QStringList items = splitList(text);
    if (items.size() > text.size() + 1)
        fuzz::broken("a list has more items than its text has characters");
    for (const QString& item : items) {
        if (item.size() > text.size())
            fuzz::broken("an item is longer than the list");
        const QDate d = regionalDate(item, locale);
        if (!d.isValid() || d.year() < 2000 || d.year() > 2099)
            continue;
        if (regionalDate(locale.toString(d, QLocale::ShortFormat), locale) != d)
            fuzz::broken("a date in the locale's own format does not read back", locale.name());
    }
    return 0;
}
