// Texts drawn whole: the order list, the status filter, the basket's header, lines and footer and
// the article tree show every status, date, year and amount they can hold without cutting it, at
// their designed widths and with the font the program uses: the designed face, and a wider face
// in its place with the designed sizes scaled to it.
#include "CaseName.h"
#include "DrawnTexts.h"
#include "OrderWindowTest.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "desktop/narocilo/basket/WidestValues.h"
#include "desktop/narocilo/OrderRules.h"
#include "platform/ui/DataTreeView.h"
#include "platform/ui/FieldText.h"

#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>

namespace {

struct Face {
    const char* name;
    const char* family; // none: the designed face as the program installs it
};

class TextFit : public OrderWindowTest, public ::testing::WithParamInterface<Face> {
protected:
    QLocale localeBefore;

    void SetUp() override {
        OrderWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        if (GetParam().family) {
            useFormFace(QLatin1String(GetParam().family));
        } else {
            ASSERT_TRUE(installFormFace()) << "the designed face is not installed (package fonts-wine)";
        }
        // One supplier that cannot be reached: the window's calls to its server fail and change nothing.
        addSupplier({1, QStringLiteral("Demo"), deadPort});
        exec(QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G1', 'Orodje')"));
        addPricedArticle(QStringLiteral("A1"), basket::kLargestPrice);
        addPricedArticle(QStringLiteral("A2"), 0.01);
        // An order in every status, on the widest date, sent at the widest time.
        const int statuses[] = {narocilo::VPripravi, narocilo::ZaPosiljanje, narocilo::Poslano, narocilo::Potrjeno,
                                narocilo::Zakljuceno};
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS, STEVILKA, LETO, "
                                "DATUM, DATUM_POSLANO) VALUES (%1, 1, %2, '1999000%1', %3, '2026-12-31', "
                                "'2026-12-31 23:59:59')")
                     .arg(i + 1)
                     .arg(statuses[i])
                     .arg(basket::kWidestYear));
        // The current order (the newest) holds a line of the largest price whose value with VAT,
        // and so every sum of the basket, stays below the largest amount.
        exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, "
                            "KOLICINA_DOBAVLJENA, PREDVID_DOBAVA) VALUES (1, 5, 'A1', 8, 8, '2026-12-31')"));
        addLine(2, 5, QStringLiteral("A2"), 1);
        chooseCurrentSupplier(1);
        openWindow();
        // The list shows every status; the search has filled the tree.
        chooseFilter(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !child<QTimer>("TimerSearchArt")->isActive(); }, 10000));
        settle();
        // Room for every column: the panels are widened, never the columns.
        window->resize(4600, 900);
        window->findChild<QSplitter*>(QStringLiteral("splitter"))->setSizes({900, 2400, 1200});
        settle();
    }
    void TearDown() override {
        OrderWindowTest::TearDown();
        useFormFace(QStringLiteral("Tahoma"));
        ui::setDesignScale({});
        QLocale::setDefault(localeBefore);
    }

    void addPricedArticle(const QString& sifra, double price) {
        data::Query q(store.dm.ADConnection, QStringLiteral(
            "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, ENOTA, GRUPA, STOPNJA_DDV, PRODAJNA_CENA, ZALOGA, "
            "RABAT, RABAT_ART_KUP) VALUES (1, :S, :S, 'KOS', 'G1', 0, :P, 100, 0, 0)"));
        q.setParam("S", sifra);
        q.setParam("P", price);
        q.execSQL();
    }

    // Every caption of the header's shown sections drawn whole, word by word.
    static void expectCaptionsWhole(QHeaderView* header) {
        const DrawnTexts drawn(header->viewport());
        EXPECT_EQ(drawn.cut(), QStringList());
        const QStringList words = drawn.words();
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const QString caption = header->model()->headerData(logical, Qt::Horizontal).toString();
            for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(word)) << "caption " << caption.toStdString() << " drawn as "
                                                  << words.join(QLatin1Char('|')).toStdString();
        }
    }
    // Each text drawn, whole, in view's cells; none of its cells cut.
    static void expectCellsWhole(QAbstractItemView* view, const QStringList& texts) {
        const DrawnTexts drawn(view->viewport());
        EXPECT_EQ(drawn.cut(), QStringList());
        for (const QString& t : texts)
            EXPECT_TRUE(drawn.texts().contains(t)) << t.toStdString() << " not drawn whole among "
                                                   << drawn.texts().join(QLatin1Char('|')).toStdString();
    }
};

