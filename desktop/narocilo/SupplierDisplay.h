#pragma once
// The display rules that follow the current supplier's record: how stock is shown, whether the
// discount columns are hidden, and the colour of the free column.

#include <QColor>
#include <QString>
#include <QVariant>

namespace narocilo {

// ZALOGA_NASTAVITEV: 0 stock as quantities, 1 stock as yes or no, any other value no stock.
enum StockMode { StockQuantities = 0, StockYesNo = 1, StockHidden = 2 };

// The stock mode of a ZALOGA_NASTAVITEV value; NULL counts as 0.
StockMode stockMode(const QVariant& zalogaNastavitev);
// SKRIJ_RABATE is 1 (NULL or anything else shows the discounts).
bool hideDiscounts(const QVariant& skrijRabate);

// Which stock columns a stock mode shows, in the lines and in the tree alike.
struct StockColumns {
    bool quantities; // Zaloga and RazlikaZaloga in the lines, ZALOGA in the tree
    bool yesNo;      // ZalogaBool in both
    bool onlyInStockBox; // "Samo artikli z zalogo"
};
StockColumns stockColumns(int mode);

// The free column's colour: the colour a colour text stands for, silver (12632256) when the text
// is not a colour (an empty text included).
QColor freeColumnColour(const QString& colourText);

} // namespace narocilo
