// The article panel's query texts, search parameters, calculated fields and row styles; the query
// texts also run against a real local database.

#include "CaseName.h"
#include "QStringPrinter.h"
#include "TestDb.h"

#include "desktop/narocilo/ArticleQuery.h"
#include "desktop/narocilo/ArticleRows.h"
#include "desktop/narocilo/ArticleTree.h"
#include "desktop/narocilo/basket/LineDataSet.h"

#include <gtest/gtest.h>

using namespace narocilo;

namespace {

// ---- the tree query text ----

const QString kGroupColumns =
    " a.SIFRA_DOBAVITELJ, trim(cast(a.SIFRA as varchar(18))) as SIFRA, a.NAZIV, a.NAZIV2, trim(cast(a.GRUPA  as "
    "varchar(18))) as  parent, a.PRODAJNA_CENA, a.ZALOGA, a.RABAT, a.RABAT_ART_KUP, a.PROSTO_C1 from ZJ_ARTIKEL a     ";
// Same columns as kGroupColumns except that the parent comes from BLAGOVNA_SKUPINA instead of
// GRUPA. The comparison is exact, so every space is part of the expected text.
const QString kMerchandiseColumns =
    " a.SIFRA_DOBAVITELJ, trim(cast(a.SIFRA as varchar(18))) as SIFRA, a.NAZIV, a.NAZIV2, trim(cast(a.BLAGOVNA_SKUPINA  "
    "as varchar(18))) as  parent, a.PRODAJNA_CENA, a.ZALOGA, a.RABAT, a.RABAT_ART_KUP, a.PROSTO_C1 from ZJ_ARTIKEL a     ";
// Left joins, so an article whose group row is missing still comes back.
const QString kGroupJoin = "left join ZJ_GRUPA g on a.SIFRA_DOBAVITELJ = g.SIFRA_DOBAVITELJ and a.GRUPA = g.SIFRA";
const QString kMerchandiseJoin =
    "left join ZJ_BLAGOVNA g on a.SIFRA_DOBAVITELJ = g.SIFRA_DOBAVITELJ and a.BLAGOVNA_SKUPINA = g.SIFRA";
// The search pattern is matched, upper-cased, against both names, and against SIFRA cast to
// varchar(40). Stock must exceed :ZALOGA; with -999, rows whose ZALOGA is NULL also pass. A stock
// of exactly -999 never passes, since -999 > -999 fails and the value is not NULL.
const QString kCondition =
    "where a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ and (upper(a.NAZIV) LIKE upper(:SEARCH_TEXT) or upper(a.NAZIV2) LIKE "
    "upper(:SEARCH_TEXT) or a.SIFRA LIKE cast(:SEARCH_TEXT as varchar(40))) and (a.ZALOGA > :ZALOGA or (:ZALOGA = -999 and a.ZALOGA IS "
    "NULL))";
// The group rows take '-1' as their parent and null or empty values elsewhere. They are filtered
// only by supplier, not by search text or stock.
const QString kGroupSelect = "select SIFRA_DOBAVITELJ, trim(cast(SIFRA  as varchar(18))), NAZIV, '', cast(-1  as "
                             "varchar(18)), null, null, null, null, '' from ZJ_GRUPA where SIFRA_DOBAVITELJ = "
                             ":SIFRA_DOBAVITELJ";
const QString kMerchandiseSelect = "select SIFRA_DOBAVITELJ, trim(cast(SIFRA  as varchar(18))), NAZIV, '', cast(-1  "
                                   "as varchar(18)), null, null, null, null, '' from ZJ_BLAGOVNA where "
                                   "SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ";

// The parts are separated by LF followed by CR, in that order.
QString joined(const QString& head, const QString& columns, const QString& join, const QString& select) {
    const QString sep = "\n\r";
    return head + columns + sep + join + sep + kCondition + sep + "union" + sep + select;
}

struct SqlCase {
    std::string name;
    int item;
    bool limit;
    QString expected;
};

class TreeQueryText : public ::testing::TestWithParam<SqlCase> {};

// The item index chooses the grouping, and limit adds "first 10000".
TEST_P(TreeQueryText, IsBuiltPartByPart) {
    EXPECT_EQ(articleTreeSql(groupingOfItem(GetParam().item), GetParam().limit), GetParam().expected);
}

// In these cases only item 0 gives groups; items 1 and -1 both give merchandise groups.
INSTANTIATE_TEST_SUITE_P(
    Modes, TreeQueryText,
    ::testing::Values(
        SqlCase{"GroupsFirst10000", 0, true, joined("select  first 10000 ", kGroupColumns, kGroupJoin, kGroupSelect)},
        SqlCase{"GroupsAll", 0, false, joined("select ", kGroupColumns, kGroupJoin, kGroupSelect)},
        SqlCase{"MerchandiseFirst10000", 1, true,
                joined("select  first 10000 ", kMerchandiseColumns, kMerchandiseJoin, kMerchandiseSelect)},
        SqlCase{"MerchandiseAll", 1, false, joined("select ", kMerchandiseColumns, kMerchandiseJoin, kMerchandiseSelect)},
        SqlCase{"NoItemIsMerchandise", -1, false,
                joined("select ", kMerchandiseColumns, kMerchandiseJoin, kMerchandiseSelect)}),
    CaseName());

// ---- search parameters ----

struct PatternCase {
    std::string name;
    QString text;
    // std::nullopt stands for a text too long to search with.
    std::optional<QString> pattern;
};

class SearchPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(SearchPattern, Is) { EXPECT_EQ(articleSearchPattern(GetParam().text), GetParam().pattern); }

// Only a to z are upper-cased: "čep" gives "%čEP%". Inner and outer blanks are kept: " m8 " gives
// "% M8 %". A text of blanks or controls alone gives "%", even at 60 characters. One character
// over kLongestSearchText gives no pattern.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchPattern,
    ::testing::Values(PatternCase{"Empty", "", "%"}, PatternCase{"BlanksAndControls", " \t\r\n ", "%"},
                      PatternCase{"LowerCaseAsciiUpperCased", "vijak", "%VIJAK%"},
                      PatternCase{"NotTrimmed", " m8 ", "% M8 %"},
                      PatternCase{"OnlyAToZ", QString::fromUtf8("čep"), QString::fromUtf8("%čEP%")},
                      PatternCase{"LongestThatFits", QString(kLongestSearchText, 'x'),
                                  "%" + QString(kLongestSearchText, 'X') + "%"},
                      PatternCase{"OneTooLong", QString(kLongestSearchText + 1, 'x'), std::nullopt},
                      PatternCase{"LongBlanksStillAll", QString(60, ' '), "%"}),
    CaseName());

