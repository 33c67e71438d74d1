// The order window's right panel: the current supplier's articles in a tree, their search, the
// code-list refresh, the real price of one article and its picture.

#include "desktop/narocilo/uNarocilo.h"
#include "platform/text/ResultText.h"

#include "desktop/FormFont.h"
#include "desktop/WidgetProgress.h"
#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/WidestValues.h"
#include "desktop/narocilo/ArticleGroupingBox.h"
#include "desktop/narocilo/ArticleRows.h"
#include "desktop/narocilo/ArticleTree.h"
#include "desktop/narocilo/SupplierDisplay.h"
#include "desktop/uShowPicture.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DataTreeView.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/FieldText.h"
#include "platform/ui/MessageBoxes.h"
#include "store/SharedFunc.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace narocilo;

namespace {


// The tree's columns, left to right.
enum TreeColumnIndex {
    colNaziv,
    colCenaZRabatom,
    colSifra,
    colZaloga,
    colZalogaBool,
    colProdajnaCena,
    colSifraHidden,
    colParent,
    colRabat,
    colRabatArtKup,
    colProsto,
    colNaziv2,
};

QString currencyText(const QVariant& value) {
    return value.isNull() ? QString() : QLocale().toCurrencyString(value.toDouble(), QString(), 2);
}

// Names come from the supplier as fixed-length text: their trailing blanks would push the visible
// text out of a narrow column.
QString nameText(const QVariant& value) {
    return ui::displayText(value).trimmed();
}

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

QFont panelFont() {
    return formFont(13);
}

// The tree's price columns, made to show the largest price whole.
QList<ui::ColumnFit> treeColumnFits() {
    return {{colCenaZRabatom, {narocilo::priceLessDiscountText(basket::kLargestPrice, 0)}, {}},
            {colProdajnaCena, {currencyText(basket::kLargestPrice)}, {}}};
}

// Restores the window's updates when it ends, also when an error passes.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_w->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* m_w;
};

// A message box shown under the normal cursor while a wait cursor is on.
void showMessageWhileWaiting(QWidget* parent, const QString& text) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    ui::showMessage(parent, text);
    QApplication::restoreOverrideCursor();
}

} // namespace

void TfrmNarocilo::createArticleDataSets() {
    qArtZaloga = new data::DataSet(m_store.ADConnection, this);
    qArtZaloga->setObjectName(QStringLiteral("qArtZaloga"));
    addArticleTreeFields(*qArtZaloga);
    // Rows are only read and re-read here, never written.
    qArtZaloga->setReadOnly(true);
    dsArtikel = new data::DataSource(qArtZaloga, this);

    qArtZaloga2 = new data::DataSet(m_store.ADConnection, this);
    qArtZaloga2->setObjectName(QStringLiteral("qArtZaloga2"));
    qArtZaloga2->setQuery(basket::articleLookupSql());
    qArtZaloga2->setRowFetchSql(basket::articleRowSql());
    qArtZaloga2->setParam(QStringLiteral("SIFRA_DOBAVITELJ"), 0);
    qArtZaloga2->setReadOnly(true);
    dsArtZaloga2 = new data::DataSource(qArtZaloga2, this);
}

void TfrmNarocilo::buildArticlePanel(QWidget* content) {
    acSearch = new QAction(QStringLiteral("Išči"), this);
    acSearch->setObjectName(QStringLiteral("acSearch"));
    acRefresh = new QAction(QStringLiteral("Osveži artikle in zalogo"), this);
    acRefresh->setObjectName(QStringLiteral("acRefresh"));
    acRefresh->setIconText(QStringLiteral("Osveži artikle\nin zalogo"));
    // Run once the control's own event has finished: both may show boxes.
    connectAction(acSearch, &TfrmNarocilo::IsciArtikle);
    connectAction(acRefresh, &TfrmNarocilo::acRefreshExecute);

    TimerSearchArt = new QTimer(this);
    TimerSearchArt->setObjectName(QStringLiteral("TimerSearchArt"));
    TimerSearchArt->setInterval(600);
    connect(TimerSearchArt, &QTimer::timeout, this, [this] { ui::guarded(this, [this] { TimerSearchArtTimer(); }); });

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSearchArea());
    column->addWidget(buildTreeArea(), 1);

    // Enabled when the window is created: the first search runs 600 ms later.
    TimerSearchArt->start();
}

