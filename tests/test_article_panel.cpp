// The order window's article panel: the search with its options, the tree it fills, the row
// colours, the popup with the real price, the count, the code-list refresh button and the search
// area's controls, on a local database filled from the supplier test server.

#include "ArticlePanelFixture.h"
#include "CaseName.h"

#include "desktop/narocilo/ArticleGroupingBox.h"
#include "desktop/narocilo/ArticleRows.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QHeaderView>
#include <QSignalSpy>
#include <QProgressBar>
#include <QToolButton>

namespace {

using testsupport::PrintTo;

class ArticlePanel : public ArticlePanelTest {
protected:
    // The demo catalogue of 40 articles in 8 groups, and one article of the shop's own whose code
    // holds lower-case letters and whose stock is unknown.
    void fillCatalogue() {
        // The 40 demo articles plus 'abc-1' make the 41 articles that an unfiltered search shows
        // throughout this file. Its NULL stock fails the `ZALOGA > 0` count in the stock-filter
        // test.
        fillFromServer();
        exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, BLAGOVNA_SKUPINA, PRODAJNA_CENA, "
             "ZALOGA, RABAT_ART_KUP) VALUES (1, 'abc-1', 'Ročaj poseben', 'G01', 1, 3, NULL, 1)");
    }
};

// ---- the search

struct SearchCase {
    std::string name;
    QString text;
    int count;
    // Listed in tree order. An empty list means no group node stays visible.
    QStringList groups; // the visible top-level nodes
};

class Search : public ArticlePanel, public testing::WithParamInterface<SearchCase> {};

// The eight article groups in tree order, expected whenever every group holds at least one match.
const QStringList kAllGroups{"G01", "G02", "G03", "G04", "G05", "G06", "G07", "G08"};

// The query holds one row per group plus one per matching article. With an empty box that is 8 +
// 41 = 49 records, so the record count less 8 equals the expected count.
TEST_P(Search, FindsTheArticlesUnderTheirGroupsAndHidesEmptyGroups) {
    fillCatalogue();
    openWindow(1);
    search(GetParam().text);
    EXPECT_EQ(shownCount(), GetParam().count);
    EXPECT_EQ(visibleGroups(), GetParam().groups);
    // Every group stays in the tree; the count leaves them out.
    EXPECT_EQ(model()->rowCount(), 8);
    EXPECT_EQ(query()->recordCount() - 8, GetParam().count);
}

// "00002" finds 11 articles: 000002 itself and 000020 to 000029. The article 'abc-1' is found by
// its name "Ročaj" but not by the lower-case text of its code.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    testing::Values(
        SearchCase{"EmptyBoxFindsEveryArticle", "", 41, kAllGroups},
        SearchCase{"BlanksOnlyFindEveryArticle", "   ", 41, kAllGroups},
        SearchCase{"LowerCaseNameInAnyCase", "vijak", 2, {"G05", "G07"}},
        SearchCase{"LowerCaseLettersBeyondAToZ", QString::fromUtf8("čopič"), 3, {"G01", "G03", "G07"}},
        SearchCase{"SecondName", QString::fromUtf8("kat. št. 10001"), 10, {"G01", "G02", "G03", "G04", "G05", "G06", "G07", "G08"}},
        SearchCase{"CodeWrittenAsStored", "00002", 11, {"G01", "G02", "G03", "G04", "G05", "G06", "G07", "G08"}},
        SearchCase{"LowerCaseCodeNeverMatchesThroughTheCode", "abc", 0, {}},
        SearchCase{"ButItsNameDoes", QString::fromUtf8("ročaj"), 1, {"G01"}},
        SearchCase{"NothingFound", "nikjer", 0, {}}),
    testsupport::CaseName());

// No search call here: opening the window alone fills the tree with all 41 articles.
TEST_F(ArticlePanel, TheFirstSearchRunsByItselfAfterTheWindowOpens) {
    fillCatalogue();
    openWindow(1);
    EXPECT_EQ(shownCount(), 41);
}

TEST_F(ArticlePanel, TypingAloneDoesNotSearchEnterDoes) {
    fillCatalogue();
    openWindow(1);
    type("vijak");
    settle();
    QTest::qWait(700); // longer than the delayed search's interval: typing starts no timer either
    EXPECT_EQ(shownCount(), 41);
    // Only Enter, or the search button below, runs the search on the typed text; the count drops
    // from 41 to the 2 matches for "vijak".
    QTest::keyClick(searchBox(), Qt::Key_Enter);
    settle();
    EXPECT_EQ(shownCount(), 2);
    // The button searches too.
    type("");
    QTest::mouseClick(child<QToolButton>("btnSearch"), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownCount(), 41);
}

