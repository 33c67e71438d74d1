// The order lines as the basket shows them: looked-up and calculated values on a real database,
// the line grid's texts, colours, columns and footer, and the line operations of the actions.
#include "BasketTestSupport.h"
#include "TestDb.h"

#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "tests/CaseName.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>

#include <gtest/gtest.h>

using data::DataSet;
using namespace basket;

namespace {

// Supplier 1's three articles: A1 in stock with a rebate, B2 out of stock whose price is not fetched
// yet (RABAT_ART_KUP 1), C3 without a unit.
void addArticles(data::Connection& c) {
    // The values behind later worked numbers are as follows. A1 costs 10 with a 20% rebate, 5 in
    // stock, VAT class 0, and is the only article with NAZIV2. B2 costs 5.5 with no rebate, 0 in
    // stock and VAT class 1. C3 costs 100 with a 50% rebate, 10 in stock and VAT class 2.
    for (const char* sql :
         {"INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, NAZIV2, ENOTA, PRODAJNA_CENA, RABAT, ZALOGA, "
          "STOPNJA_DDV, RABAT_ART_KUP) VALUES (1, 'A1', 'Vijak', 'M6', 'kos', 10, 20, 5, 0, 0)",
          "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, ENOTA, PRODAJNA_CENA, RABAT, ZALOGA, "
          "STOPNJA_DDV, RABAT_ART_KUP) VALUES (1, 'B2', 'Matica', 'kos', 5.5, 0, 0, 1, 1)",
          "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA, RABAT, ZALOGA, STOPNJA_DDV) "
          "VALUES (1, 'C3', 'Podložka', 100, 50, 10, 2)"})
        data::Query(c, QString::fromUtf8(sql)).execSQL();
}

class Lines : public ::testing::Test {
protected:
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet articles{conn};
    DataSet lines{conn};
    data::DataSource dsLines{&lines};
    // The first line appended in a test gets AUTO_ID 100, which is what
    // AddingANewArticleStoresALineWithOne reads back.
    int nextKey = 100;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        addArticles(conn);
        // A second supplier also has an A1, priced 99. Line A1 must still show supplier 1's price
        // of 10.
        exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA) VALUES (2, 'A1', 'Tuj', 99)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (1, 7, 'A1', 3)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (2, 7, 'B2', 2)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (3, 7, 'X9', 4)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (4, 8, 'A1', 1)");
        // There are two statements: the whole lookup, and a per-row fetch that refreshRecord uses
        // to re-read a single article.
        articles.setQuery(articleLookupSql());
        articles.setRowFetchSql(articleRowSql());
        articles.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 1);
        articles.open();
        setUpLines(lines, articles);
        // The handler runs for every new record, including those created inside addArticle. It
        // gives each one the next key and makes it belong to order 7.
        QObject::connect(&lines, &DataSet::newRecord, [this] {
            lines.setFieldValue(QStringLiteral("AUTO_ID"), nextKey++);
            lines.setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), 7);
        });
        lines.setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), 7);
        lines.open();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void exec(const char* sql) {
        data::Query q(conn, QString::fromUtf8(sql));
        q.execSQL();
    }
    // Reads a row by index without moving the data set's cursor.
    QVariant at(int row, const char* field) const { return lines.value(row, lines.fieldIndex(QLatin1String(field))); }
    // Queries the table directly, so it returns what was actually posted rather than the data
    // set's buffer.
    double storedQuantity(int autoId) {
        data::Query q(conn, QStringLiteral("SELECT KOLICINA FROM ZJ_NAR_KUPCI_KNJ WHERE AUTO_ID = %1").arg(autoId));
        q.open();
        return q.value(0, 0).toDouble();
    }
};

