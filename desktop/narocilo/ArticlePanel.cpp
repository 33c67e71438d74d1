// The order window's article region: search, tree and the basket's article list.

#include "desktop/narocilo/ArticlePanel.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/ArticleGroupingBox.h"
#include "desktop/narocilo/ArticleRows.h"
#include "desktop/narocilo/ArticleTree.h"
#include "desktop/narocilo/SupplierDisplay.h"
#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/WidestValues.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DataTreeView.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/FieldText.h"
#include "platform/ui/GuardedConnect.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace narocilo {

namespace {


// The tree's columns, left to right.
enum TreeColumnIndex {
    // Indexes into treeColumns(), whose entries stand in this same order. Columns are hidden and
    // fitted by these numbers, so both lists must change together.
    colNaziv,
    colCenaZRabatom,
    colSifra,
    colZaloga,
    colZalogaBool,
    colProdajnaCena,
    colSifraHidden,
    // PARENT is the tree's parent field, and articleRowBackground and SkrijPrazneSkupine read it.
    colParent,
    colRabat,
    colRabatArtKup,
    colProsto,
    colNaziv2,
};

// A null price stays empty rather than showing 0. Any other value gets two decimals in the default
// locale's format, without a currency symbol.
QString currencyText(const QVariant& value) {
    return value.isNull() ? QString() : QLocale().toCurrencyString(value.toDouble(), QString(), 2);
}

// Names come from the supplier as fixed-length text: their trailing blanks would push the visible
// text out of a narrow column.
QString nameText(const QVariant& value) {
    return ui::displayText(value).trimmed();
}

// Entries are in TreeColumnIndex order. The ones with an empty caption carry fields that the panel
// reads without showing them: PARENT, RABAT_ART_KUP and a second SIFRA.
QList<ui::TreeColumn> treeColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    return {
        {QStringLiteral("Naziv"), QStringLiteral("NAZIV"), 170, true, left, nameText},
        {QStringLiteral("Cena z rab."), QStringLiteral("CENA_Z_RABATOM"), 83, true, right, {}},
        {QStringLiteral("Šifra"), QStringLiteral("SIFRA"), 85, true, right, {}},
        {QStringLiteral("Zaloga"), QStringLiteral("ZALOGA"), 44, true, centre, {}},
        {QStringLiteral("Zaloga"), QStringLiteral("ZalogaBool"), 49, false, centre, stockFlagText},
        {QStringLiteral("Prod. c."), QStringLiteral("PRODAJNA_CENA"), 52, true, right, currencyText},
        {QString(), QStringLiteral("SIFRA"), 0, false, left, {}},
        {QString(), QStringLiteral("PARENT"), 0, false, left, {}},
        {QStringLiteral("Rabat"), QStringLiteral("RABAT"), 44, true, right, {}},
        {QString(), QStringLiteral("RABAT_ART_KUP"), 0, false, left, {}},
        {QStringLiteral("Prosto"), QStringLiteral("PROSTO_C1"), 0, true, left, {}},
        {QStringLiteral("Naziv2"), QStringLiteral("NAZIV2"), 0, true, left, nameText},
    };
}

// One font, used by both the search area and the tree.
QFont panelFont() {
    return formFont(13);
}

// The tree's price columns, made to show the largest price whole.
QList<ui::ColumnFit> treeColumnFits() {
    // Each fit gives a sample text made from basket::kLargestPrice in the column's own format,
    // which widenToFit uses to size that column.
    return {{colCenaZRabatom, {narocilo::priceLessDiscountText(basket::kLargestPrice, 0)}, {}},
            {colProdajnaCena, {currencyText(basket::kLargestPrice)}, {}}};
}

// Restores the window's updates when it ends, also when an error passes.
class UpdatesSuspended {
public:
    // Copying is deleted so that only one object turns updates back on.
    explicit UpdatesSuspended(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_w->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* m_w;
};

} // namespace