TEST_F(ArticlePanel, TheStockFilterKeepsArticlesInStockOnly) {
    fillCatalogue();
    // The expected count is read from the table itself, so it follows whatever stock the server
    // delivered.
    const int inStock = scalar("SELECT COUNT(*) FROM ZJ_ARTIKEL WHERE SIFRA_DOBAVITELJ = 1 AND ZALOGA > 0").toInt();
    // There must be something for the filter to drop, or the later check could pass with the
    // filter doing nothing.
    ASSERT_LT(inStock, 41);
    openWindow(1);
    auto* box = child<QCheckBox>("cbZaloga");
    // Clicking the box's centre makes the click land on the check box and toggle it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    settle();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(shownCount(), inStock);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    settle();
    EXPECT_EQ(shownCount(), 41);
}

TEST_F(ArticlePanel, ASupplierThatHidesStockHidesTheFilterAndTurnsItOff) {
    fillCatalogue();
    // Setting 2 on the supplier is what hides the stock filter in the window.
    exec("UPDATE DOBAVITELJ SET ZALOGA_NASTAVITEV = 2 WHERE SIFRA = 1");
    openWindow(1);
    auto* box = child<QCheckBox>("cbZaloga");
    EXPECT_TRUE(box->isHidden());
    // The box is checked from code while hidden, and the next search still shows all 41, so a
    // hidden filter takes no part in the search.
    box->setChecked(true);
    search("");
    EXPECT_EQ(shownCount(), 41);
}

TEST_F(ArticlePanel, MerchandiseGroupsHoldTheArticlesByTheirMerchandiseGroup) {
    fillCatalogue();
    openWindow(1);
    auto* grouping = child<narocilo::ArticleGroupingBox>("cbPrikaziPo");
    const QList<QRadioButton*> items = grouping->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 2);
    // The point five pixels from the left edge, at half height, lies on the radio button's
    // indicator, so the click toggles it.
    QTest::mouseClick(items[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, items[1]->height() / 2));
    settle();
    EXPECT_EQ(grouping->currentIndex(), 1);
    EXPECT_EQ(shownCount(), 41);
    // Grouped by merchandise group, the demo articles fall under the five groups 1 to 5.
    EXPECT_EQ(visibleGroups(), (QStringList{"1", "2", "3", "4", "5"}));
    // Article 10 hangs under merchandise group 1 (10 % 5 + 1).
    const QModelIndex article = model()->indexOfRow(rowOf("000010"));
    // The parent node's SIFRA field holds the merchandise group's code, read through the dataset
    // row behind the tree index.
    EXPECT_EQ(model()->text(model()->datasetRow(article.parent()), "SIFRA"), "1");
    // And back to the article groups.
    QTest::mouseClick(items[0], Qt::LeftButton, Qt::NoModifier, QPoint(5, items[0]->height() / 2));
    settle();
    EXPECT_EQ(grouping->currentIndex(), 0);
    EXPECT_EQ(visibleGroups(), kAllGroups);
}

TEST_F(ArticlePanel, TheLimitOptionSearchesAgain) {
    fillCatalogue();
    openWindow(1);
    search("vijak");
    auto* limit = child<QCheckBox>("cbLimitRows");
    // The limit is on by default, so one click turns it off and starts a new search with the same
    // text.
    EXPECT_TRUE(limit->isChecked());
    QTest::mouseClick(limit, Qt::LeftButton, Qt::NoModifier, limit->rect().center());
    settle();
    EXPECT_FALSE(limit->isChecked());
    EXPECT_EQ(shownCount(), 2); // the same text, searched again without the limit
}