// A1 times 3 gives a selling value of 30, and after the 20% rebate a value of 24. VAT class 0 adds
// 22%, so 24 * 1.22 = 29.28. B2 times 2 gives 11 with VAT class 1 at 9.5%, so 11 * 1.095 = 12.045.
// A1's stock of 5 covers the 3 ordered. RecNo counts from 1.
TEST_F(Lines, HoldTheOrdersLinesWithTheirArticlesValues) {
    ASSERT_EQ(lines.recordCount(), 3);
    EXPECT_EQ(at(0, "NAZIV_ART").toString(), QStringLiteral("Vijak"));
    EXPECT_EQ(at(0, "NAZIV2_ART").toString(), QStringLiteral("M6"));
    EXPECT_EQ(at(0, "Enota").toString(), QStringLiteral("kos"));
    EXPECT_EQ(at(0, "prodajna_cena").toDouble(), 10.0) << "the current supplier's article, not another's";
    EXPECT_NEAR(at(0, "prodajna_vrednost").toDouble(), 30, 1e-9);
    EXPECT_NEAR(at(0, "vrednost").toDouble(), 24, 1e-9);
    EXPECT_NEAR(at(0, "vrednost_z_ddv").toDouble(), 29.28, 1e-9);
    EXPECT_EQ(at(0, "ZalogaBool").toInt(), 1);
    EXPECT_EQ(at(0, "RABAT_ART_KUP").toInt(), 0);
    EXPECT_NEAR(at(1, "StopnjaDDVOpis").toDouble(), 9.5, 1e-9);
    EXPECT_NEAR(at(1, "vrednost_z_ddv").toDouble(), 12.045, 1e-9);
    EXPECT_EQ(at(2, "RecNo").toInt(), 3);
}

// X9 has no article, so its looked-up fields are null and its value is 0. The VAT rate falls back
// to 22. The stock left is 0 - 4 = -4, so the line counts as short and gets the no-stock colour
// even in status 0.
TEST_F(Lines, ALineWhoseArticleIsGoneComputesWithZeros) {
    EXPECT_TRUE(at(2, "NAZIV_ART").isNull());
    EXPECT_TRUE(at(2, "prodajna_cena").isNull());
    EXPECT_EQ(at(2, "vrednost").toDouble(), 0.0);
    EXPECT_EQ(at(2, "StopnjaDDVOpis").toDouble(), 22.0);
    EXPECT_EQ(at(2, "ZalogaBool").toInt(), 0);
    EXPECT_EQ(at(2, "RazlikaZaloga").toDouble(), -4.0);
    EXPECT_EQ(lineCellText(QStringLiteral("NAZIV_ART"), at(2, "NAZIV_ART")), QString());
    EXPECT_EQ(lineCellText(QStringLiteral("StopnjaDDVOpis"), at(2, "StopnjaDDVOpis")), QStringLiteral("22,00"));
    EXPECT_EQ(lineCellText(QStringLiteral("ZalogaBool"), at(2, "ZalogaBool")), QStringLiteral("NE"));
    EXPECT_EQ(lineCellColour(lineStyle(0, at(2, "RazlikaZaloga").toDouble()), QStringLiteral("SIFRA")),
              NoStockColour);
}

// B2 now costs 12 with its price fetched. articles row 1 is B2. Re-reading that one article
// changes only line row 1, which becomes 2 * 12 = 24 with RABAT_ART_KUP 0. Row 0 keeps its own 24.
TEST_F(Lines, AReReadArticleRecomputesTheLinesThatShowIt) {
    exec("UPDATE ZJ_ARTIKEL SET PRODAJNA_CENA = 12, RABAT = 0, RABAT_ART_KUP = 0 WHERE SIFRA = 'B2'");
    QList<int> changed;
    QObject::connect(&dsLines, &data::DataSource::rowChanged, [&](int row) { changed << row; });
    articles.moveTo(1);
    ASSERT_TRUE(articles.refreshRecord());
    EXPECT_EQ(changed, QList<int>{1});
    EXPECT_NEAR(at(1, "vrednost").toDouble(), 24, 1e-9);
    EXPECT_EQ(at(1, "RABAT_ART_KUP").toInt(), 0);
    EXPECT_NEAR(at(0, "vrednost").toDouble(), 24, 1e-9);
}

// The locale defaults to Slovenian, so only the foreign cases need to name one.
struct TextCase {
    const char* name;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
    const char* field;
    QVariant value;
    QString expected;
    QLocale::Language language = QLocale::Slovenian;
    QLocale::Territory territory = QLocale::Slovenia;
};

class CellText : public testing::TestWithParam<TextCase> {};

TEST_P(CellText, InTheUsersFormat) {
    const QLocale user(GetParam().language, GetParam().territory);
    EXPECT_EQ(lineCellText(QLatin1String(GetParam().field), GetParam().value, user), GetParam().expected);
}

