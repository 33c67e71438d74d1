#pragma once
// The article tree's query: its calculated fields, and its text rebuilt for every search.

#include "desktop/narocilo/ArticleQuery.h"
#include "platform/data/DataSet.h"

namespace narocilo {

// Adds the calculated fields ZalogaBool (integer) and CENA_Z_RABATOM (text of 20) to the tree
// query and computes them for every row. Call once, before the first opening.
void addArticleTreeFields(data::DataSet& query);

// What one search asks of the tree query.
struct ArticleSearch {
    int supplier = 0; // SIFRA_DOBAVITELJ; 0 or below finds nothing
    ArticleGrouping grouping = ArticleGrouping::Groups;
    bool limitRows = true;
    QString pattern = QStringLiteral("%"); // SEARCH_TEXT, see articleSearchPattern
    int zaloga = -999;                     // ZALOGA, see articleStockParam
};

// Closes the tree query, builds its text (and the row-fetch statement that re-reads one of its
// rows) for the search, sets its parameters and opens it.
void openArticleTree(data::DataSet& query, const ArticleSearch& search);

} // namespace narocilo