// Two read-only datasets share the connection. qArtZaloga feeds the tree through dsArtikel.
// qArtZaloga2 holds one supplier's articles for the basket's lookups and re-reads a single article
// with articleRowSql. Its supplier parameter starts at 0 until OdpriArtikleDobavitelja sets the
// current supplier.
ArticlePanel::ArticlePanel(data::Connection& connection, ConnectAction connectAction,
                           std::function<int()> currentSupplier, QWidget* parent)
    : QWidget(parent), m_connectAction(std::move(connectAction)), m_currentSupplier(std::move(currentSupplier)) {
    setObjectName(QStringLiteral("ArticlePanel"));
    qArtZaloga = new data::DataSet(connection, this);
    qArtZaloga->setObjectName(QStringLiteral("qArtZaloga"));
    addArticleTreeFields(*qArtZaloga);
    // Rows are only read and re-read here, never written.
    qArtZaloga->setReadOnly(true);
    dsArtikel = new data::DataSource(qArtZaloga, this);

    qArtZaloga2 = new data::DataSet(connection, this);
    qArtZaloga2->setObjectName(QStringLiteral("qArtZaloga2"));
    qArtZaloga2->setQuery(basket::articleLookupSql());
    qArtZaloga2->setRowFetchSql(basket::articleRowSql());
    qArtZaloga2->setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 0);
    qArtZaloga2->setReadOnly(true);
    dsArtZaloga2 = new data::DataSource(qArtZaloga2, this);
}