// Positions get a trailing dot. VAT rates use two decimals, and a rate of 0 shows with no leading
// zero (",00" or ".00"). Money gets grouping plus a no-break space and € in both Slovenian and
// German. Quantities use only the decimals they need, with the locale's grouping. A null value
// shows as empty text.
INSTANTIATE_TEST_SUITE_P(
    LineGrid, CellText,
    testing::Values(TextCase{"Position", "RecNo", 3, "3."},
                    TextCase{"VatClassZero", "StopnjaDDVOpis", 22.0, "22,00"},
                    TextCase{"VatClassOne", "StopnjaDDVOpis", 9.5, "9,50"},
                    TextCase{"VatClassTwo", "StopnjaDDVOpis", 0.0, ",00"},
                    TextCase{"InStock", "ZalogaBool", 1, "DA"},
                    TextCase{"NotInStock", "ZalogaBool", 0, "NE"},
                    TextCase{"Money", "vrednost_z_ddv", 1234.5, QStringLiteral("1.234,50\u00a0€")},
                    TextCase{"Quantity", "KOLICINA", 2.5, "2,5"},
                    TextCase{"LargeQuantity", "KOLICINA", 1234.5, "1.234,5"},
                    TextCase{"Empty", "prodajna_cena", QVariant(), ""},
                    TextCase{"GermanMoney", "vrednost", 1234.5, QStringLiteral("1.234,50\u00a0€"), QLocale::German,
                             QLocale::Germany},
                    TextCase{"GermanVat", "StopnjaDDVOpis", 9.5, "9,50", QLocale::German, QLocale::Germany},
                    TextCase{"EnglishQuantity", "KOLICINA", 1234.5, "1,234.5", QLocale::English,
                             QLocale::UnitedStates},
                    TextCase{"EnglishVatClassTwo", "StopnjaDDVOpis", 0.0, ".00", QLocale::English,
                             QLocale::UnitedStates}),
    CaseName());

struct ColourCase {
    const char* name;
    friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
    int status;
    double left; // RazlikaZaloga
    const char* field;
    // The expected colour is named rather than stored, because some colours come from functions
    // and are compared in the switch below.
    enum { None, NotActive, NoStock, Quantity } expected;
};

class CellColour : public testing::TestWithParam<ColourCase> {};

