/*
 * Prepares and opens the article tree's dataset. addArticleTreeFields installs two calculated
 * fields and the per-row callback that fills them through the ArticleRows helpers. openArticleTree
 * swaps in the query text, row-fetch statement and parameters for each search, then reopens.
 */
#include "desktop/narocilo/ArticleTree.h"

#include "desktop/narocilo/ArticleRows.h"

#include <memory>

namespace narocilo {

void addArticleTreeFields(data::DataSet& query) {
    query.addCalculatedField({QStringLiteral("ZalogaBool"), data::FieldType::Integer, 0});
    query.addCalculatedField({QStringLiteral("CENA_Z_RABATOM"), data::FieldType::String, 20});
    // Field positions are found once per opening, not per row.
    struct Columns {
        int price = -1, discount = -1, parent = -1, stock = -1, stockFlag = -1, discounted = -1;
    };
    // The positions live in a shared object held by the callback, so they persist between rows
    // after this function returns.
    auto columns = std::make_shared<Columns>();
    query.setCalcFields([&query, columns](data::CalcRow& row) {
        // Each opening starts at row 0, so positions are looked up again there. A negative price
        // position also forces the lookup, for a first call that is not at row 0.
        if (row.row() == 0 || columns->price < 0) {
            columns->price = query.fieldIndex(QStringLiteral("PRODAJNA_CENA"));
            columns->discount = query.fieldIndex(QStringLiteral("RABAT"));
            columns->parent = query.fieldIndex(QStringLiteral("PARENT"));
            columns->stock = query.fieldIndex(QStringLiteral("ZALOGA"));
            columns->stockFlag = query.fieldIndex(QStringLiteral("ZalogaBool"));
            columns->discounted = query.fieldIndex(QStringLiteral("CENA_Z_RABATOM"));
        }
        const QVariant& parent = query.value(row.row(), columns->parent);
        const bool group = isGroupRow(parent);
        row.setValue(columns->stockFlag, stockFlag(parent, query.value(row.row(), columns->stock)));
        // Group rows get an empty discounted price and, through stockFlag, a ZalogaBool of -1.
        row.setValue(columns->discounted,
                     group ? QString()
                           : priceLessDiscountText(query.value(row.row(), columns->price),
                                                   query.value(row.row(), columns->discount)));
    });
}

void openArticleTree(data::DataSet& query, const ArticleSearch& search) {
    // The dataset is closed before its text changes and opens again only after every parameter is
    // set.
    query.close();
    query.setQuery(articleTreeSql(search.grouping, search.limitRows));
    query.setRowFetchSql(articleRowFetchSql(search.grouping));
    query.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), search.supplier);
    query.setParam(QStringLiteral("SEARCH_TEXT"), search.pattern);
    query.setParam(QStringLiteral("ZALOGA"), search.zaloga);
    query.open();
}

} // namespace narocilo
