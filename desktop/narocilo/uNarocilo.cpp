// The order window's frame: the supplier strip, the three working panels with their splitters and
// headers, the status bar with its timed message; the current supplier; the window's creation and
// closing with its files.

#include "desktop/narocilo/uNarocilo.h"
#include "platform/text/ResultText.h"
#include "desktop/WholeFile.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/CurrentSupplierFile.h"
#include "desktop/narocilo/ArticleGroupingBox.h"
#include "desktop/narocilo/ArticlePanel.h"
#include "desktop/narocilo/FormOptions.h"
#include "desktop/narocilo/SupplierDisplay.h"
#include "desktop/uOpozorilo.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/ColumnLayout.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTreeView.h"
#include "platform/ui/GuardedConnect.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kLeftWidth = 315;
constexpr int kRightWidth = 389;
constexpr int kSplitterWidth = 5;
constexpr int kStripHeight = 33;
constexpr int kHeaderHeight = 32;
constexpr int kStatusBarHeight = 19;
constexpr int kPickerWidth = 223;

const QString kFormOptionsFile = QStringLiteral("nastavitev_form.vsf");
const QString kLinesLayoutFile = QStringLiteral("grid_postavke.ini");
const QString kTreeLayoutFile = QStringLiteral("tree_art.ini");

QFont boldFont(int pixels) {
    return formFont(pixels, true);
}

QLabel* header(const char* name, const QString& caption) {
    auto* label = new QLabel(caption);
    label->setObjectName(QLatin1String(name));
    label->setFont(boldFont(16));
    label->setStyleSheet(QStringLiteral("color: green"));
    label->setFixedHeight(ui::scaledY(kHeaderHeight));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

TfrmNarocilo::TfrmNarocilo(TdmMain& store, const OrderDialogs& dialogs)
    : m_store(store), m_dialogs(dialogs), memCurrDobavitelj(store.ADConnection), tDobavitelj(store.ADConnection),
      tDobavitelj2(store.ADConnection), tNarocilo(store.ADConnection) {
    setObjectName(QStringLiteral("frmNarocilo"));
    setWindowTitle(QStringLiteral("Naročila"));
    setFont(formFont());
    resize(ui::scaled(QSize(1184, 613)));

    memCurrDobavitelj.setObjectName(QStringLiteral("memCurrDobavitelj"));
    memCurrDobavitelj.setMemoryFields({{narocilo::kSupplierField, data::FieldType::Integer}});
    tDobavitelj.setObjectName(QStringLiteral("tDobavitelj"));
    tDobavitelj.setTable(QStringLiteral("DOBAVITELJ"));
    tDobavitelj2.setObjectName(QStringLiteral("tDobavitelj2"));
    tDobavitelj2.setQuery(QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = :SIFRA_DOBAVITELJ"),
                          QStringLiteral("DOBAVITELJ"), {QStringLiteral("SIFRA")});
    tNarocilo.setObjectName(QStringLiteral("tNarocilo"));

    // The line actions come first: every panel may put buttons on them.
    buildLineActions();
    buildOrderActions();
    createArticleDataSets();
    createLineDataSets();
    buildFrame();
    FormCreate();
}

TfrmNarocilo::~TfrmNarocilo() {
    while (m_busy > 0) {
        --m_busy;
        QApplication::restoreOverrideCursor();
    }
}

// --- the frame

void TfrmNarocilo::buildFrame() {
    PanelLeft = new QWidget;
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    buildOrdersPanel(panelWithHeader(PanelLeft, header("lblNarocila", QStringLiteral("Naročila"))));

    PanelMiddle = new QWidget;
    PanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));
    PanelKosarica = header("PanelKosarica", QString());
    buildBasketPanel(panelWithHeader(PanelMiddle, PanelKosarica));

    PanelRight = new QWidget;
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    buildArticlePanel(panelWithHeader(PanelRight, header("lblArtikli", QStringLiteral("Artikli"))));

    splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(kSplitterWidth);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(PanelLeft);
    splitter->addWidget(PanelMiddle);
    splitter->addWidget(PanelRight);
    // The middle panel takes what the other two leave, also when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    const int left = ui::scaledX(kLeftWidth);
    const int right = ui::scaledX(kRightWidth);
    splitter->setSizes({left, width() - left - right - 2 * kSplitterWidth, right});

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(ui::scaledY(kStatusBarHeight));
    StatusBar1->setSizeGripEnabled(false);
    TimerStatus = new QTimer(this);
    TimerStatus->setObjectName(QStringLiteral("TimerStatus"));
    TimerStatus->setInterval(3000);
    connect(TimerStatus, &QTimer::timeout, this, &TfrmNarocilo::TimerStatusTimer);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSupplierStrip());
    column->addWidget(splitter, 1);
    column->addWidget(StatusBar1);
}