TEST_F(ArticlePanel, WithoutACurrentSupplierTheTreeIsEmpty) {
    fillCatalogue();
    // Supplier 0 stands for no current supplier: the query returns neither articles nor group
    // rows.
    openWindow(0);
    search("");
    EXPECT_EQ(shownCount(), 0);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(ArticlePanel, ASearchTextTooLongForThePatternIsRefusedAndTheTreeStays) {
    fillCatalogue();
    openWindow(1);
    search("vijak");
    // Earlier answers are dropped so that only the message of the long search is compared.
    answerer->texts.clear();
    // The pattern holds 40 characters, its two "%" among them.
    search(QString(39, QLatin1Char('x')));
    // 39 characters plus the two "%" make 41, one more than the pattern holds, so the search is
    // refused with this message.
    EXPECT_EQ(answerer->texts, QStringList{QStringLiteral("Iskalni niz je predolg: vpišite največ 38 znakov.")});
    // The refused search leaves the tree as "vijak" filled it, with its 2 articles.
    EXPECT_EQ(shownCount(), 2);
    answerer->texts.clear();
    // Longer than the article code, and still no truncation error.
    search(QString(38, QLatin1Char('x')));
    EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    // 38 characters plus two "%" fill the 40 exactly; the search runs and simply finds nothing.
    EXPECT_EQ(shownCount(), 0);
}

// ---- expansion by the number of articles

struct ExpansionCase {
    std::string name;
    int articles;
    bool expanded;
};

class Expansion : public ArticlePanel, public testing::WithParamInterface<ExpansionCase> {};

// Two groups share the articles by parity: odd i goes to 'A', even i to 'B'.
TEST_P(Expansion, BelowAHundredArticlesTheTreeOpensExpanded) {
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'A', 'Prva')");
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'B', 'Druga')");
    // Codes are zero-padded to three digits, S000 to S099, so each code is unique.
    for (int i = 0; i < GetParam().articles; ++i)
        exec(QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, ZALOGA) VALUES "
                            "(1, 'S%1', 'Artikel %1', '%2', 1)")
                 .arg(i, 3, 10, QLatin1Char('0'))
                 .arg(i % 2 ? 'A' : 'B'));
    openWindow(1);
    EXPECT_EQ(shownCount(), GetParam().articles);
    // Both group nodes must show the same state: all expanded at 99 articles, all collapsed at
    // 100.
    for (int g = 0; g < 2; ++g)
        EXPECT_EQ(tree()->isExpanded(model()->index(g, 0)), GetParam().expanded);
    // The tool buttons expand and collapse every group.
    QTest::mouseClick(child<QToolButton>(GetParam().expanded ? "ToolButton1" : "ToolButton2"), Qt::LeftButton);
    for (int g = 0; g < 2; ++g)
        EXPECT_EQ(tree()->isExpanded(model()->index(g, 0)), !GetParam().expanded);
}

// 99 and 100 sit on either side of the threshold at which the tree stops opening expanded.
INSTANTIATE_TEST_SUITE_P(Cases, Expansion,
                         testing::Values(ExpansionCase{"NinetyNine", 99, true},
                                         ExpansionCase{"Hundred", 100, false}),
                         testsupport::CaseName());

// ---- what the rows show

TEST_F(ArticlePanel, PriceLessDiscountInTheRegionalCurrencyFormat) {
    exec("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G', 'Skupina')");
    // 12.5 less 10 % is 12.5 × 0.9 = 11.25, shown as "11,25 €" with a non-breaking space before
    // the euro sign.
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, PRODAJNA_CENA, RABAT, ZALOGA) VALUES "
         "(1, 'R10', 'Z rabatom', 'G', 12.5, 10, 3)");
    // A NULL discount counts as none, so the full 12,50 € is shown. Stock 0 makes this row show
    // "NE".
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA, PRODAJNA_CENA, RABAT, ZALOGA) VALUES "
         "(1, 'R0', 'Brez rabata', 'G', 12.5, NULL, 0)");
    openWindow(1);
    EXPECT_EQ(cell("R10", "CENA_Z_RABATOM"), QString::fromUtf8("11,25\u00A0€"));
    EXPECT_EQ(cell("R0", "CENA_Z_RABATOM"), QString::fromUtf8("12,50\u00A0€"));
    // Group rows leave both the price and the stock columns empty.
    EXPECT_EQ(cell("G", "CENA_Z_RABATOM"), QString());
    EXPECT_EQ(cell("R10", "ZalogaBool"), "DA");
    EXPECT_EQ(cell("R0", "ZalogaBool"), "NE");
    EXPECT_EQ(cell("G", "ZalogaBool"), QString());
}