TEST_P(TextFit, TheFaceInUseIsTheOneAskedFor) {
    const QString family = GetParam().family ? QLatin1String(GetParam().family) : QStringLiteral("Tahoma");
    EXPECT_EQ(QFontInfo(orderGrid()->font()).family(), family);
    const ui::DesignScale scale = ui::designScale();
    if (GetParam().family) {
        // A wider and taller face: the designed sizes grow with it.
        EXPECT_GT(scale.x, 1.05);
        EXPECT_GT(scale.y, 1.05);
        EXPECT_GT(window->findChild<QGroupBox*>(QStringLiteral("rgStatus"))->width(), 140);
    } else {
        EXPECT_EQ(scale.x, 1.0);
        EXPECT_EQ(scale.y, 1.0);
        EXPECT_EQ(window->findChild<QGroupBox*>(QStringLiteral("rgStatus"))->size(), QSize(140, 76));
    }
}

TEST_P(TextFit, OrderListShowsEveryStatusDateAndYearWhole) {
    QStringList texts{QString::number(basket::kWidestYear), ui::displayText(basket::kWidestDate),
                      ui::displayText(basket::kWidestTime)};
    for (int status : {0, 1, 10, 20, 30})
        texts << narocilo::statusText(status);
    ASSERT_EQ(orders().recordCount(), 5);
    expectCellsWhole(orderGrid(), texts);
    expectCaptionsWhole(orderGrid()->horizontalHeader());
}

TEST_P(TextFit, StatusFilterShowsEveryItemWhole) {
    auto* group = window->findChild<QGroupBox*>(QStringLiteral("rgStatus"));
    for (int item = 0; item < 3; ++item) {
        auto* radio = child<QRadioButton>(QStringLiteral("rgStatus%1").arg(item).toLatin1().constData());
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
        EXPECT_GE(radio->height(), radio->fontMetrics().height()) << radio->text().toStdString();
        EXPECT_TRUE(group->contentsRect().contains(radio->geometry())) << radio->text().toStdString();
    }
}

TEST_P(TextFit, BasketHeaderLinesAndFooterShowDatesAndAmountsWhole) {
    auto* header = child<QLabel>("PanelKosarica");
    EXPECT_EQ(header->text(), QStringLiteral("Naročilo št: 19990005:%1").arg(basket::kWidestYear));
    EXPECT_GE(header->width(), header->sizeHint().width());

    auto* grid = child<ui::DataGrid>("cxViewPostavke");
    // The amount columns hidden at start too, as a stored layout may show them.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString field = grid->dataModel()->columns()[c].field;
        if (field == QLatin1String("prodajna_vrednost") || field == QLatin1String("vrednost_z_ddv"))
            grid->setColumnHidden(c, false);
    }
    settle();
    const QLocale sl;
    ASSERT_EQ(lines().recordCount(), 2);
    expectCellsWhole(grid, {ui::displayText(basket::kWidestDate), sl.toCurrencyString(basket::kLargestPrice),
                            sl.toCurrencyString(basket::kLargestPrice * 8)});
    expectCaptionsWhole(grid->horizontalHeader());

    auto* footer = window->findChild<basket::LineGridFooter*>(QStringLiteral("cxViewPostavkeFooter"));
    ASSERT_NE(footer, nullptr);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString text = footer->textUnder(grid->dataModel()->columns()[c].field);
        if (text.isEmpty() || grid->isColumnHidden(c))
            continue;
        // The footer draws each sum inside its column, two pixels in from either side.
        EXPECT_LE(footer->fontMetrics().horizontalAdvance(text), grid->columnWidth(c) - 4) << text.toStdString();
    }
    EXPECT_EQ(footer->textUnder(QStringLiteral("vrednost")), sl.toCurrencyString(basket::kLargestPrice * 8 + 0.01));
}

TEST_P(TextFit, TreeShowsThePricesWhole) {
    auto* tree = child<ui::DataTreeView>("cxDBTreeList1");
    tree->expandAll();
    settle();
    const QLocale sl;
    const QString price = sl.toCurrencyString(basket::kLargestPrice, QString(), 2);
    expectCellsWhole(tree, {price});
    // Both price columns show it: the price and the price less the discount (none here).
    const DrawnTexts drawn(tree->viewport());
    EXPECT_EQ(drawn.texts().count(price), 2);
    expectCaptionsWhole(tree->header());
}

TEST_P(TextFit, StoredLayoutsKeepWhatTheUserSetInDesignedPixels) {
    auto* grid = child<ui::DataGrid>("cxViewPostavke");
    grid->setColumnWidth(4, ui::scaledX(150)); // "Naziv", as the user dragged it
    closeWindow();
    QSettings ini(QStringLiteral("grid_postavke.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Columns/Naziv/Width")).toInt(), 150);
    QFile options(QStringLiteral("nastavitev_form.vsf"));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    EXPECT_EQ(options.readLine().trimmed().toInt(), ui::designedX(900));

    openWindow();
    EXPECT_EQ(child<ui::DataGrid>("cxViewPostavke")->columnWidth(4), ui::scaledX(150));
}

INSTANTIATE_TEST_SUITE_P(Faces, TextFit,
                         ::testing::Values(Face{"Designed", nullptr}, Face{"Fallback", "DejaVu Sans"}),
                         CaseName());

} // namespace