// The actions are created first because buildSearchArea wires its controls to acSearch.
void ArticlePanel::build(const std::vector<QAction*>& stripActions, QAction* addToOrder,
                         data::DataSource* supplierRecord) {
    acSearch = new QAction(QStringLiteral("Išči"), this);
    acSearch->setObjectName(QStringLiteral("acSearch"));
    acRefresh = new QAction(QStringLiteral("Osveži artikle in zalogo"), this);
    acRefresh->setObjectName(QStringLiteral("acRefresh"));
    acRefresh->setIconText(QStringLiteral("Osveži artikle\nin zalogo"));
    // Run once the control's own event has finished: it may show boxes. The refresh is the window's.
    m_connectAction(acSearch, [this] { IsciArtikle(); });

    // A repeating 600 ms timer. TimerSearchArtTimer stops it on each timeout, so each start gives
    // a single search.
    TimerSearchArt = new QTimer(this);
    TimerSearchArt->setObjectName(QStringLiteral("TimerSearchArt"));
    TimerSearchArt->setInterval(600);
    connect(TimerSearchArt, &QTimer::timeout, this, [this] { ui::guarded(this, [this] { TimerSearchArtTimer(); }); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The search area keeps its fixed height, and the tree area with stretch 1 takes all the
    // remaining height.
    column->addWidget(buildSearchArea(supplierRecord));
    column->addWidget(buildTreeArea(stripActions, addToOrder), 1);

    // Enabled when the window is created: the first search runs 600 ms later.
    TimerSearchArt->start();
}

// Each option that changes the result triggers acSearch. cbAutoUpdatePrice is not connected here.
QWidget* ArticlePanel::buildSearchArea(data::DataSource* supplierRecord) {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("PanelSearch"));
    area->setFont(panelFont());
    area->setFixedHeight(ui::scaledY(225));

    auto* label = new QLabel(QStringLiteral("Išči"));
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    label->setBuddy(edtSearch);
    // Return runs the search at once, without the timer's delay.
    connect(edtSearch, &QLineEdit::returnPressed, acSearch, &QAction::trigger);

    cbZaloga = new QCheckBox(QStringLiteral("Samo artikli z zalogo"));
    cbZaloga->setObjectName(QStringLiteral("cbZaloga"));
    cbZaloga->setLayoutDirection(Qt::RightToLeft); // the caption stands left of the box
    // clicked comes only from the user, not from setChecked, so setting the box in code starts no
    // search.
    connect(cbZaloga, &QCheckBox::clicked, acSearch, &QAction::trigger);

    cbPrikaziPo = new ArticleGroupingBox(QStringLiteral("Prikaži po"),
                                         {QStringLiteral("skupinah"), QStringLiteral("blagovnih skupinah")});
    cbPrikaziPo->setObjectName(QStringLiteral("cbPrikaziPo"));
    // The index is set before the connect below, so the initial choice triggers no search.
    cbPrikaziPo->setCurrentIndex(0);
    connect(cbPrikaziPo, &ArticleGroupingBox::currentIndexChanged, acSearch, &QAction::trigger);

    cbLimitRows = new QCheckBox(QStringLiteral("Prikaži samo prvih 10.000 artiklov"));
    cbLimitRows->setObjectName(QStringLiteral("cbLimitRows"));
    // This box is also checked before its connect. toggled, unlike clicked, also fires for later
    // changes made in code.
    cbLimitRows->setChecked(true);
    connect(cbLimitRows, &QCheckBox::toggled, acSearch, &QAction::trigger);

    cbAutoUpdatePrice = new QCheckBox(QStringLiteral("Avtomatsko osveži ceno pri prenosu v naročilo"));
    cbAutoUpdatePrice->setObjectName(QStringLiteral("cbAutoUpdatePrice"));

    btnSearch = new QToolButton;
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefaultAction(acSearch);
    btnSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);

    cxRecCount = new QLabel;
    cxRecCount->setObjectName(QStringLiteral("cxRecCount"));

    btnRefresh = new QToolButton;
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setDefaultAction(acRefresh);
    btnRefresh->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The 129 width matches grid column 1's minimum width, the column this button stands in.
    btnRefresh->setFixedSize(ui::scaled(QSize(129, 45)));
    lblStatusPrenos = new QLabel;
    lblStatusPrenos->setObjectName(QStringLiteral("lblStatusPrenos"));
    lblStatusPrenos->setWordWrap(true);
    progressPrenos = new QProgressBar;
    progressPrenos->setObjectName(QStringLiteral("progressPrenos"));
    progressPrenos->setFixedSize(ui::scaled(QSize(129, 12)));
    progressPrenos->setTextVisible(false);
    progressPrenos->hide();
    auto* datum = new QLabel(QStringLiteral("Datum osvežitve:"));
    lblCasOsvezitve = new QLabel;
    lblCasOsvezitve->setObjectName(QStringLiteral("lblCasOsvezitve"));
    // The current supplier's record shows its last refresh, and follows it when it is written.
    (new ui::FieldBindings(supplierRecord, this))->bind(lblCasOsvezitve, QStringLiteral("CAS_ZADNJE_OSVEZITVE"));

    // The refresh column stands at the top right beside the first options; the long options
    // below it take the whole width.
    auto* search = new QHBoxLayout;
    search->addWidget(label);
    search->addWidget(edtSearch, 1);
    auto* transfer = new QVBoxLayout;
    transfer->setSpacing(1);
    transfer->addWidget(lblStatusPrenos);
    transfer->addWidget(progressPrenos);
    transfer->addStretch();
    auto* refreshed = new QVBoxLayout;
    refreshed->setSpacing(0);
    refreshed->addWidget(datum);
    refreshed->addWidget(lblCasOsvezitve);
    auto* start = new QHBoxLayout;
    start->addWidget(btnSearch);
    start->addWidget(cxRecCount, 1);

    // Rows 0 to 5 hold the controls. Row 6 is empty with stretch 1, so the fixed-height area's
    // spare height gathers at the bottom. btnRefresh spans rows 0 and 1 of column 1.
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    grid->addLayout(search, 0, 0);
    grid->addWidget(btnRefresh, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(cbZaloga, 1, 0, Qt::AlignLeft);
    grid->addWidget(cbPrikaziPo, 2, 0);
    grid->addLayout(transfer, 2, 1);
    grid->addWidget(cbLimitRows, 3, 0);
    grid->addLayout(refreshed, 3, 1);
    grid->addWidget(cbAutoUpdatePrice, 4, 0, 1, 2);
    grid->addLayout(start, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, ui::scaledX(129));
    grid->setRowStretch(6, 1);

    // Long captions give way when the user narrows the panel, rather than widening it.
    for (QWidget* w : std::initializer_list<QWidget*>{cbZaloga, cbLimitRows, cbAutoUpdatePrice, cxRecCount, lblStatusPrenos,
                                                      lblCasOsvezitve, datum})
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    return area;
}

// buildTree runs first because the tool buttons below connect to cxDBTreeList1, which must already
// exist.
QWidget* ArticlePanel::buildTreeArea(const std::vector<QAction*>& stripActions, QAction* addToOrder) {
    auto* area = new QWidget;
    buildTree(addToOrder);

    // The strip left of the tree: add the focused articles to the order, remove a line.
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(2, 2, 2, 2);
    // Null entries are skipped. An action with an icon gets an icon-only button; one without an
    // icon shows its text.
    for (QAction* action : stripActions) {
        if (!action)
            continue;
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        strip->addWidget(button);
    }
    strip->addStretch();

    // The tool bar at the tree's top right corner.
    ToolButton2 = new QToolButton;
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ToolButton2->setToolTip(QStringLiteral("Razširi vse"));
    connect(ToolButton2, &QToolButton::clicked, cxDBTreeList1, &ui::DataTreeView::expandNodes);
    ToolButton1 = new QToolButton;
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ToolButton1->setToolTip(QStringLiteral("Skrči vse"));
    connect(ToolButton1, &QToolButton::clicked, cxDBTreeList1, &ui::DataTreeView::collapseNodes);
    // The stretch pushes both buttons to the right end.
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(1);
    tools->addStretch();
    tools->addWidget(ToolButton2);
    tools->addWidget(ToolButton1);

    auto* treeColumn = new QVBoxLayout;
    treeColumn->setSpacing(0);
    treeColumn->addLayout(tools);
    treeColumn->addWidget(cxDBTreeList1, 1);

    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(strip);
    row->addLayout(treeColumn, 1);
    return area;
}

void ArticlePanel::buildTree(QAction* addToOrder) {
    // SIFRA is the key and PARENT the parent field. kGroupParent is the PARENT value that
    // SkrijPrazneSkupine treats as a top-level group.
    cxDBTreeList1 = new ui::DataTreeView(dsArtikel, QStringLiteral("SIFRA"), QStringLiteral("PARENT"), kGroupParent,
                                         treeColumns());
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setFont(panelFont());
    // Groups and articles in code order, as the client order SIFRA_DOBAVITELJ, SIFRA keeps them.
    cxDBTreeList1->treeModel()->setOrderField(QStringLiteral("SIFRA"));
    // The background is asked for per row, so a new free-column colour shows after a repaint.
    cxDBTreeList1->treeModel()->setRowBackground([this](int row) { return articleRowBackground(row); });
    cxDBTreeList1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Activating a node runs addToOrder when one was given.
    connect(cxDBTreeList1, &ui::DataTreeView::nodeActivated, this, [addToOrder] {
        if (addToOrder)
            addToOrder->trigger();
    });

    PopupMenuArtTree = new QMenu(this);
    PopupMenuArtTree->setObjectName(QStringLiteral("PopupMenuArtTree"));
    Preraunajpravocenoinrabat1 = PopupMenuArtTree->addAction(QStringLiteral("Preračunaj pravo ceno in rabat"));
    Pokazisliko1 = PopupMenuArtTree->addAction(QStringLiteral("Pokaži sliko"));
    // With CustomContextMenu the tree reports the click position in viewport coordinates, and
    // PopupMenuArtTreePopup maps it to the screen.
    cxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBTreeList1, &QWidget::customContextMenuRequested, this, &ArticlePanel::PopupMenuArtTreePopup);
}