TEST_F(ArticlePanel, RowColoursFollowTheRowAndTheFetchedRealPrice) {
    fillCatalogue();
    // The supplier names the colour for rows whose PROSTO_C1 holds text, and that colour wins over
    // the price colour for 000002.
    exec("UPDATE DOBAVITELJ SET PROSTO_C1_COLOR = 'clYellow' WHERE SIFRA = 1");
    exec("UPDATE ZJ_ARTIKEL SET PROSTO_C1 = 'akcija' WHERE SIFRA = '000002'");
    // RABAT_ART_KUP 0 marks the price as already fetched, so 000003 takes the price-OK colour.
    // 000001 keeps its loaded value and the not-OK colour.
    exec("UPDATE ZJ_ARTIKEL SET RABAT_ART_KUP = 0 WHERE SIFRA = '000003'");
    openWindow(1);
    EXPECT_EQ(colourOf("G01"), narocilo::kRootColour);
    EXPECT_EQ(colourOf("000001"), narocilo::kPriceNotOKColour);
    EXPECT_EQ(colourOf("000003"), narocilo::kPriceOKColour);
    EXPECT_EQ(colourOf("000002"), QColor(Qt::yellow));
}

// ---- the popup and the real price

TEST_F(ArticlePanel, ThePopupOnAGroupOffersOnlyThePicture) {
    fillCatalogue();
    openWindow(1);
    QMenu* menu = popupOn("G03");
    // On a group node the real-price action is hidden, while the picture action stays.
    EXPECT_FALSE(item(menu, QString::fromUtf8("Preračunaj pravo ceno in rabat"))->isVisible());
    EXPECT_TRUE(item(menu, QString::fromUtf8("Pokaži sliko"))->isVisible());
    // Each popup is closed before the next one is opened.
    menu->close();
    menu = popupOn("000010");
    EXPECT_TRUE(item(menu, QString::fromUtf8("Preračunaj pravo ceno in rabat"))->isVisible());
    menu->close();
}

TEST_F(ArticlePanel, TheRealPriceRereadsOneRowInPlaceAndTurnsItGreen) {
    fillCatalogue();
    openWindow(1);
    search("00001");
    ASSERT_EQ(shownCount(), 11); // 000001 and 000010 to 000019
    // Two articles are selected, with 000010 clicked last, so the focus is on 000010.
    clickNode("000012");
    clickNode("000010", Qt::ControlModifier);
    const QModelIndex g03 = model()->indexOfRow(rowOf("G03"));
    // G03's expansion is recorded so that the row refresh can be shown to leave it as it was.
    const bool g03Expanded = tree()->isExpanded(g03);
    // A reread in place must emit no model reset; a reset would rebuild the tree and lose
    // expansion and focus.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    ASSERT_EQ(colourOf("000010"), narocilo::kPriceNotOKColour);
    const QString priceBefore = cell("000010", "PRODAJNA_CENA");

    choose(popupOn("000010"), QString::fromUtf8("Preračunaj pravo ceno in rabat"));

    EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    EXPECT_EQ(colourOf("000010"), narocilo::kPriceOKColour);
    // After the real price, RABAT_ART_KUP is 0 and the discount is 7.5, formatted by the current
    // locale.
    EXPECT_EQ(cell("000010", "RABAT_ART_KUP"), "0");
    EXPECT_EQ(cell("000010", "RABAT"), QLocale().toString(7.5));
    EXPECT_NE(cell("000010", "PRODAJNA_CENA"), priceBefore);
    EXPECT_EQ(resets.count(), 0) << "the whole tree was read again";
    EXPECT_EQ(tree()->isExpanded(g03), g03Expanded);
    EXPECT_EQ(tree()->focusedRow(), rowOf("000010"));
    // The basket's article list holds the new values too.
    auto* list = child<data::DataSet>("qArtZaloga2");
    ASSERT_TRUE(list->locate("SIFRA", "000010"));
    EXPECT_EQ(list->fieldByName("RABAT_ART_KUP").asInteger(), 0);
    EXPECT_DOUBLE_EQ(list->fieldByName("RABAT").asFloat(), 7.5);
}