// From the cases: in status 0 a short line colours every cell, the quantity included, with the
// no-stock colour; otherwise only KOLICINA is coloured. In status 1 a line in stock is not-active
// and a short one is no-stock. In status 20 a line is not-active even when short.
TEST_P(CellColour, FollowsTheRuleThenTheQuantityColumn) {
    const ColourCase& c = GetParam();
    const QColor colour = lineCellColour(lineStyle(c.status, c.left), QLatin1String(c.field));
    switch (c.expected) {
    case ColourCase::None:
        EXPECT_FALSE(colour.isValid());
        break;
    case ColourCase::NotActive:
        EXPECT_EQ(colour, notActiveColour());
        break;
    case ColourCase::NoStock:
        // The no-stock colour is checked against its literal RGB value rather than against
        // NoStockColour.
        EXPECT_EQ(colour, QColor(254, 177, 177));
        break;
    case ColourCase::Quantity:
        EXPECT_EQ(colour, quantityColour());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineGrid, CellColour,
    testing::Values(ColourCase{"PreparationInStock", 0, 2, "SIFRA", ColourCase::None},
                    ColourCase{"PreparationInStockQuantity", 0, 2, "KOLICINA", ColourCase::Quantity},
                    ColourCase{"PreparationShort", 0, -1, "SIFRA", ColourCase::NoStock},
                    ColourCase{"PreparationShortQuantity", 0, -1, "KOLICINA", ColourCase::NoStock},
                    ColourCase{"ForSendingInStock", 1, 2, "SIFRA", ColourCase::NotActive},
                    ColourCase{"ForSendingShort", 1, -1, "NAZIV_ART", ColourCase::NoStock},
                    ColourCase{"ConfirmedInStock", 20, 2, "SIFRA", ColourCase::NotActive},
                    ColourCase{"ConfirmedShort", 20, -1, "KOLICINA", ColourCase::NotActive}),
    CaseName());

// The footer counts rows under RecNo and sums the money and quantity columns. Quantities sum to 3
// + 2 + 4 = 9, selling values to 30 + 11 + 0 = 41, and values to 24 + 11 + 0 = 35. SIFRA gets no
// total. The model tester stops on the first inconsistent model signal during the edits below.
TEST_F(Lines, FooterSumsAndCountsTheRowsThroughEveryChange) {
    ui::DataGrid grid(&dsLines, lineColumns());
    QAbstractItemModelTester tester(grid.dataModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    LineGridFooter footer(&grid);
    // Constructed after SetUp has made Slovenian the default, so it formats currency the way the
    // footer does.
    const QLocale sl;
    EXPECT_EQ(footer.textUnder(QStringLiteral("RecNo")), QStringLiteral("3"));
    EXPECT_EQ(footer.textUnder(QStringLiteral("KOLICINA")), QStringLiteral("9"));
    EXPECT_EQ(footer.textUnder(QStringLiteral("prodajna_vrednost")), sl.toCurrencyString(41.0));
    EXPECT_EQ(footer.textUnder(QStringLiteral("vrednost")), sl.toCurrencyString(35.0));
    EXPECT_EQ(footer.textUnder(QStringLiteral("vrednost_z_ddv")), sl.toCurrencyString(29.28 + 12.045));
    EXPECT_EQ(footer.textUnder(QStringLiteral("SIFRA")), QString());

    lines.moveTo(1);
    // B2 rises to 3, so the quantities sum to 10 and the selling values to 30 + 16.5 = 46.5.
    // Deleting X9, quantity 4, then leaves 2 rows and a quantity of 6.
    setQuantity(lines, 3);
    EXPECT_EQ(footer.textUnder(QStringLiteral("KOLICINA")), QStringLiteral("10"));
    EXPECT_EQ(footer.textUnder(QStringLiteral("prodajna_vrednost")), sl.toCurrencyString(46.5));
    lines.moveTo(2);
    lines.deleteRecord();
    EXPECT_EQ(footer.textUnder(QStringLiteral("RecNo")), QStringLiteral("2"));
    EXPECT_EQ(footer.textUnder(QStringLiteral("KOLICINA")), QStringLiteral("6"));
    addArticle(lines, QStringLiteral("C3"));
    EXPECT_EQ(footer.textUnder(QStringLiteral("RecNo")), QStringLiteral("3"));
    // Adding C3 with quantity 1 adds 100 * 0.5 = 50 to B2's new 16.5 and A1's 24.
    EXPECT_EQ(footer.textUnder(QStringLiteral("vrednost")), sl.toCurrencyString(24 + 16.5 + 50));
}

TEST_F(Lines, PositionsFollowTheRowsAndALineBeingAddedShowsOne) {
    ui::DataGrid grid(&dsLines, lineColumns());
    // Column 1 of the grid is RecNo ("Zap. st."). lineCell gives the text the grid paints, which
    // is not the same as the raw model value.
    auto shown = [&](int row) { return lineCell(grid, grid.model()->index(row, 1), 0)->text; };
    EXPECT_EQ(shown(2), QStringLiteral("3."));
    EXPECT_EQ(at(2, "RecNo").toInt(), 3);

    // While the appended line is unposted it reports position 1. Posting gives it its real
    // position, 4.
    lines.append();
    lines.setFieldValue(QStringLiteral("SIFRA"), QStringLiteral("C3"));
    EXPECT_EQ(at(3, "RecNo").toInt(), 1) << "a line being appended reports no position of its own";
    EXPECT_EQ(shown(3), QStringLiteral("1."));
    lines.post();
    EXPECT_EQ(at(3, "RecNo").toInt(), 4);
    EXPECT_EQ(shown(3), QStringLiteral("4."));

    // Deleting the first line renumbers the rest, so the positions stay 1., 2., 3.
    lines.moveTo(0);
    lines.deleteRecord();
    EXPECT_EQ(shown(0), QStringLiteral("1."));
    EXPECT_EQ(shown(2), QStringLiteral("3.")) << "the lines below a deleted one move up a position";
}

TEST_F(Lines, RealPriceIsTickedForAFetchedPrice) {
    ui::DataGrid grid(&dsLines, lineColumns());
    // The third column from the end is RABAT_ART_KUP ("Prava cena"). The assertion guards that
    // offset.
    const int column = int(lineColumns().size()) - 3;
    ASSERT_EQ(grid.dataModel()->columns()[column].field, QStringLiteral("RABAT_ART_KUP"));
    // The tick is the inverse of the stored flag. A1 has 0 and is checked, B2 has 1 and is
    // unchecked, and a line with no article is unchecked.
    EXPECT_EQ(grid.model()->index(0, column).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(grid.model()->index(1, column).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(grid.model()->index(2, column).data(Qt::CheckStateRole), Qt::Unchecked) << "no article";
    EXPECT_TRUE(lineCell(grid, grid.model()->index(0, column), 0)->checkBox);
}

struct AddCase {
    const char* name;
    friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
    double stored;
    double after;
};

class AddExisting : public Lines, public testing::WithParamInterface<AddCase> {};

// Adding an article that the order already has creates no line. It moves to that line (row 1),
// posts, and stores its rounded quantity plus one. 2 gives 3, 2.5 gives 3 and 3.5 gives 5, so
// halves round to the even neighbour before the one is added.
TEST_P(AddExisting, RaisesTheRoundedQuantityByOne) {
    // %1 without L formats the double with a dot, so the SQL literal stays valid under the
    // Slovenian default. Reopening the data set picks up the changed quantity.
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI_KNJ SET KOLICINA = %1 WHERE AUTO_ID = 2")
             .arg(GetParam().stored)
             .toUtf8()
             .constData());
    lines.open();
    addArticle(lines, QStringLiteral("B2"));
    EXPECT_EQ(lines.recordCount(), 3);
    EXPECT_EQ(lines.recNo(), 1);
    EXPECT_EQ(storedQuantity(2), GetParam().after);
    EXPECT_EQ(lines.state(), data::DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Lines, AddExisting,
                         testing::Values(AddCase{"Two", 2, 3}, AddCase{"TwoAndAHalf", 2.5, 3},
                                         AddCase{"ThreeAndAHalf", 3.5, 5}),
                         CaseName());

// C3 is new to the order, so it is appended as row 3, gets AUTO_ID 100 from the newRecord handler,
// and is stored with quantity 1. findLine gives the row of a code, or -1 when no line matches it
// exactly.
TEST_F(Lines, AddingANewArticleStoresALineWithOne) {
    addArticle(lines, QStringLiteral("C3"));
    ASSERT_EQ(lines.recordCount(), 4);
    EXPECT_EQ(lines.recNo(), 3);
    EXPECT_EQ(at(3, "RecNo").toInt(), 4);
    EXPECT_EQ(at(3, "NAZIV_ART").toString(), QStringLiteral("Podložka"));
    EXPECT_EQ(storedQuantity(100), 1.0);
    EXPECT_EQ(findLine(lines, QStringLiteral("C3")), 3);
    EXPECT_EQ(findLine(lines, QStringLiteral("c3")), -1) << "codes are compared exactly";
}

struct SupplierCase {
    const char* name;
    friend void PrintTo(const SupplierCase& c, std::ostream* os) { *os << c.name; }
    int stockMode;
    bool hideDiscounts;
    QStringList hidden;
};

class SupplierColumns : public Lines, public testing::WithParamInterface<SupplierCase> {};

// Collects the fields of hidden columns in grid order. In all three cases the two key fields,
// prodajna_vrednost and vrednost_z_ddv are hidden. Stock mode 0 hides the yes/no stock column,
// mode 1 hides the quantity stock columns, and mode 2 hides both. Hiding discounts also hides the
// rebate, the value and the VAT rate.
TEST_P(SupplierColumns, FollowTheSuppliersSettings) {
    ui::DataGrid grid(&dsLines, lineColumns());
    applySupplierToLineGrid(&grid, GetParam().stockMode, GetParam().hideDiscounts);
    QStringList hidden;
    const auto& columns = grid.dataModel()->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (grid.isColumnHidden(c))
            hidden << columns[c].field;
    EXPECT_EQ(hidden, GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SupplierColumns,
    testing::Values(
        SupplierCase{"Quantities", 0, false,
                     {"ID_ZJ_NAR_KUPCI", "AUTO_ID", "prodajna_vrednost", "vrednost_z_ddv", "ZalogaBool"}},
        SupplierCase{"InStockYesOrNo", 1, false,
                     {"ID_ZJ_NAR_KUPCI", "AUTO_ID", "prodajna_vrednost", "vrednost_z_ddv", "Zaloga", "RazlikaZaloga"}},
        SupplierCase{"NoStockHiddenDiscounts", 2, true,
                     {"ID_ZJ_NAR_KUPCI", "AUTO_ID", "rabat", "prodajna_vrednost", "vrednost", "StopnjaDDVOpis",
                      "vrednost_z_ddv", "Zaloga", "ZalogaBool", "RazlikaZaloga"}}),
    CaseName());

TEST_F(Lines, GridColumnsCaptionsAndAClickSelectsTheLine) {
    ui::DataGrid grid(&dsLines, lineColumns());
    styleLineGrid(&grid, grid.font(), [] { return 0; });
    grid.resize(900, 300);
    // The grid must be shown and sized before visualRect gives a real cell to click.
    grid.show();
    QStringList captions;
    for (const ui::GridColumn& c : grid.dataModel()->columns())
        captions << c.caption;
    // There are 21 columns, three of them with no caption.
    EXPECT_EQ(captions, (QStringList{"", "Zap. st.", "", "Šifra", "Naziv", "Količina", "Dobavljena kol.",
                                     "Pred. dobava", "Enota", "Prodajna cena", "Rabat", "Prodajna vrednost",
                                     "Vrednost (z rabatom)", "DDV", "Vrednost z DDV", "Zaloga", "Zaloga",
                                     "Še dovoljena zaloga", "Prava cena", "Opomba", "Naziv 2"}));
    EXPECT_GE(grid.horizontalHeader()->height(), 50);
    EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(166, 202, 240));
    const QRect cell = grid.visualRect(grid.model()->index(2, 3));
    // Clicking a cell in row 2 moves the lines' cursor there, and Up moves it back to row 1, so
    // the grid's current row drives the data set.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(lines.recNo(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(lines.recNo(), 1);
}

} // namespace

// ---- The basket in the order window, on the local store.

#include "OrderWindowTest.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

// Supplier 1 (set up; its server's port is closed, so the open-lines request finds nothing to
// show) with three articles; order 8 in status 0 with a line of A1 and one of an article that is
// gone, order 7 in status 1 with a line short of stock and one in stock and the server's
// plain-text note.
class Basket : public OfflineOrderWindowTest {
protected:
    // Modals are not answered automatically. Line keys start at 40, so the first new line gets 41.
    Basket()
        : OfflineOrderWindowTest({.slovenian = true, .orderKeysFrom = 0, .lineKeysFrom = 40, .windowSize = {1400, 700},
                                  .answerModals = false}) {}

    void SetUp() override {
        OfflineOrderWindowTest::SetUp();
        // The supplier shows stock as quantities and does not hide discounts. The tests that need
        // other settings change this row and reopen the window.
        testdb::SupplierRow{.sifra = 1,
                            .host = QStringLiteral("127.0.0.1"),
                            .port = deadPort,
                            .naziv = QStringLiteral("Dobavitelj"),
                            .vseNastavljeno = 1,
                            .zalogaNastavitev = 0,
                            .skrijRabate = 0}
            .insert(store.dm.ADConnection);
        addArticles(store.dm.ADConnection);
        exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, BESEDILO) "
             "VALUES (7, 1, 1, 'Prejeto.' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Dobava v petek')");
        exec("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (8, 1, 0)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (1, 7, 'B2', 2)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (2, 7, 'C3', 1)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (3, 8, 'A1', 3)");
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA) VALUES (4, 8, 'X9', 4)");
        // In the order list, order 8 is row 0 and is current after opening, while order 7 is row
        // 1.
        chooseCurrentSupplier(1);

        openWindow();
    }
    // Waits up to 5 s for the window to take up the current supplier before finding its widgets by
    // object name. Calling it again makes a new window that reads the supplier's settings afresh.
    void openWindow() {
        makeWindow(OrderDialogs{nullptr, noteDialog.get(), nullptr});
        QSignalSpy followed(window.get(), &TfrmNarocilo::supplierFollowed);
        window->show();
        ASSERT_TRUE(followed.wait(5000));
        grid = window->findChild<ui::DataGrid*>(QStringLiteral("cxViewPostavke"));
        orders = window->findChild<ui::DataGrid*>(QStringLiteral("cxGrid2DBTableView1"));
        lines = window->findChild<DataSet*>(QStringLiteral("qryNarocilo_postavke"));
        note = window->findChild<QTextEdit*>(QStringLiteral("edtOpomba"));
        ASSERT_TRUE(grid && orders && lines && note);
    }
    // Gives -1 when no column shows the field.
    int columnOf(const char* field) const {
        const auto& columns = grid->dataModel()->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].field == QLatin1String(field))
                return c;
        return -1;
    }
    QString shown(int row, const char* field) const {
        return grid->model()->index(row, columnOf(field)).data().toString();
    }
    // The background painted near the bottom right corner of a cell (text stands left there).
    QRgb painted(int row, const char* field) const {
        const QRect cell = grid->visualRect(grid->model()->index(row, columnOf(field)));
        // Grabs the viewport and samples the pixel 2 px inside the cell's bottom-right corner.
        return grid->viewport()->grab().toImage().pixel(cell.bottomRight() - QPoint(2, 2));
    }
    void clickOrder(int row) {
        const QRect cell = orders->visualRect(orders->model()->index(row, 1));
        QTest::mouseClick(orders->viewport(), Qt::LeftButton, {}, cell.center());
    }

    ui::DataGrid* grid = nullptr;
    ui::DataGrid* orders = nullptr;
    DataSet* lines = nullptr;
    QTextEdit* note = nullptr;
};

