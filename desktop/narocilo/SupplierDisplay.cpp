/*
 * Turns the supplier record's settings into display choices: a NULL stock setting shows
 * quantities, a NULL discount setting shows discounts, and an unreadable colour text gives a fixed
 * grey.
 */
#include "desktop/narocilo/SupplierDisplay.h"

#include "platform/ui/ColorText.h"

namespace narocilo {

StockMode stockMode(const QVariant& zalogaNastavitev) {
    // NULL reads as 0; only 0 and 1 map to themselves, so 2, 5 or -1 all hide stock.
    const int value = zalogaNastavitev.isNull() ? 0 : zalogaNastavitev.toInt();
    if (value == StockQuantities || value == StockYesNo)
        return StockMode(value);
    return StockHidden;
}

bool hideDiscounts(const QVariant& skrijRabate) {
    return !skrijRabate.isNull() && skrijRabate.toInt() == 1;
}

StockColumns stockColumns(int mode) {
    switch (mode) {
    case StockQuantities: return {true, false, true};
    case StockYesNo: return {false, true, true};
    }
    return {false, false, false};
}

QColor freeColumnColour(const QString& colourText) {
    return ui::colorFromText(colourText).value_or(QColor(0xC0, 0xC0, 0xC0));
}

} // namespace narocilo
