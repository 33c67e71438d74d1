#pragma once
// The texts and parameters of the order window's article queries, built without a window so that
// they are tested alone.

#include <QString>
#include <optional>

namespace narocilo {

// How the article tree groups its articles: the selected item of "Prikaži po".
enum class ArticleGrouping {
    Groups,            // item 0: article groups (ZJ_GRUPA, the article's GRUPA)
    MerchandiseGroups, // any other item: merchandise groups (ZJ_BLAGOVNA, BLAGOVNA_SKUPINA)
};
ArticleGrouping groupingOfItem(int prikaziPoItem);

// The tree query: the supplier's matching articles (only the first 10000 when limitRows) with
// their group code as PARENT, united with every group of the supplier as a row whose PARENT is -1.
// Parameters SIFRA_DOBAVITELJ, SEARCH_TEXT and ZALOGA. Its parts are separated by a line feed
// followed by a carriage return.
QString articleTreeSql(ArticleGrouping grouping, bool limitRows);

// Re-reads one article of the tree, by its SIFRA and SIFRA_DOBAVITELJ; it returns neither NAZIV2
// nor PROSTO_C1, which keep what the tree read. Its PARENT is the article's group, or in the
// merchandise-group grouping its merchandise group, so that a re-read row keeps its place.
QString articleRowFetchSql(ArticleGrouping grouping = ArticleGrouping::Groups);

// The characters SEARCH_TEXT takes, the two "%" of the pattern included. The tree query casts it to
// 40 where it compares it with the 18-character article code; without the cast the engine would type
// it there as the code and end every longer pattern with a string truncation error.
inline constexpr int kSearchTextSize = 40;

// The LIKE pattern of a search text: "%" when the text holds nothing but blanks and control
// characters, otherwise the whole text (not trimmed) between two "%", its letters a to z in upper
// case. None when that pattern is longer than SEARCH_TEXT holds.
std::optional<QString> articleSearchPattern(const QString& text);

// The longest search text whose pattern fits, and the message that refuses a longer one.
inline constexpr int kLongestSearchText = kSearchTextSize - 2;
QString searchTextTooLongMessage();

// The ZALOGA parameter: 0 (only articles in stock) when the stock filter is checked and shown,
// otherwise -999 (articles with any stock above -999 or none recorded).
int articleStockParam(bool stockFilterChecked, bool stockFilterVisible);

} // namespace narocilo