// Order 8's A1 line has value 3 * 10 * 0.8 = 24, and its X9 line has no article. The footer shows
// 2 rows and a quantity of 3 + 4 = 7. Clicking order 7 shows B2 worth 11 and C3 worth 100 * 0.5 =
// 50, for a total of 61.
TEST_F(Basket, ShowsTheCurrentOrdersLinesWithTheirArticlesAndFollowsTheOrder) {
    ASSERT_EQ(lines->recordCount(), 2);
    EXPECT_EQ(shown(0, "NAZIV_ART"), QStringLiteral("Vijak"));
    EXPECT_EQ(shown(0, "NAZIV2_ART"), QStringLiteral("M6"));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(0, columnOf("vrednost")), 0)->text, QLocale().toCurrencyString(24.0));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(0, columnOf("RecNo")), 0)->text, QStringLiteral("1."));
    EXPECT_EQ(shown(1, "NAZIV_ART"), QString()) << "the article is gone";
    auto* footer = window->findChild<basket::LineGridFooter*>(QStringLiteral("cxViewPostavkeFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->textUnder(QStringLiteral("RecNo")), QStringLiteral("2"));
    EXPECT_EQ(footer->textUnder(QStringLiteral("KOLICINA")), QStringLiteral("7"));

    clickOrder(1);
    ASSERT_EQ(lines->recordCount(), 2);
    EXPECT_EQ(shown(0, "NAZIV_ART"), QStringLiteral("Matica"));
    EXPECT_EQ(shown(1, "NAZIV_ART"), QStringLiteral("Podložka"));
    EXPECT_EQ(footer->textUnder(QStringLiteral("vrednost")), QLocale().toCurrencyString(11.0 + 50.0));
}

// The key comes from the key generator and the order key from the current order, 8, not from
// anything the test sets.
TEST_F(Basket, ANewLineTakesItsKeyFromTheGeneratorAndTheCurrentOrder) {
    const int next = 41;
    basket::addArticle(*lines, QStringLiteral("C3"));
    ASSERT_EQ(lines->recordCount(), 3);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("AUTO_ID")).asInteger(), next);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_ZJ_NAR_KUPCI FROM ZJ_NAR_KUPCI_KNJ WHERE AUTO_ID = %1").arg(next)).toInt(), 8);
    EXPECT_EQ(shown(2, "NAZIV_ART"), QStringLiteral("Podložka"));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(2, columnOf("RecNo")), 0)->text, QStringLiteral("3."));
}