QWidget* TfrmNarocilo::buildSearchArea() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("PanelSearch"));
    area->setFont(panelFont());
    area->setFixedHeight(ui::scaledY(225));

    auto* label = new QLabel(QStringLiteral("Išči"));
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    label->setBuddy(edtSearch);
    connect(edtSearch, &QLineEdit::returnPressed, acSearch, &QAction::trigger);

    cbZaloga = new QCheckBox(QStringLiteral("Samo artikli z zalogo"));
    cbZaloga->setObjectName(QStringLiteral("cbZaloga"));
    cbZaloga->setLayoutDirection(Qt::RightToLeft); // the caption stands left of the box
    connect(cbZaloga, &QCheckBox::clicked, acSearch, &QAction::trigger);

    cbPrikaziPo = new ArticleGroupingBox(QStringLiteral("Prikaži po"),
                                         {QStringLiteral("skupinah"), QStringLiteral("blagovnih skupinah")});
    cbPrikaziPo->setObjectName(QStringLiteral("cbPrikaziPo"));
    cbPrikaziPo->setCurrentIndex(0);
    connect(cbPrikaziPo, &ArticleGroupingBox::currentIndexChanged, acSearch, &QAction::trigger);

    cbLimitRows = new QCheckBox(QStringLiteral("Prikaži samo prvih 10.000 artiklov"));
    cbLimitRows->setObjectName(QStringLiteral("cbLimitRows"));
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
    (new ui::FieldBindings(&dsDobavitelj2, this))->bind(lblCasOsvezitve, QStringLiteral("CAS_ZADNJE_OSVEZITVE"));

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

QWidget* TfrmNarocilo::buildTreeArea() {
    auto* area = new QWidget;
    buildTree();

    // The strip left of the tree: add the focused articles to the order, remove a line.
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(2, 2, 2, 2);
    for (QAction* action : {acDodajVNarocilo, acZbrisiPostavko}) {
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

void TfrmNarocilo::buildTree() {
    cxDBTreeList1 = new ui::DataTreeView(dsArtikel, QStringLiteral("SIFRA"), QStringLiteral("PARENT"), kGroupParent,
                                         treeColumns());
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setFont(panelFont());
    // Groups and articles in code order, as the client order SIFRA_DOBAVITELJ, SIFRA keeps them.
    cxDBTreeList1->treeModel()->setOrderField(QStringLiteral("SIFRA"));
    cxDBTreeList1->treeModel()->setRowBackground([this](int row) { return articleRowBackground(row); });
    cxDBTreeList1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(cxDBTreeList1, &ui::DataTreeView::nodeActivated, this, [this] {
        if (acDodajVNarocilo)
            acDodajVNarocilo->trigger();
    });

    PopupMenuArtTree = new QMenu(this);
    PopupMenuArtTree->setObjectName(QStringLiteral("PopupMenuArtTree"));
    Preraunajpravocenoinrabat1 = PopupMenuArtTree->addAction(QStringLiteral("Preračunaj pravo ceno in rabat"));
    Pokazisliko1 = PopupMenuArtTree->addAction(QStringLiteral("Pokaži sliko"));
    connectAction(Preraunajpravocenoinrabat1, &TfrmNarocilo::Preraunajpravocenoinrabat1Click);
    connectAction(Pokazisliko1, &TfrmNarocilo::PokazislikoClick);
    cxDBTreeList1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBTreeList1, &QWidget::customContextMenuRequested, this, &TfrmNarocilo::PopupMenuArtTreePopup);
}

QVariant TfrmNarocilo::articleRowBackground(int row) const {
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
        return cxStyleProsto_C1_Set;
    }
    return {};
}

std::vector<int> TfrmNarocilo::selectedArticleRows() const { return cxDBTreeList1->selectedRowsInOrder(); }

void TfrmNarocilo::fitTreeColumns() {
    ui::widenToFit(cxDBTreeList1, cxDBTreeList1->header(), treeColumnFits());
}

