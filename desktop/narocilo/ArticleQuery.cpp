/*
 * Builds the article tree's SQL texts and parameter values without any window, so each is tested
 * alone. The two SQL builders choose their parent column and group table from an ArticleGrouping,
 * which groupingOfItem derives from the grouping box's item. articleSearchPattern and
 * articleStockParam give the SEARCH_TEXT and ZALOGA values that the tree query compares against.
 */
#include "desktop/narocilo/ArticleQuery.h"

namespace narocilo {
namespace {

// Between the parts of the tree query.
constexpr QStringView kSeparator = u"\n\r";

} // namespace

// Only item 0 gives Groups; any other item, including -1 for none, gives merchandise groups.
ArticleGrouping groupingOfItem(int prikaziPoItem) {
    return prikaziPoItem == 0 ? ArticleGrouping::Groups : ArticleGrouping::MerchandiseGroups;
}

QString articleTreeSql(ArticleGrouping grouping, bool limitRows) {
    const bool groups = grouping == ArticleGrouping::Groups;
    const QString parentColumn = groups ? QStringLiteral("a.GRUPA") : QStringLiteral("a.BLAGOVNA_SKUPINA");
    const QString groupTable = groups ? QStringLiteral("ZJ_GRUPA") : QStringLiteral("ZJ_BLAGOVNA");
    QString sql = QStringLiteral("select ");
    if (limitRows)
        sql += QStringLiteral(" first 10000 ");
    sql += QStringLiteral(" a.SIFRA_DOBAVITELJ, trim(cast(a.SIFRA as varchar(18))) as SIFRA, a.NAZIV, a.NAZIV2, "
                          "trim(cast(%1  as varchar(18))) as  parent, a.PRODAJNA_CENA, a.ZALOGA, a.RABAT, "
                          "a.RABAT_ART_KUP, a.PROSTO_C1 from ZJ_ARTIKEL a     ")
               .arg(parentColumn);
    sql += kSeparator;
    sql += QStringLiteral("left join %1 g on a.SIFRA_DOBAVITELJ = g.SIFRA_DOBAVITELJ and %2 = g.SIFRA")
               .arg(groupTable, parentColumn);
    sql += kSeparator;
    // With ZALOGA 0, only articles whose stock is above 0 match. With -999, any stock above -999
    // matches, and so does an article with no stock recorded.
    sql += QStringLiteral("where a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ and (upper(a.NAZIV) LIKE upper(:SEARCH_TEXT) "
                          "or upper(a.NAZIV2) LIKE upper(:SEARCH_TEXT) or a.SIFRA LIKE cast(:SEARCH_TEXT as varchar(40))) and "
                          "(a.ZALOGA > :ZALOGA or (:ZALOGA = -999 and a.ZALOGA IS NULL))");
    sql += kSeparator;
    sql += QStringLiteral("union");
    sql += kSeparator;
    // The group rows fill the first select's ten columns by position: supplier, code, name, an
    // empty NAZIV2, PARENT -1, NULL price, stock and both discounts, and an empty PROSTO_C1.
    sql += QStringLiteral("select SIFRA_DOBAVITELJ, trim(cast(SIFRA  as varchar(18))), NAZIV, '', cast(-1  as "
                          "varchar(18)), null, null, null, null, '' from %1 where SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ")
               .arg(groupTable);
    return sql;
}

QString articleRowFetchSql(ArticleGrouping grouping) {
    const QString parentColumn =
        grouping == ArticleGrouping::Groups ? QStringLiteral("a.GRUPA") : QStringLiteral("a.BLAGOVNA_SKUPINA");
    return QStringLiteral("select a.SIFRA_DOBAVITELJ, trim(cast(a.SIFRA as varchar(18))) as SIFRA, a.NAZIV, "
                          "trim(cast(%1  as varchar(18))) as  parent, a.PRODAJNA_CENA, a.ZALOGA, a.RABAT, "
                          "a.RABAT_ART_KUP from ZJ_ARTIKEL a     \r\n"
                          "left join ZJ_GRUPA g on a.SIFRA_DOBAVITELJ = g.SIFRA_DOBAVITELJ and a.GRUPA = g.SIFRA\r\n"
                          "WHERE a.SIFRA = :SIFRA AND a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\r\n"
                          "\r\n")
        .arg(parentColumn);
}

std::optional<QString> articleSearchPattern(const QString& text) {
    // A text counts as blank when no character is above the space, so tabs or line breaks alone
    // also give the match-everything pattern.
    bool onlyBlanks = true;
    for (QChar c : text)
        if (c > u' ') {
            onlyBlanks = false;
            break;
        }
    if (onlyBlanks)
        return QStringLiteral("%");
    // The length test is on the untrimmed text: 38 characters give a 40-character pattern and
    // pass, while 39 are refused.
    if (text.size() > kLongestSearchText)
        return std::nullopt;
    QString pattern = text;
    // Only a to z are raised here and every other character passes unchanged. For example, "ab-1"
    // gives "%AB-1%".
    for (QChar& c : pattern)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

QString searchTextTooLongMessage() {
    return QStringLiteral("Iskalni niz je predolg: vpišite največ %1 znakov.").arg(kLongestSearchText);
}

// Both conditions are needed for 0; a checked but hidden filter still gives -999.
int articleStockParam(bool stockFilterChecked, bool stockFilterVisible) {
    return stockFilterChecked && stockFilterVisible ? 0 : -999;
}

} // namespace narocilo