// With stock shown as yes/no and discounts hidden, exactly these twelve fields stay visible, in
// this order. A1 in stock shows DA, and X9 with no article shows NE.
TEST_F(Basket, TheSuppliersSettingsShowTheStockAsYesOrNoAndHideTheDiscounts) {
    exec("UPDATE DOBAVITELJ SET ZALOGA_NASTAVITEV = 1, SKRIJ_RABATE = 1 WHERE SIFRA = 1");
    openWindow();
    QStringList shownFields;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            shownFields << grid->dataModel()->columns()[c].field;
    EXPECT_EQ(shownFields, (QStringList{"RecNo", "SIFRA", "NAZIV_ART", "KOLICINA", "KOLICINA_DOBAVLJENA",
                                        "PREDVID_DOBAVA", "Enota", "prodajna_cena", "ZalogaBool", "RABAT_ART_KUP",
                                        "ATEXT", "NAZIV2_ART"}));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(0, columnOf("ZalogaBool")), 0)->text, QStringLiteral("DA"));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(1, columnOf("ZalogaBool")), 0)->text, QStringLiteral("NE"));
}

// Refreshing the lines re-reads the articles first. A1 at 20 then gives 3 * 20 * 0.8 = 48, and the
// newly added X9 article is now found.
TEST_F(Basket, ReReadingTheLinesFirstReReadsTheArticles) {
    exec("UPDATE ZJ_ARTIKEL SET NAZIV = 'Vijak M8', PRODAJNA_CENA = 20 WHERE SIFRA = 'A1'");
    exec("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, PRODAJNA_CENA) VALUES (1, 'X9', 'Nov', 1)");
    lines->refresh();
    EXPECT_EQ(shown(0, "NAZIV_ART"), QStringLiteral("Vijak M8"));
    EXPECT_EQ(lineCell(*grid, grid->model()->index(0, columnOf("vrednost")), 0)->text, QLocale().toCurrencyString(48.0));
    EXPECT_EQ(shown(1, "NAZIV_ART"), QStringLiteral("Nov")) << "an article that came meanwhile";
}