QWidget* TfrmNarocilo::buildSupplierStrip() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("PanelDobavitelj"));
    strip->setFixedHeight(ui::scaledY(kStripHeight));
    auto* label = new QLabel(QStringLiteral("Dobavitelj:"));
    label->setFont(boldFont(15));
    DBLookupComboBox1 = new ui::LookupComboBox(&dsCurrPartner, narocilo::kSupplierField, &dsDobavitelj,
                                               QStringLiteral("SIFRA"), QStringLiteral("NAZIV"));
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFont(boldFont(15));
    DBLookupComboBox1->setFixedWidth(ui::scaledX(kPickerWidth));
    // The choice is handled once the picker's own event has finished and the picker has written
    // it (its own queued write was connected first): it may ask the server and show a warning.
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this] { ui::guarded(this, [this] { DBLookupComboBox1Activated(); }); }, Qt::QueuedConnection);
    lblStatus = new QLabel(QStringLiteral("Urejanje ni mogoče! Podjetje še ni dokončno nastavljeno!"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(boldFont(13));
    lblStatus->setStyleSheet(QStringLiteral("color: red"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(label);
    row->addWidget(DBLookupComboBox1);
    row->addSpacing(12);
    row->addWidget(lblStatus);
    row->addStretch();
    return strip;
}

QWidget* TfrmNarocilo::panelWithHeader(QWidget* panel, QLabel* caption) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption);
    column->addWidget(content, 1);
    return content;
}

// --- creation and closing

void TfrmNarocilo::FormCreate() {
    {
        const data::ControlsDisabled quiet(memCurrDobavitelj);
        memCurrDobavitelj.open();
    }
    memCurrDobaviteljAfterOpen();
    loadCurrentSupplierFile();
    m_followedSupplier = currentSupplierCode();
    m_articles->OdpriArtikleDobavitelja();
    // The picker fills itself from the list and moves its current row to the loaded supplier.
    tDobavitelj.open();
    // The supplier record opens now; when it has a row, the work of its new row (the server's open
    // lines and the status refresh) runs as soon as the window is up, under the wait cursor.
    tDobavitelj2.setParam(narocilo::kSupplierField, currentSupplierCode());
    tDobavitelj2.open();
    if (tDobavitelj2.hasCurrentRow())
        QMetaObject::invokeMethod(this,
                                  [this] {
                                      ui::guarded(this, [this] {
                                          if (!tDobavitelj2AfterScroll())
                                              m_followedSupplier = kNotFollowed;
                                      });
                                  },
                                  Qt::QueuedConnection);
    openOrders();
    applyRulesWithoutOrders();
    if (qryNarocilo_postavke && !qryNarocilo_postavke->isActive())
        qryNarocilo_postavke->open();
    restoreLayouts();
    ui::guarded(this, [this] { storeLayouts(); });
    restoreFormOptions();
    NastaviDobavitelja();
    if (m_articles->cbPrikaziPo && m_articles->cbPrikaziPo->currentIndex() < 0) {
        const QSignalBlocker restoring(m_articles->cbPrikaziPo);
        m_articles->cbPrikaziPo->setCurrentIndex(0);
    }
}

void TfrmNarocilo::loadCurrentSupplierFile() {
    if (!QFile::exists(narocilo::kCurrentSupplierFile))
        return;
    try {
        // Checked as the one-field table it must be, then taken whole.
        io::MemoryStream stream;
        narocilo::loadCurrentSupplier(narocilo::kCurrentSupplierFile).saveToStream(stream);
        stream.seek(0);
        memCurrDobavitelj.loadFromStream(stream);
    } catch (const data::DbError& e) {
        // The window opens without a current supplier.
        setAsideAndTell(narocilo::kCurrentSupplierFile, e.message());
    }
}

void TfrmNarocilo::setAsideAndTell(const QString& file, const QString& why) {
    const QString aside = narocilo::setAside(file);
    QString text = why;
    if (!aside.isEmpty())
        text += QStringLiteral("\r\nDatoteka je preimenovana v %1.").arg(aside);
    QMetaObject::invokeMethod(this, [this, text] { ui::showError(this, text); }, Qt::QueuedConnection);
}

void TfrmNarocilo::restoreFormOptions() {
    QFile file(kFormOptionsFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const narocilo::StoredFormOptions o = narocilo::parseFormOptions(file.read(4096));
    file.close();
    if (!o.refusal.isEmpty()) {
        // Nothing of it is applied, and the designed layout is what the window writes back.
        setAsideAndTell(kFormOptionsFile, QStringLiteral("Datoteka %1 je poškodovana: %2").arg(kFormOptionsFile, o.refusal));
        return;
    }
    // The splitter is not laid out yet: the widths are set against the designed ones, and the
    // middle panel takes the rest of the window. The file holds designed pixels.
    if (o.leftWidth) {
        const int left = ui::scaledX(qMax(0, *o.leftWidth));
        const int right = ui::scaledX(qMax(0, o.rightWidth.value_or(kRightWidth)));
        splitter->setSizes({left, qMax(0, width() - left - right - 2 * kSplitterWidth), right});
    }
    if (o.zaloga && m_articles->cbZaloga)
        m_articles->cbZaloga->setChecked(*o.zaloga);
    // Restored options are no change of the user's: the search that follows them is the one the
    // window makes once it is up.
    const QSignalBlocker quietGrouping(m_articles->cbPrikaziPo);
    const QSignalBlocker quietLimit(m_articles->cbLimitRows);
    if (o.prikaziPo && m_articles->cbPrikaziPo)
        m_articles->cbPrikaziPo->setCurrentIndex(*o.prikaziPo < m_articles->cbPrikaziPo->count() ? *o.prikaziPo : -1);
    if (o.limitRows && m_articles->cbLimitRows)
        m_articles->cbLimitRows->setChecked(*o.limitRows);
    if (o.autoUpdatePrice && m_articles->cbAutoUpdatePrice)
        m_articles->cbAutoUpdatePrice->setChecked(*o.autoUpdatePrice);
}

void TfrmNarocilo::restoreLayouts() {
    const auto restore = [this](QHeaderView* header, const QString& file) {
        const QString refusal = ui::restoreColumnLayout(header, file);
        if (!refusal.isEmpty())
            setAsideAndTell(file, QStringLiteral("Datoteka %1 je poškodovana: %2").arg(file, refusal));
    };
    // A column of dates or amounts narrower than its widest value is widened to it again.
    if (cxViewPostavke) {
        restore(cxViewPostavke->horizontalHeader(), kLinesLayoutFile);
        ui::widenToFit(cxViewPostavke, cxViewPostavke->horizontalHeader(), basket::lineColumnFits(cxViewPostavke));
    }
    if (m_articles->cxDBTreeList1) {
        restore(m_articles->cxDBTreeList1->header(), kTreeLayoutFile);
        m_articles->fitTreeColumns();
    }
}

void TfrmNarocilo::storeLayouts() {
    if (cxViewPostavke)
        ui::storeColumnLayout(cxViewPostavke->horizontalHeader(), kLinesLayoutFile);
    if (m_articles->cxDBTreeList1)
        ui::storeColumnLayout(m_articles->cxDBTreeList1->header(), kTreeLayoutFile);
}

void TfrmNarocilo::closeEvent(QCloseEvent* event) {
    // A failure to write the files is shown, and the window stays open.
    try {
        FormClose();
        event->accept();
    } catch (const std::exception& e) {
        event->ignore();
        ui::showError(this, data::errorMessage(e));
    }
}

void TfrmNarocilo::FormClose() {
    // A note being typed into the current order is stored; one the database refuses is dropped
    // after its error was shown, so that the window can still close.
    if (tNarocilo.isEditing()) {
        ui::guarded(this, [this] { tNarocilo.checkBrowseMode(); });
        if (tNarocilo.isEditing())
            tNarocilo.cancel();
    }
    storeLayouts();
    const QList<int> sizes = splitter->sizes();
    narocilo::FormOptions o;
    o.leftWidth = ui::designedX(sizes[0]);
    o.middleWidth = ui::designedX(sizes[1]);
    o.rightWidth = ui::designedX(sizes[2]);
    o.zaloga = m_articles->cbZaloga && m_articles->cbZaloga->isChecked();
    o.prikaziPo = m_articles->cbPrikaziPo ? m_articles->cbPrikaziPo->currentIndex() : -1;
    o.limitRows = m_articles->cbLimitRows && m_articles->cbLimitRows->isChecked();
    o.autoUpdatePrice = m_articles->cbAutoUpdatePrice && m_articles->cbAutoUpdatePrice->isChecked();
    const QString error = files::writeWhole(kFormOptionsFile, narocilo::formatFormOptions(o));
    if (!error.isEmpty())
        throw data::DbError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(kFormOptionsFile, error));
}

// --- the current supplier

int TfrmNarocilo::currentSupplierCode() const {
    return memCurrDobavitelj.isActive() && memCurrDobavitelj.hasCurrentRow()
               ? narocilo::intOrZero(memCurrDobavitelj.fieldByName(narocilo::kSupplierField).value())
               : 0;
}

int TfrmNarocilo::tDobaviteljSIFRA() const {
    // The picker's list stays on its last row when no row has the current code: that row's
    // supplier is not the one shown, and no remote operation may serve it.
    const int code = tDobavitelj.hasCurrentRow() ? tDobavitelj.fieldByName(QStringLiteral("SIFRA")).asInteger() : 0;
    return code == currentSupplierCode() ? code : 0;
}

void TfrmNarocilo::memCurrDobaviteljAfterOpen() {
    m_articles->ZakasniIskanje();
}

void TfrmNarocilo::DBLookupComboBox1Activated() {
    const int code = currentSupplierCode();
    // A supplier followed to its end is not followed again; one whose follow failed part-way is.
    if (code == m_followedSupplier)
        return;
    m_followedSupplier = kNotFollowed;
    bool done = memCurrDobaviteljSIFRA_DOBAVITELJChange(code);
    if (tDobavitelj2.hasCurrentRow())
        done = tDobavitelj2AfterScroll() && done;
    if (done)
        m_followedSupplier = code;
}

bool TfrmNarocilo::memCurrDobaviteljSIFRA_DOBAVITELJChange(int code) {
    // The window moves to the new supplier as one step before anything can fail or ask: a box
    // shown later stands over the new supplier's record, orders, lines and articles.
    followCurrentSupplier();
    if (m_articles->edtSearch)
        m_articles->edtSearch->clear();
    if (m_articles->TimerSearchArt) {
        m_articles->TimerSearchArt->stop();
        m_articles->TimerSearchArt->start();
    }
    if (code <= 0)
        return true;
    try {
        io::MemoryStream stream;
        memCurrDobavitelj.saveToStream(stream);
        narocilo::saveCurrentSupplier(narocilo::kCurrentSupplierFile, stream.data());
    } catch (const std::exception& e) {
        ui::showError(this, ui::errorText(e));
        return false;
    }
    return true;
}

void TfrmNarocilo::followCurrentSupplier() {
    tDobavitelj2.setParam(narocilo::kSupplierField, currentSupplierCode());
    tDobavitelj2.open();
    m_articles->OdpriArtikleDobavitelja();
    // The tree shows nothing of the previous supplier until the delayed search fills it.
    m_articles->qArtZaloga->close();
    m_articles->cxRecCount->clear();
    NastaviDobavitelja();
    openOrders();
    applyRulesWithoutOrders();
}

void TfrmNarocilo::applyRulesWithoutOrders() {
    // The read-only rules follow the current order; a supplier without one would keep the previous
    // supplier's set-up state (its banner, and whether a first order may be made), so they are
    // applied for the supplier alone.
    if (!tNarocilo.hasCurrentRow())
        NastaviUrejanje();
}

bool TfrmNarocilo::tDobavitelj2AfterScroll() {
    NastaviDobavitelja();
    bool done = false;
    try {
        QString rez;
        QString odprte;
        {
            const Busy busy(*this);
            odprte = m_store.GetOdprtePostavke(tDobaviteljSIFRA(), rez);
        }
        if (rez == text::kResultOk && !TrimBlanks(odprte).isEmpty())
            PrikaziOpozorilo(QStringLiteral("Imate odprte naslednje postavke:\r\n\r\n") + odprte);
        done = OsveziStatuse();
    } catch (const std::exception& e) {
        // The window already stands on the supplier: the error is shown once, and the steps after
        // the failed one do not run.
        ui::showError(this, ui::errorText(e));
    }
    emit supplierFollowed();
    return done;
}

void TfrmNarocilo::NastaviDobavitelja() {
    if (m_articles->cbZaloga)
        m_articles->cbZaloga->show();
    if (currentSupplierCode() > 0) {
        m_store.setDobavitelj(currentSupplierCode());
        m_freeColumnColour = narocilo::freeColumnColour(m_store.Prosto_C1_Color());
    }
    const bool hasRecord = tDobavitelj2.hasCurrentRow();
    const int stock = narocilo::stockMode(hasRecord ? tDobavitelj2.fieldByName(QStringLiteral("ZALOGA_NASTAVITEV")).value()
                                                    : QVariant());
    const bool hide = hasRecord && narocilo::hideDiscounts(tDobavitelj2.fieldByName(QStringLiteral("SKRIJ_RABATE")).value());
    if (m_articles->cbZaloga && !narocilo::stockColumns(stock).onlyInStockBox)
        m_articles->cbZaloga->hide();
    applySupplierToLines(stock, hide);
    m_articles->applySupplierToArticles(stock, hide, m_freeColumnColour);
}

// --- messages

void TfrmNarocilo::PrikaziSporocilo(const QString& text, int interval) {
    StatusBar1->showMessage(text);
    TimerStatus->setInterval(interval);
    TimerStatus->start(); // a running timer starts again: each message gets its full interval
}

void TfrmNarocilo::TimerStatusTimer() {
    TimerStatus->stop();
    StatusBar1->clearMessage();
}

void TfrmNarocilo::PrikaziOpozorilo(const QString& text) {
    TfrmOpozorilo form(this);
    form.RichEdit1->setPlainText(text);
    form.exec();
}

// --- long operations

TfrmNarocilo::Busy::Busy(TfrmNarocilo& w) : m_w(w) {
    if (m_w.m_busy++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(&m_w);
    }
}

TfrmNarocilo::Busy::~Busy() {
    if (--m_w.m_busy == 0) {
        qApp->removeEventFilter(&m_w);
        QApplication::restoreOverrideCursor();
    }
}

bool TfrmNarocilo::eventFilter(QObject* watched, QEvent* event) {
    if (m_busy > 0 && isUserInput(event->type())) {
        // Input for this window's top-level window is dropped; other windows (a modal box the
        // operation shows) get theirs.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window())
            return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}

void TfrmNarocilo::connectAction(QAction* action, void (TfrmNarocilo::*handler)()) {
    connectAction(action, [this, handler] { (this->*handler)(); });
}

void TfrmNarocilo::connectAction(QAction* action, std::function<void()> handler) {
    ui::connectGuarded(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (!isBusy())
            handler();
    });
}