TEST(SearchPattern, TooLongMessageNamesTheLimit) {
    EXPECT_TRUE(searchTextTooLongMessage().contains(QString::number(kLongestSearchText)));
}

// Only 0 filters out stock at or below zero. -999 lets rows with a NULL stock through as well, as
// kCondition shows.
TEST(StockParam, ZeroOnlyWhenCheckedAndShown) {
    EXPECT_EQ(articleStockParam(true, true), 0);
    EXPECT_EQ(articleStockParam(true, false), -999);
    EXPECT_EQ(articleStockParam(false, true), -999);
    EXPECT_EQ(articleStockParam(false, false), -999);
}

// ---- calculated fields ----

struct PriceCase {
    std::string name;
    QVariant price, discount;
    QString text; // in the Slovenian currency format
};

class PriceLessDiscount : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceLessDiscount, InRegionalCurrency) {
    // The locale is passed in, so the result does not depend on the process default.
    const QLocale sl(QLocale::Slovenian, QLocale::Slovenia);
    EXPECT_EQ(priceLessDiscountText(GetParam().price, GetParam().discount, sl), GetParam().text);
}


// 12.5 less 10 % is 11.25, shown as "11,25" with a no-break space before €. A null discount is
// taken as none, and a null price as 0. 0.125 rounds up to 0,13. 1234.5 gets a '.' thousands
// separator.
INSTANTIATE_TEST_SUITE_P(
    Values, PriceLessDiscount,
    ::testing::Values(PriceCase{"TenPercentOf12_50", 12.5, 10.0, "11,25\u00a0€"},
                      PriceCase{"NoDiscount", 12.5, QVariant(), "12,50\u00a0€"},
                      PriceCase{"NullPrice", QVariant(), 10.0, "0,00\u00a0€"},
                      PriceCase{"HalfCentRoundsUp", 0.125, 0.0, "0,13\u00a0€"},
                      PriceCase{"ThousandsGrouped", 1234.5, 0.0, "1.234,50\u00a0€"},
                      PriceCase{"FullDiscount", 99.99, 100.0, "0,00\u00a0€"}),
    CaseName());