// The order's price refresh moves the tree's dataset from line to line: the tree shows where it
// ended, and a node the user then focuses is the one the popup's actions act on.
TEST_F(ArticlePanel, AfterTheOrdersPriceRefreshTheActionsActOnTheFocusedNode) {
    fillCatalogue();
    // An open order (status 0) for supplier 1 whose only line is 000012; the price refresh ends on
    // that line.
    exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, DATUM) VALUES (7, 1, 0, CURRENT_DATE)");
    exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (1, 7, '000012', 1)");
    openWindow(1);
    search("00001");
    clickNode("000010");
    // Before the refresh, the dataset stands on the focused article.
    ASSERT_EQ(query()->recNo(), rowOf("000010"));

    QTest::mouseClick(actionButton(window.get(), QStringLiteral("acOsveziCeneNaNarocilu")), Qt::LeftButton);
    settle();
    ASSERT_EQ(cell("000012", "RABAT_ART_KUP"), "0");
    // The tree follows the dataset to where the refresh left it, 000012, both for the focus and as
    // the only selected row.
    EXPECT_EQ(tree()->focusedRow(), query()->recNo());
    EXPECT_EQ(tree()->focusedRow(), rowOf("000012"));
    EXPECT_EQ(tree()->selectedRowsInOrder(), std::vector<int>{rowOf("000012")});

    // The refresh changed only the order's article; 000010 still has RABAT_ART_KUP 1 before the
    // popup acts on it.
    ASSERT_EQ(cell("000010", "RABAT_ART_KUP"), "1");
    choose(popupOn("000010"), QString::fromUtf8("Preračunaj pravo ceno in rabat"));
    EXPECT_TRUE(answerer->texts.isEmpty()) << qPrintable(answerer->texts.join(u'|'));
    EXPECT_EQ(cell("000010", "RABAT_ART_KUP"), "0");
    // The new value reaches the table as well as the tree's row.
    EXPECT_EQ(scalar("SELECT RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = '000010'").toInt(), 0);
}

// One article added with automatic prices: its own row is read again, also when the dataset stands
// on another node (the focus left on a node the user deselected).
TEST_F(ArticlePanel, AddingOneArticleWithAutomaticPricesReReadsThatArticlesRow) {
    fillCatalogue();
    // An empty open order, so the added article becomes its only line.
    exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, DATUM) VALUES (7, 1, 0, CURRENT_DATE)");
    openWindow(1);
    search("00001");
    // With automatic prices on, adding to the order fetches the real price of the added article.
    child<QCheckBox>("cbAutoUpdatePrice")->setChecked(true);
    clickNode("000010");
    clickNode("000011", Qt::ControlModifier);
    clickNode("000011", Qt::ControlModifier); // deselected; the focus stays on it
    ASSERT_EQ(tree()->selectedRowsInOrder(), std::vector<int>{rowOf("000010")});
    // The dataset stands on 000011 while only 000010 is selected: the reread must follow the added
    // article, not the dataset's position.
    ASSERT_EQ(query()->recNo(), rowOf("000011"));

    QTest::mouseClick(actionButton(window.get(), QStringLiteral("acDodajVNarocilo")), Qt::LeftButton);
    settle();
    EXPECT_EQ(scalar("SELECT RABAT_ART_KUP FROM ZJ_ARTIKEL WHERE SIFRA = '000010'").toInt(), 0);
    EXPECT_EQ(cell("000010", "RABAT_ART_KUP"), "0");
    // 000011, not added, keeps its loaded value.
    EXPECT_EQ(cell("000011", "RABAT_ART_KUP"), "1");
    // Exactly one order line is written for the selected article.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZJ_NAR_KUPCI_KNJ WHERE ID_ZJ_NAR_KUPCI = 7 AND SIFRA = '000010'").toInt(), 1);
}

TEST_F(ArticlePanel, ARealPriceThatFailsIsShownAndTheRowStays) {
    fillCatalogue();
    openWindow(1);
    search("000010");
    // The test server answers the price request with this result text instead of a price.
    steer({.rezText = QStringLiteral("Cene trenutno ni mogoče izračunati.")});
    choose(popupOn("000010"), QString::fromUtf8("Preračunaj pravo ceno in rabat"));
    // The server's text is shown once, as it came.
    EXPECT_EQ(answerer->texts, QStringList{QStringLiteral("Cene trenutno ni mogoče izračunati.")});
    // The failure leaves both the colour and RABAT_ART_KUP as they were.
    EXPECT_EQ(colourOf("000010"), narocilo::kPriceNotOKColour);
    EXPECT_EQ(cell("000010", "RABAT_ART_KUP"), "1");
}

