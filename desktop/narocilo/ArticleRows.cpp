#include "desktop/narocilo/ArticleRows.h"

#include <cmath>

namespace narocilo {

bool isGroupRow(const QVariant& parent) { return parent.toString() == kGroupParent; }

QString priceLessDiscountText(const QVariant& price, const QVariant& discount, const QLocale& locale) {
    const double p = price.toDouble();
    const double value = p - discount.toDouble() / 100 * p;
    // Currency with four decimals, as a whole number of ten-thousandths; the default rounding mode
    // sends a tie to the even neighbour.
    const double scaled = std::rint(value * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
        return locale.toCurrencyString(value, QString(), 2);
    const qint64 tenThousandths = qint64(scaled);
    // Two decimals shown: a half cent rounds away from zero.
    const qint64 cents = (tenThousandths + (tenThousandths < 0 ? -50 : 50)) / 100;
    return locale.toCurrencyString(double(cents) / 100.0, QString(), 2);
}

int stockFlag(const QVariant& parent, const QVariant& stock) {
    if (isGroupRow(parent))
        return -1;
    return stock.toDouble() > 0 ? 1 : 0;
}

QString stockFlagText(const QVariant& flag) {
    if (flag.isNull())
        return {};
    switch (flag.toInt()) {
    case 1:
        return QStringLiteral("DA");
    case 0:
        return QStringLiteral("NE");
    default:
        return {};
    }
}

ArticleRowStyle articleRowStyle(const QString& parent, const QString& rabatArtKup, const QString& prostoC1) {
    if (parent.trimmed() == kGroupParent)
        return ArticleRowStyle::Root;
    if (!prostoC1.trimmed().isEmpty())
        return ArticleRowStyle::ProstoC1Set;
    return rabatArtKup.trimmed() == QLatin1String("1") ? ArticleRowStyle::PriceNotOK : ArticleRowStyle::PriceOK;
}

} // namespace narocilo