// Only the parent "-1" gives -1. An article gives 1 only when its stock is above zero; zero,
// negative and null stock give 0. Unlike articleRowStyle, the parent is not trimmed here, so " -1"
// is an article.
TEST(StockFlag, GroupRowsAreMinusOneArticlesByStock) {
    EXPECT_EQ(stockFlag("-1", 5.0), -1);
    EXPECT_EQ(stockFlag("G1", 5.0), 1);
    EXPECT_EQ(stockFlag("G1", 0.0), 0);
    EXPECT_EQ(stockFlag("G1", -3.0), 0);
    EXPECT_EQ(stockFlag("G1", QVariant()), 0);
    EXPECT_EQ(stockFlag(" -1", 5.0), 1); // only exactly "-1" is a group row
    EXPECT_EQ(stockFlagText(1), "DA");
    EXPECT_EQ(stockFlagText(0), "NE");
    EXPECT_EQ(stockFlagText(-1), "");
    EXPECT_EQ(stockFlagText(QVariant()), "");
}

// ---- row styles ----

struct StyleCase {
    std::string name;
    QString parent, rabatArtKup, prosto;
    ArticleRowStyle style;
};

class RowStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RowStyle, Is) {
    EXPECT_EQ(articleRowStyle(GetParam().parent, GetParam().rabatArtKup, GetParam().prosto), GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowStyle,
    ::testing::Values(StyleCase{"GroupWhateverElse", "-1", "1", "x", ArticleRowStyle::Root},
                      StyleCase{"GroupTrimmed", " -1 ", "", "", ArticleRowStyle::Root},
                      StyleCase{"PriceNotFetched", "G", "1", "", ArticleRowStyle::PriceNotOK},
                      StyleCase{"PriceFetched", "G", "0", "", ArticleRowStyle::PriceOK},
                      StyleCase{"FlagEmptyIsFetched", "G", "", "", ArticleRowStyle::PriceOK},
                      StyleCase{"FreeColumnWins", "G", "1", "akcija", ArticleRowStyle::ProstoC1Set},
                      StyleCase{"FreeColumnBlanksOnly", "G", "1", "   ", ArticleRowStyle::PriceNotOK}),
    CaseName());

// ---- the texts against a real database ----

class ArticleSqlOnDatabase : public ::testing::Test {
protected:
    // Each test gets its own temporary database. The connection must stay declared after db,
    // because it is built from db.params().
    testdb::TempDatabase db;
    data::Connection c{db.params()};