// The grid takes focus before each sample so the current row is painted in the focused selection
// colour. Order 8's X9 line is short, order 7's C3 has 10 in stock for 1 ordered, and its B2 has 0
// for 2.
TEST_F(Basket, ColoursTheLinesByTheOrdersStatusAndStock) {
    grid->setFocus();
    EXPECT_EQ(painted(1, "SIFRA"), basket::NoStockColour.rgb()) << "status 0, article gone: short of stock";
    clickOrder(1);
    grid->setFocus();
    EXPECT_EQ(painted(1, "SIFRA"), basket::notActiveColour().rgb()) << "status 1, in stock";
    lines->moveTo(1);
    EXPECT_EQ(painted(0, "SIFRA"), basket::NoStockColour.rgb()) << "status 1, short of stock";
    // Once row 1 is current, the selection colour is painted over its not-active colour.
    EXPECT_EQ(painted(1, "SIFRA"), basket::SelectionColour.rgb());
}

// Order 7 is in status 1, so its note ignores typing and shows no message. Leaving it writes
// nothing, and the stored text keeps its CR LF. Order 8 is in status 0 and takes typing into its
// empty note.
TEST_F(Basket, TheNoteOfAnOrderThatCannotBeChangedTakesNoTyping) {
    clickOrder(1);
    ModalAnswerer boxes;
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("xy"));
    QTest::qWait(50);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Prejeto.\nDobava v petek"));
    EXPECT_EQ(boxes.texts, QStringList());
    clickOrder(0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BESEDILO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 7")).toString(),
              QStringLiteral("Prejeto.\r\nDobava v petek"));
    EXPECT_EQ(boxes.texts, QStringList()) << "leaving the order stores nothing";
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Hitro"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Hitro")) << "the order in preparation takes it";
}