void TfrmNarocilo::applySupplierToArticles(int stockMode, bool hideDiscounts, const QColor& freeColumnColour) {
    const StockColumns stock = stockColumns(stockMode);
    cxDBTreeList1->setColumnHidden(colZaloga, !stock.quantities);
    cxDBTreeList1->setColumnHidden(colZalogaBool, !stock.yesNo);
    cbZaloga->setVisible(stock.onlyInStockBox);
    cxDBTreeList1->setColumnHidden(colCenaZRabatom, hideDiscounts);
    cxDBTreeList1->setColumnHidden(colRabat, hideDiscounts);
    cxStyleProsto_C1_Set = freeColumnColour;
    cxDBTreeList1->viewport()->update();
}

void TfrmNarocilo::IsciArtikle() {
    const std::optional<QString> pattern = articleSearchPattern(edtSearch->text());
    if (!pattern) {
        ui::showMessage(this, searchTextTooLongMessage());
        return;
    }
    ArticleSearch search;
    search.supplier = currentSupplierCode();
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
        articles = qArtZaloga->recordCount() - topLevel;
        cxRecCount->setText(QStringLiteral("Število najdenih artiklov: %1").arg(articles));
        if (articles < 100)
            cxDBTreeList1->expandNodes();
        else
            cxDBTreeList1->collapseNodes();
    });
}

int TfrmNarocilo::SkrijPrazneSkupine() {
    const ui::DataTreeModel* m = cxDBTreeList1->treeModel();
    const int topLevel = m->rowCount();
    for (int i = 0; i < topLevel; ++i) {
        const QModelIndex node = m->index(i, 0);
        if (m->text(m->datasetRow(node), QStringLiteral("PARENT")).trimmed() != kGroupParent)
            continue;
        bool anyVisible = false;
        for (int c = 0; c < m->rowCount(node) && !anyVisible; ++c)
            anyVisible = cxDBTreeList1->isNodeVisible(m->index(c, 0, node));
        cxDBTreeList1->setNodeVisible(node, anyVisible);
    }
    return topLevel;
}

void TfrmNarocilo::ZakasniIskanje() {
    TimerSearchArt->stop();
    TimerSearchArt->start();
}

void TfrmNarocilo::TimerSearchArtTimer() {
    TimerSearchArt->stop();
    IsciArtikle();
}

void TfrmNarocilo::OdpriArtikleDobavitelja() {
    const int supplier = currentSupplierCode();
    if (FArtZaloga2Dobavitelj != supplier) {
        qArtZaloga2->close();
        qArtZaloga2->setParam(QStringLiteral("SIFRA_DOBAVITELJ"), supplier);
        FArtZaloga2Dobavitelj = supplier;
    }
    if (!qArtZaloga2->isActive())
        qArtZaloga2->open();
}

void TfrmNarocilo::acRefreshExecute() {
    if (currentSupplierCode() <= 0) {
        ui::showMessage(this, QStringLiteral("Izberite podjetje!"));
        return;
    }
    // The window takes no input while the refresh runs; the event loop turns between its rows.
    const Busy busy(*this);
    qArtZaloga->close();
    try {
        WidgetProgress progress(lblStatusPrenos, progressPrenos);
        const QString rez = m_store.PrenosSifrantov(tDobaviteljSIFRA(), progress, QString());
        if (rez != text::kResultOk) {
            showMessageWhileWaiting(this, rez);
        } else if (tDobavitelj2.hasCurrentRow()) {
            tDobavitelj2.edit();
            tDobavitelj2.setFieldValue(QStringLiteral("CAS_ZADNJE_OSVEZITVE"), QDateTime::currentDateTime());
            tDobavitelj2.post();
        }
    } catch (const std::exception& e) {
        if (tDobavitelj2.isEditing())
            tDobavitelj2.cancel();
        showMessageWhileWaiting(this, ui::errorText(e));
    }
    // The ending runs also after a failure: the tree reloads from what the tables hold.
    lblStatusPrenos->setText(QStringLiteral("Osvežujem strukturo..."));
    lblStatusPrenos->show();
    QCoreApplication::processEvents();
    ui::guarded(this, [&] {
        qArtZaloga2->close();
        qArtZaloga2->open();
        if (qryNarocilo_postavke) {
            qryNarocilo_postavke->close();
            qryNarocilo_postavke->open();
        }
    });
    IsciArtikle();
    lblStatusPrenos->hide();
}