    // Supplier 2's rows check that supplier 1 is filtered on. A2 has a NULL stock and A3 a stock
    // of -999, which exercise the two halves of the stock condition.
    void SetUp() override {
        c.open();
        for (const char* sql : {
                 "INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G1', 'Vijaki')",
                 "INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G2', 'Matice')",
                 "INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (2, 'G1', 'Drugi')",
                 "INSERT INTO ZJ_BLAGOVNA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 7, 'Kovina')",
                 "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, GRUPA, BLAGOVNA_SKUPINA, "
                 "PRODAJNA_CENA, ZALOGA, RABAT, RABAT_ART_KUP) VALUES (1, 'A1', 'Vijak M8', 'inox', 'G1', 7, 12.5, 4, 10, 1)",
                 "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, BLAGOVNA_SKUPINA, ZALOGA) "
                 "VALUES (1, 'A2', 'Matica M8', 'G2', 7, NULL)",
                 "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, BLAGOVNA_SKUPINA, ZALOGA) "
                 "VALUES (1, 'A3', 'Podložka', 'G2', 7, -999)",
                 "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, ZALOGA) "
                 "VALUES (2, 'B1', 'Tuji vijak', 'G1', 3)",
             })
            data::Query(c, sql).execSQL();
    }

    // SIFRA → PARENT of every row the tree query gives.
    QMap<QString, QString> tree(int item, const QString& search, int zaloga) {
        // Always uses the limited query. The map keeps one PARENT per SIFRA, sorted by SIFRA.
        data::Query q(c, articleTreeSql(groupingOfItem(item), true));
        q.setParam("SIFRA_DOBAVITELJ", 1);
        q.setParam("SEARCH_TEXT", search);
        q.setParam("ZALOGA", zaloga);
        q.open();
        QMap<QString, QString> rows;
        for (q.first(); !q.eof(); q.next())
            rows.insert(q.fieldByName("SIFRA").asString(), q.fieldByName("PARENT").asString());
        return rows;
    }
};

TEST_F(ArticleSqlOnDatabase, GroupModeGivesTheSuppliersGroupsAndMatchingArticles) {
    const QMap<QString, QString> expected{{"G1", "-1"}, {"G2", "-1"}, {"A1", "G1"}, {"A2", "G2"}};
    // A3 drops out (-999 is not above -999), and B1 and the group "Drugi" belong to supplier 2. A2
    // stays in because its stock is NULL.
    EXPECT_EQ(tree(0, "%", -999), expected);
}

TEST_F(ArticleSqlOnDatabase, APatternLongerThanTheArticleCodeSearchesWithoutATruncationError) {
    const QMap<QString, QString> groupsOnly{{"G1", "-1"}, {"G2", "-1"}};
    // The pattern is kLongestSearchText + 2 characters long and is compared with SIFRA cast to
    // varchar(40). It matches no article, yet the group rows still come.
    EXPECT_EQ(tree(0, "%" + QString(kLongestSearchText, 'X') + "%", -999), groupsOnly);
    EXPECT_EQ(tree(0, "%VIJAK M8%", -999), (QMap<QString, QString>{{"G1", "-1"}, {"G2", "-1"}, {"A1", "G1"}}));
}

TEST_F(ArticleSqlOnDatabase, SearchAndStockFilterApplyToArticlesOnly) {
    EXPECT_EQ(tree(0, "%VIJAK%", -999), (QMap<QString, QString>{{"G1", "-1"}, {"G2", "-1"}, {"A1", "G1"}}));
    EXPECT_EQ(tree(0, "%A2%", -999), (QMap<QString, QString>{{"G1", "-1"}, {"G2", "-1"}, {"A2", "G2"}}));
    // With 0, only A1's stock of 4 passes. A2's NULL stock is dropped, because the NULL branch
    // needs -999.
    EXPECT_EQ(tree(0, "%", 0), (QMap<QString, QString>{{"G1", "-1"}, {"G2", "-1"}, {"A1", "G1"}}));
}

TEST_F(ArticleSqlOnDatabase, MerchandiseModeHangsArticlesUnderTheirMerchandiseGroup) {
    const QMap<QString, QString> expected{{"7", "-1"}, {"A1", "7"}, {"A2", "7"}};
    // Group 7 is the only root. The ZJ_GRUPA rows do not appear in this mode, and A3 is still
    // dropped by its stock.
    EXPECT_EQ(tree(1, "%", -999), expected);
}

// The row-fetch statement re-reads one article with the parent of the grouping the tree shows.
TEST_F(ArticleSqlOnDatabase, RowFetchReadsOneArticleWithTheParentOfItsGrouping) {
    // Both groupings read A1. The row-fetch statement carries neither NAZIV2 nor PROSTO_C1.
    for (const auto& [grouping, parent] : {std::pair{ArticleGrouping::Groups, "G1"},
                                           std::pair{ArticleGrouping::MerchandiseGroups, "7"}}) {
        data::Query q(c, articleRowFetchSql(grouping));
        q.setParam("SIFRA", "A1");
        q.setParam("SIFRA_DOBAVITELJ", 1);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName("PARENT").asString(), parent);
        EXPECT_DOUBLE_EQ(q.fieldByName("PRODAJNA_CENA").asFloat(), 12.5);
        EXPECT_EQ(q.fieldByName("RABAT_ART_KUP").asInteger(), 1);
        EXPECT_LT(q.fieldIndex("NAZIV2"), 0);
        EXPECT_LT(q.fieldIndex("PROSTO_C1"), 0);
    }
}