TEST_F(Basket, TheNoteIsStoredAsRtfWithItsPlainCopyAndAServersNoteShowsAsText) {
    EXPECT_EQ(note->toPlainText(), QString());
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Dobava v "));
    // Ctrl+B turns bold on before the word and off after it.
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    typeText(note, QStringLiteral("četrtek"));
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, QStringLiteral("hvala"));
    // The window keeps a plain-text copy of the note up to date while typing.
    auto* plain = window->findChild<QPlainTextEdit*>(QStringLiteral("edtOpombaPlain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("Dobava v četrtek\nhvala"));

    // Leaving order 8 stores the note as RTF in BESEDILO and as plain text with CR LF in
    // BESEDILO_PLAIN.
    clickOrder(1); // leaving the order stores its header
    const QString rtf = scalar(QStringLiteral("SELECT BESEDILO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 8")).toString();
    EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QLatin1String("\\b\\'e8etrtek\\par"))) << rtf.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BESEDILO_PLAIN FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 8")).toString(),
              QStringLiteral("Dobava v četrtek\r\nhvala"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Prejeto.\nDobava v petek")) << "the server's note, as text";

    clickOrder(0);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Dobava v četrtek\nhvala"));
    QTextCursor at(note->document());
    // "Dobava v " is 9 characters, so position 12 reads index 11, inside the word that was made
    // bold.
    at.setPosition(12);
    EXPECT_GT(at.charFormat().fontWeight(), QFont::Medium) << "the bold word is bold again";
}

// The dialog opens modally from the key press, so a 10 ms timer drives it. The typed flag makes
// the typing happen only once. The wait ends when the dialog has been used and closed, or after 5
// s.
TEST_F(Basket, ANoteWrittenInTheNoteDialogKeepsItsPlainCopyToo) {
    TfrmUrejanjeGlave& dialog = *noteDialog;
    bool typed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (typed || !dialog.isVisible())
            return;
        typed = true;
        dialog.memoOpomba->setFocus();
        typeText(dialog.memoOpomba, QStringLiteral("Pokličite"));
        QTest::keyClick(dialog.memoOpomba, Qt::Key_Return);
        QTest::keyClicks(dialog.memoOpomba, QStringLiteral("prej"));
        dialog.acOK->trigger();
    });
    poll.start(10);
    orders->setFocus();
    // Enter in the order list opens the note dialog for the current order, 8.
    QTest::keyClick(orders, Qt::Key_Return); // Enter in the order list edits the order's note
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed && !dialog.isVisible(); }, 5000));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Pokličite\nprej"));
    // A note written in the dialog gets the same CR LF plain copy and RTF text as one typed in the
    // window.
    EXPECT_EQ(scalar(QStringLiteral("SELECT BESEDILO_PLAIN FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 8")).toString(),
              QStringLiteral("Pokličite\r\nprej"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT BESEDILO FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = 8"))
                    .toString()
                    .startsWith(QLatin1String("{\\rtf1")));
}

} // namespace