void TfrmNarocilo::PopupMenuArtTreePopup(const QPoint& at) {
    const int row = cxDBTreeList1->focusedRow();
    if (row < 0 || !qArtZaloga->isActive())
        return;
    const QVariant flag = qArtZaloga->value(row, qArtZaloga->fieldIndex(QStringLiteral("RABAT_ART_KUP")));
    Preraunajpravocenoinrabat1->setVisible(flag.toInt() == 1);
    PopupMenuArtTree->popup(cxDBTreeList1->viewport()->mapToGlobal(at));
}

void TfrmNarocilo::Preraunajpravocenoinrabat1Click() {
    const int row = qArtZaloga->isActive() ? qArtZaloga->recNo() : -1;
    if (row < 0)
        return;
    QString rez;
    {
        const Busy busy(*this);
        rez = m_store.UpdateArtikelSPravimiPodatki(qArtZaloga->fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).asInteger(),
                                                   qArtZaloga->fieldByName(QStringLiteral("SIFRA")).asString());
    }
    if (rez != text::kResultOk) {
        ui::showInformation(this, rez);
        return;
    }
    rereadArticle(row);
}

void TfrmNarocilo::rereadArticle(int treeRow) {
    if (!qArtZaloga->isActive() || treeRow < 0 || treeRow >= qArtZaloga->recordCount())
        return;
    const QString sifra = qArtZaloga->value(treeRow, qArtZaloga->fieldIndex(QStringLiteral("SIFRA"))).toString();
    // The one row in place: the tree keeps its expansion, focus and selection.
    if (qArtZaloga->recNo() != treeRow)
        qArtZaloga->moveTo(treeRow);
    qArtZaloga->refreshRecord();
    // The basket looks its lines' articles up in qArtZaloga2: its row of the article follows.
    if (qArtZaloga2->isActive() && qArtZaloga2->locate(QStringLiteral("SIFRA"), sifra))
        qArtZaloga2->refreshRecord();
}

void TfrmNarocilo::PokazislikoClick() {
    if (qArtZaloga->isActive() && qArtZaloga->hasCurrentRow())
        PrikaziSliko(qArtZaloga->fieldByName(QStringLiteral("SIFRA")).asString());
}

void TfrmNarocilo::PrikaziSliko(const QString& sifra) {
    TfrmShowPicture* const viewer = m_dialogs.showPicture;
    if (!viewer)
        return;
    viewer->J = std::make_unique<picture::Picture>();
    QString rez;
    var::Variant answer;
    try {
        const Busy busy(*this);
        answer = m_store.GetImage(tDobaviteljSIFRA(), sifra, rez);
    } catch (const std::exception& e) {
        ui::showMessage(this, QStringLiteral("Napaka pri prenosu slike! ") + ui::errorText(e));
        return;
    }
    if (rez != text::kResultOk) {
        ui::showMessage(this, rez);
        return;
    }
    const std::unique_ptr<io::MemoryStream> stream = VariantToStream(answer);
    if (!stream) {
        ui::showMessage(this, QStringLiteral("Strežnik ni poslal slike."));
        return;
    }
    stream->seek(0);
    const QScreen* screen = viewer->screen() ? viewer->screen() : QGuiApplication::primaryScreen();
    // The frame's size is known once the window has been shown: placed again then, when it differs.
    auto place = [&] { viewer->move(centredOnScreen(screen->size(), viewer->frameGeometry().size())); };
    place();
    viewer->show();
    place();
    try {
        *viewer->J = picture::decodeJpeg(stream->data());
    } catch (const picture::PictureError&) {
        // Not the last article's picture under this one's error.
        viewer->J.reset();
        viewer->AssignPicture();
        throw;
    }
    const bool incomplete = viewer->J->incomplete;
    viewer->AssignPicture();
    viewer->J.reset();
    if (incomplete)
        ui::showMessage(this, QStringLiteral("Slika je nepopolna: datoteka se konča pred koncem slike, zato je "
                                             "prikazan le del, ki ga je bilo mogoče prebrati."));
}