// The style comes from the row's PARENT, RABAT_ART_KUP and PROSTO_C1 texts. An empty QVariant,
// reached only for a value outside the enum, leaves the default background.
QVariant ArticlePanel::articleRowBackground(int row) const {
    const ui::DataTreeModel* m = cxDBTreeList1->treeModel();
    switch (articleRowStyle(m->text(row, QStringLiteral("PARENT")), m->text(row, QStringLiteral("RABAT_ART_KUP")),
                            m->text(row, QStringLiteral("PROSTO_C1")))) {
    case ArticleRowStyle::Root:
        return kRootColour;
    case ArticleRowStyle::PriceOK:
        return kPriceOKColour;
    case ArticleRowStyle::PriceNotOK:
        return kPriceNotOKColour;
    case ArticleRowStyle::ProstoC1Set:
        // The only colour set per supplier; applySupplierToArticles sets it.
        return cxStyleProsto_C1_Set;
    }
    return {};
}

std::vector<int> ArticlePanel::selectedArticleRows() const { return cxDBTreeList1->selectedRowsInOrder(); }

void ArticlePanel::fitTreeColumns() {
    ui::widenToFit(cxDBTreeList1, cxDBTreeList1->header(), treeColumnFits());
}

// stockColumns decides from stockMode which stock columns and whether the in-stock box are shown.
// hideDiscounts hides both discount columns together.
void ArticlePanel::applySupplierToArticles(int stockMode, bool hideDiscounts, const QColor& freeColumnColour) {
    const StockColumns stock = stockColumns(stockMode);
    cxDBTreeList1->setColumnHidden(colZaloga, !stock.quantities);
    cxDBTreeList1->setColumnHidden(colZalogaBool, !stock.yesNo);
    cbZaloga->setVisible(stock.onlyInStockBox);
    cxDBTreeList1->setColumnHidden(colCenaZRabatom, hideDiscounts);
    cxDBTreeList1->setColumnHidden(colRabat, hideDiscounts);
    cxStyleProsto_C1_Set = freeColumnColour;
    // The repaint makes rows take the new colour at once.
    cxDBTreeList1->viewport()->update();
}