TEST_F(ArticleSqlOnDatabase, ArticleListHoldsOneSuppliersArticles) {
    data::Query q(c, basket::articleLookupSql());
    q.setParam("SIFRA_DOBAVITELJ", 1);
    q.open();
    // A1, A2 and A3 are counted: no stock filter applies here, and B1 is supplier 2's.
    EXPECT_EQ(q.recordCount(), 3);
    for (const char* f : {"SIFRA_DOBAVITELJ", "SIFRA", "NAZIV", "NAZIV2", "PRODAJNA_CENA", "STOPNJA_DDV", "ENOTA",
                          "ZALOGA", "RABAT", "RABAT_ART_KUP"})
        EXPECT_GE(q.fieldIndex(f), 0) << f;
}

TEST_F(ArticleSqlOnDatabase, TreeQueryComputesItsFieldsPerRow) {
    // A default-constructed QLocale copies the current default, so it can be restored afterwards.
    // The Slovenian texts below show that the fields were computed while the data set was opened.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    data::DataSet q(c);
    addArticleTreeFields(q);
    ArticleSearch search;
    search.supplier = 1;
    openArticleTree(q, search);
    QLocale::setDefault(before);
    QMap<QString, std::pair<int, QString>> rows; // SIFRA → ZalogaBool, CENA_Z_RABATOM
    for (int r = 0; r < q.recordCount(); ++r) {
        q.moveTo(r);
        rows.insert(q.fieldByName("SIFRA").asString(),
                    {q.fieldByName("ZalogaBool").asInteger(), q.fieldByName("CENA_Z_RABATOM").asString()});
    }
    // G1 is a group row, with flag -1 and no price text. A2's NULL stock gives 0, and its NULL
    // price gives 0,00 €.
    EXPECT_EQ(rows.value("G1"), std::make_pair(-1, QString()));
    EXPECT_EQ(rows.value("A1"), std::make_pair(1, QString("11,25\u00a0€")));
    EXPECT_EQ(rows.value("A2"), std::make_pair(0, QString("0,00\u00a0€")));
    // Four rows: G1, G2, A1 and A2.
    EXPECT_EQ(rows.size(), 4);
}

TEST_F(ArticleSqlOnDatabase, NoSupplierFindsNothing) {
    data::DataSet q(c);
    addArticleTreeFields(q);
    // With no supplier set, not even the group rows come back.
    openArticleTree(q, ArticleSearch{});
    EXPECT_EQ(q.recordCount(), 0);
}

} // namespace