TEST_F(ArticlePanel, SelectedArticlesAreGivenInTheOrderTheUserSelectedThem) {
    fillCatalogue();
    openWindow(1);
    search("00001");
    // The selection order 15, 11, 13 differs from the row order 11, 13, 15, so sorting rows would
    // fail this check.
    clickNode("000015");
    clickNode("000011", Qt::ControlModifier);
    clickNode("000013", Qt::ControlModifier);
    std::vector<QString> codes;
    for (int row : window->selectedArticleRows())
        codes.push_back(query()->value(row, query()->fieldIndex("SIFRA")).toString());
    EXPECT_EQ(codes, (std::vector<QString>{"000015", "000011", "000013"}));
}

// ---- the search area

// The grouping's radio group as the frame restores it from the options file: an index beyond the
// items chooses none (which searches by merchandise groups), and each change is told once.
TEST(ArticleGroupingBox, ChoosesByIndexAndNoneOutsideTheItems) {
    // The box starts with no item chosen, so its current index is -1.
    narocilo::ArticleGroupingBox box(QStringLiteral("Prikaži po"), {QStringLiteral("a"), QStringLiteral("b")});
    QList<int> told;
    QObject::connect(&box, &narocilo::ArticleGroupingBox::currentIndexChanged, [&](int i) { told << i; });
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.count(), 2);
    // Tracing the pairs: 1 is told once, and setting 1 again is not told. Then 5 gives -1 (told),
    // -1 again is not told, 0 is told, and -7 gives -1 (told). That makes the list checked at the
    // end.
    for (const auto& [set, current] : {std::pair{1, 1}, std::pair{1, 1}, std::pair{5, -1}, std::pair{-1, -1},
                                       std::pair{0, 0}, std::pair{-7, -1}}) {
        box.setCurrentIndex(set);
        EXPECT_EQ(box.currentIndex(), current) << set;
        int checked = 0;
        for (QRadioButton* b : box.findChildren<QRadioButton*>())
            checked += b->isChecked();
        // At most one radio button is checked, and none when the index is -1.
        EXPECT_EQ(checked, current < 0 ? 0 : 1) << set;
    }
    EXPECT_EQ(told, (QList<int>{1, -1, 0, -1}));
}

TEST_F(ArticlePanel, TheSearchAreaHoldsItsControlsWithTheirCaptionsAndDefaults) {
    // With no supplier, the controls show their defaults only.
    openWindow(0);
    EXPECT_EQ(child<QCheckBox>("cbZaloga")->text(), "Samo artikli z zalogo");
    EXPECT_FALSE(child<QCheckBox>("cbZaloga")->isChecked());
    EXPECT_EQ(child<QCheckBox>("cbLimitRows")->text(), QString::fromUtf8("Prikaži samo prvih 10.000 artiklov"));
    EXPECT_TRUE(child<QCheckBox>("cbLimitRows")->isChecked());
    EXPECT_EQ(child<QCheckBox>("cbAutoUpdatePrice")->text(),
              QString::fromUtf8("Avtomatsko osveži ceno pri prenosu v naročilo"));
    EXPECT_FALSE(child<QCheckBox>("cbAutoUpdatePrice")->isChecked());
    auto* grouping = child<narocilo::ArticleGroupingBox>("cbPrikaziPo");
    EXPECT_EQ(grouping->title(), QString::fromUtf8("Prikaži po"));
    EXPECT_EQ(grouping->currentIndex(), 0);
    QStringList items;
    for (QRadioButton* b : grouping->findChildren<QRadioButton*>())
        items << b->text();
    EXPECT_EQ(items, (QStringList{"skupinah", "blagovnih skupinah"}));
    EXPECT_EQ(child<QToolButton>("btnSearch")->text(), QString::fromUtf8("Išči"));
    // The refresh button keeps a fixed 129 by 45 pixel size.
    EXPECT_EQ(child<QToolButton>("btnRefresh")->size(), QSize(129, 45));
    // The progress bar stays hidden until a refresh runs.
    EXPECT_TRUE(child<QProgressBar>("progressPrenos")->isHidden());
    EXPECT_TRUE(searchBox()->text().isEmpty());
    QStringList captions;
    for (auto* h : tree()->findChildren<QHeaderView*>())
        for (int c = 0; c < model()->columnCount(); ++c)
            if (!h->isSectionHidden(c))
                captions << model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Naziv", "Cena z rab.", QString::fromUtf8("Šifra"), "Zaloga", "Prod. c.", "Rabat",
                                     "Prosto", "Naziv2"}));
}

} // namespace