// When articleSearchPattern rejects the text, a message shows and the tree stays as it was.
void ArticlePanel::IsciArtikle() {
    const std::optional<QString> pattern = articleSearchPattern(edtSearch->text());
    if (!pattern) {
        ui::showMessage(this, searchTextTooLongMessage());
        return;
    }
    ArticleSearch search;
    search.supplier = m_currentSupplier();
    search.grouping = groupingOfItem(cbPrikaziPo->currentIndex());
    search.limitRows = cbLimitRows->isChecked();
    search.pattern = *pattern;
    // Hidden means hidden by the supplier's settings, whether or not the window shows yet.
    search.zaloga = articleStockParam(cbZaloga->isChecked(), !cbZaloga->isHidden());
    int articles = 0;
    ui::guarded(this, [&] {
        {
            UpdatesSuspended frozen(cxDBTreeList1);
            data::ControlsDisabled quiet(*qArtZaloga);
            openArticleTree(*qArtZaloga, search);
        }
        int topLevel = 0;
        {
            UpdatesSuspended frozen(cxDBTreeList1);
            topLevel = SkrijPrazneSkupine();
        }
        // Every top-level row is subtracted as a group. Example: 120 rows with 8 at the top level
        // give 112 articles, so the tree collapses; 60 rows with 5 at the top level give 55, so it
        // expands fully.
        articles = qArtZaloga->recordCount() - topLevel;
        cxRecCount->setText(QStringLiteral("Število najdenih artiklov: %1").arg(articles));
        if (articles < 100)
            cxDBTreeList1->expandNodes();
        else
            cxDBTreeList1->collapseNodes();
    });
}

// Hides each top-level group whose direct children are all hidden, and shows it when any of them
// is visible. Top-level rows whose PARENT is not kGroupParent are left alone. The return value
// counts every top-level row, groups or not.
int ArticlePanel::SkrijPrazneSkupine() {
    const ui::DataTreeModel* m = cxDBTreeList1->treeModel();
    const int topLevel = m->rowCount();
    for (int i = 0; i < topLevel; ++i) {
        const QModelIndex node = m->index(i, 0);
        if (m->text(m->datasetRow(node), QStringLiteral("PARENT")).trimmed() != kGroupParent)
            continue;
        bool anyVisible = false;
        // The loop stops at the first visible child.
        for (int c = 0; c < m->rowCount(node) && !anyVisible; ++c)
            anyVisible = cxDBTreeList1->isNodeVisible(m->index(c, 0, node));
        cxDBTreeList1->setNodeVisible(node, anyVisible);
    }
    return topLevel;
}

// Restarting resets the 600 ms countdown, so a run of calls, such as typing, gives one search 600
// ms after the last call.
void ArticlePanel::ZakasniIskanje() {
    TimerSearchArt->stop();
    TimerSearchArt->start();
}

// Stopping first makes the repeating timer fire once per start.
void ArticlePanel::TimerSearchArtTimer() {
    TimerSearchArt->stop();
    IsciArtikle();
}

// qArtZaloga2 is closed and given the new supplier only when the supplier differs from the last
// one used. Otherwise it is only reopened when it is closed, so repeated calls keep the rows
// already open.
void ArticlePanel::OdpriArtikleDobavitelja() {
    const int supplier = m_currentSupplier();
    if (m_lookupSupplier != supplier) {
        qArtZaloga2->close();
        qArtZaloga2->setParam(QStringLiteral("SIFRA_DOBAVITELJ"), supplier);
        m_lookupSupplier = supplier;
    }
    if (!qArtZaloga2->isActive())
        qArtZaloga2->open();
}

// Nothing shows without a focused row or an open dataset. The recalculation item is offered only
// when the focused row's RABAT_ART_KUP is 1.
void ArticlePanel::PopupMenuArtTreePopup(const QPoint& at) {
    const int row = cxDBTreeList1->focusedRow();
    if (row < 0 || !qArtZaloga->isActive())
        return;
    const QVariant flag = qArtZaloga->value(row, qArtZaloga->fieldIndex(QStringLiteral("RABAT_ART_KUP")));
    Preraunajpravocenoinrabat1->setVisible(flag.toInt() == 1);
    // at is in viewport coordinates and is mapped to the screen for popup.
    PopupMenuArtTree->popup(cxDBTreeList1->viewport()->mapToGlobal(at));
}

void ArticlePanel::rereadArticle(int treeRow) {
    // A closed dataset or a row outside it is ignored.
    if (!qArtZaloga->isActive() || treeRow < 0 || treeRow >= qArtZaloga->recordCount())
        return;
    // The code is taken before the refresh so that the same article can be found in qArtZaloga2.
    const QString sifra = qArtZaloga->value(treeRow, qArtZaloga->fieldIndex(QStringLiteral("SIFRA"))).toString();
    // The one row in place: the tree keeps its expansion, focus and selection.
    if (qArtZaloga->recNo() != treeRow)
        qArtZaloga->moveTo(treeRow);
    qArtZaloga->refreshRecord();
    // The basket looks its lines' articles up in qArtZaloga2: its row of the article follows.
    if (qArtZaloga2->isActive() && qArtZaloga2->locate(QStringLiteral("SIFRA"), sifra))
        qArtZaloga2->refreshRecord();
}

} // namespace narocilo
