#pragma once
// What the article tree shows of a row beyond its stored values: the calculated fields and the
// row's colour. A group row is a row whose PARENT is "-1".

#include <QColor>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace narocilo {

// PARENT of a group row, and the tree's root value.
inline const QString kGroupParent = QStringLiteral("-1");
bool isGroupRow(const QVariant& parent); // PARENT is exactly "-1"

// CENA_Z_RABATOM of an article: price − discount / 100 × price (NULL counts as 0), held with four
// decimals (a tie goes to the even neighbour) and written with two in the locale's currency format.
QString priceLessDiscountText(const QVariant& price, const QVariant& discount, const QLocale& locale = QLocale());

// ZalogaBool: -1 on a group row; on an article 1 when its stock is above 0, else 0 (NULL too).
int stockFlag(const QVariant& parent, const QVariant& stock);
// The yes/no stock column: "DA" for 1, "NE" for 0, nothing for -1.
QString stockFlagText(const QVariant& flag);

enum class ArticleRowStyle {
    Root,        // a group row
    PriceOK,     // the customer's real price has been fetched
    PriceNotOK,  // RABAT_ART_KUP is 1: it has not
    ProstoC1Set, // the supplier's free column holds a value
};
// The style of a row from the display texts of its PARENT, RABAT_ART_KUP and PROSTO_C1, each
// trimmed of blanks.
ArticleRowStyle articleRowStyle(const QString& parent, const QString& rabatArtKup, const QString& prostoC1);

// The colours of the first three styles; the free column's colour is the supplier's.
inline const QColor kRootColour{194, 231, 228};
inline const QColor kPriceOKColour{191, 249, 194};
inline const QColor kPriceNotOKColour{255, 220, 210};
inline const QColor kProstoC1DefaultColour{0, 0, 128}; // navy, until a supplier sets its own

} // namespace narocilo
