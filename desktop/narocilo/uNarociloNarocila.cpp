// The order window's left panel: the current supplier's orders, the status filter, new and deleted
// orders, the read-only rules, the basket header's text, and every status change the user makes:
// marking for sending, sending, back to preparation, closing, and the status refresh.

#include "desktop/narocilo/uNarocilo.h"
#include "platform/text/ResultText.h"

#include "desktop/FormFont.h"
#include "desktop/WidgetProgress.h"
#include "desktop/narocilo/basket/WidestValues.h"
#include "platform/data/Query.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FieldText.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace narocilo;

namespace {

const QString kKey = QStringLiteral("ID_ZJ_NAR_KUPCI");
const QString kStatus = QStringLiteral("STATUS");

// Indexes into the order grid's column list given in buildOrdersPanel: 0 key, 1 number, 2 year, 3
// entry date, 4 status, 5 sent, 6 note. The delegate and the column fits read cells by these
// indexes, so they must move with any change to that list.
constexpr int kYearColumn = 2;
constexpr int kDateColumn = 3;
constexpr int kStatusColumn = 4;
constexpr int kSentColumn = 5;
// The order's note on one line, as the list shows it: computed once when the row is read or its
// note changes, never when it is painted (a supplier's note may be megabytes of rich text).
const QString kNoteLine = QStringLiteral("OpombaVrstica");
// Background for every cell of a row whose status is above 0 (see OrderListDelegate).
const QColor kNotActive(0xE3, 0xE3, 0xE3); // cl3DLight
const QColor kSelection(0xA6, 0xCA, 0xF0); // clSkyBlue

// Loads an icon from the resources under :/narocilo/ by name with the .svg suffix. For example,
// "dodaj-narocilo" gives ":/narocilo/dodaj-narocilo.svg".
QIcon picture(const QString& name) {
    return QIcon(QStringLiteral(":/narocilo/%1.svg").arg(name));
}

// The action is owned by and added to owner. An empty pictureName leaves it without an icon. A
// shortcut fires only while focus is in owner or one of its children, because of
// WidgetWithChildrenShortcut.
QAction* action(QWidget* owner, const char* name, const QString& caption, const QString& pictureName,
                const QKeySequence& shortcut = {}) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    if (!pictureName.isEmpty())
        a->setIcon(picture(pictureName));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    owner->addAction(a);
    return a;
}

// A button of an action: its picture, a caption of its own, enabled with the action.
QToolButton* actionButton(QWidget* parent, QAction* a, const QString& caption, const QRect& geometry) {
    // The object name is "btn_" plus the action's name, for example "btn_acDodajNarocilo". The
    // icon is copied once, when the button is made. The enabled state is copied now and then
    // follows enabledChanged. A click triggers the action, so the button always runs the action's
    // handler.
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("btn_") + a->objectName());
    b->setText(caption);
    b->setIcon(a->icon());
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setGeometry(ui::scaled(geometry));
    b->setEnabled(a->isEnabled());
    QObject::connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
    QObject::connect(b, &QToolButton::clicked, a, &QAction::trigger);
    return b;
}

// The order list's cells: the status as its text with its picture, orders above status 0 greyed.
class OrderListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The status is read from the status column of the same row, as text turned into an int, so an
    // empty or non-numeric cell counts as 0. The text and picture replace only the status cell,
    // and only when it is not empty. The grey background applies to every cell of the row. For
    // example, a row with status "2" is grey in all columns and its status cell shows
    // statusText(2) with its picture.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int status = index.sibling(index.row(), kStatusColumn).data().toString().toInt();
        if (index.column() == kStatusColumn && !index.data().toString().isEmpty()) {
            option->text = statusText(status);
            option->icon = QIcon(statusPicture(status));
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(16, 16);
        }
        if (status > 0)
            option->backgroundBrush = kNotActive;
    }
};

// The order list's columns of known values: the year, the dates, every status with its picture.
QList<ui::ColumnFit> orderListFits() {
    // Gives, per column, the sample texts the column must show whole: the widest year, date and
    // time, and all five status texts. The status column also reserves 16x16 for its picture, the
    // same size the delegate draws.
    QStringList statuses;
    for (int status : {VPripravi, ZaPosiljanje, Poslano, Potrjeno, Zakljuceno})
        statuses << statusText(status);
    return {{kYearColumn, {QString::number(basket::kWidestYear)}, {}},
            {kDateColumn, {ui::displayText(basket::kWidestDate)}, {}},
            {kStatusColumn, statuses, QSize(16, 16)},
            {kSentColumn, {ui::displayText(basket::kWidestTime)}, {}}};
}

} // namespace

// --- the panel

void TfrmNarocilo::buildOrderActions() {
    // The calculated note field and its calculation are registered here, before the list can be
    // opened, so every row read already carries its one-line note.
    tNarocilo.setQuery(orderListSql(), QStringLiteral("ZJ_NAR_KUPCI"), {kKey, QStringLiteral("SIFRA_DOBAVITELJ")});
    tNarocilo.addCalculatedField({kNoteLine, data::FieldType::Memo, 0});
    // The one-line note is derived from BESEDILO each time the row's calculated fields are
    // computed, not while the grid paints.
    tNarocilo.setCalcFields([](data::CalcRow& row) {
        row.setValue(kNoteLine, richtext::oneLineTextOf(row.fieldByName(QStringLiteral("BESEDILO")).asString()));
    });
    // F2 and F7 act only while focus is inside this window's widgets (see action).
    acDodajNarocilo = action(this, "acDodajNarocilo", QStringLiteral("Novo naročilo (F2)"), QStringLiteral("dodaj-narocilo"), Qt::Key_F2);
    acBrisiNarocilo = action(this, "acBrisiNarocilo", QStringLiteral("Briši naročilo (F7)"), QStringLiteral("brisi-narocilo"), Qt::Key_F7);
    acPosljiNarocilo = action(this, "acPosljiNarocilo", QStringLiteral("Pošlji naročilo"), QStringLiteral("poslji-narocilo"));
    acSpremeniStatusZaPosiljanje = action(this, "acSpremeniStatusZaPosiljanje",
                                          QStringLiteral("Spremeni status naročila \"Za pošiljanje\""),
                                          QStringLiteral("za-posiljanje"));
    acSpremeniStatusZakljuceno = action(this, "acSpremeniStatusZakljuceno", QStringLiteral("Zaključi naročilo"),
                                        QStringLiteral("zakljuci-narocilo"));
    acOsveziStatuse = action(this, "acOsveziStatuse", QStringLiteral("Osveži"), QStringLiteral("osvezi-statuse"));
    acOsveziNarocila = action(this, "acOsveziNarocila", QStringLiteral("Osveži naročila"), QStringLiteral("osvezi-narocila"));
    connectAction(acDodajNarocilo, &TfrmNarocilo::acDodajNarociloExecute);
    connectAction(acBrisiNarocilo, &TfrmNarocilo::acBrisiNarociloExecute);
    connectAction(acPosljiNarocilo, &TfrmNarocilo::acPosljiNarociloExecute);
    connectAction(acSpremeniStatusZaPosiljanje, &TfrmNarocilo::acSpremeniStatusZaPosiljanjeExecute);
    connectAction(acSpremeniStatusZakljuceno, &TfrmNarocilo::acSpremeniStatusZakljucenoExecute);
    connectAction(acOsveziStatuse, &TfrmNarocilo::acOsveziStatuseExecute);
    connectAction(acOsveziNarocila, &TfrmNarocilo::acOsveziNarocilaExecute);

    // Right-click menu on the order list. It offers back to preparation, marking for sending, and
    // the closing action itself. Because that action is shared with its button, the enabling set
    // in tNarociloAfterScroll also applies to the menu item.
    PopupMenuStatusNarocila = new QMenu(this);
    PopupMenuStatusNarocila->setObjectName(QStringLiteral("PopupMenuStatusNarocila"));
    Vpripravi1 = PopupMenuStatusNarocila->addAction(QIcon(statusPicture(VPripravi)), QStringLiteral("V pripravi"));
    Vpripravi1->setObjectName(QStringLiteral("Vpripravi1"));
    Oznaizapoiljanje1 = PopupMenuStatusNarocila->addAction(QIcon(statusPicture(ZaPosiljanje)),
                                                          QStringLiteral("Označi za pošiljanje"));
    Oznaizapoiljanje1->setObjectName(QStringLiteral("Oznaizapoiljanje1"));
    PopupMenuStatusNarocila->addAction(acSpremeniStatusZakljuceno);
    connectAction(Vpripravi1, &TfrmNarocilo::Vpripravi1Click);
    connectAction(Oznaizapoiljanje1, &TfrmNarocilo::Oznaizapoiljanje1Click);
}

void TfrmNarocilo::buildOrdersPanel(QWidget* content) {
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("PanelNarocilaGumbi"));
    // The button geometries below are in design units, reaching down to 180 (135 + 45), so the
    // fixed height of 186 leaves a margin; ui::scaled and ui::scaledY scale both the same way.
    buttons->setFixedHeight(ui::scaledY(186));
    buttons->setFont(formFont()); // the window's, before the block is laid into it: the filter is measured below
    actionButton(buttons, acDodajNarocilo, acDodajNarocilo->text(), {5, 4, 140, 42});
    actionButton(buttons, acPosljiNarocilo, acPosljiNarocilo->text(), {5, 46, 140, 45});
    actionButton(buttons, acOsveziStatuse, QStringLiteral("Osveži statuse"), {5, 90, 140, 45});
    actionButton(buttons, acSpremeniStatusZakljuceno, acSpremeniStatusZakljuceno->text(), {5, 135, 140, 45});
    actionButton(buttons, acBrisiNarocilo, acBrisiNarocilo->text(), {172, 4, 140, 42});
    // This button is created and then hidden. Marking stays reachable through the menu item
    // Oznaizapoiljanje1 and through acPosljiNarocilo, which both run the same handler.
    actionButton(buttons, acSpremeniStatusZaPosiljanje, acSpremeniStatusZaPosiljanje->text(), {172, 104, 127, 44})->hide();

    rgStatus = new QGroupBox(QStringLiteral("Status"), buttons);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatusItems = new QButtonGroup(rgStatus);
    auto* items = new QVBoxLayout(rgStatus);
    items->setContentsMargins(2, 2, 2, 2);
    items->setSpacing(0);
    const QStringList texts{QStringLiteral("Vsi"), QStringLiteral("Odprti + za pošiljanje"), QStringLiteral("Poslani + potrjeni")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QRadioButton(texts[i]);
        item->setObjectName(QStringLiteral("rgStatus%1").arg(i));
        rgStatusItems->addButton(item, i);
        items->addWidget(item);
    }
    // Item 1 is the default; applyOrderFilter falls back to the same id when the group does not
    // exist yet.
    rgStatusItems->button(1)->setChecked(true);
    // Its items are drawn whole: the box is widened where the face draws them wider than designed.
    QRect filter = ui::scaled(QRect(172, 104, 140, 76));
    rgStatus->setGeometry(filter);
    int widest = 0;
    for (QAbstractButton* item : rgStatusItems->buttons())
        widest = qMax(widest, item->sizeHint().width());
    // The frame is the box's outer width minus its contents width. The box keeps its design width
    // unless frame + 2 + 2 (the layout margins) + the widest item hint is larger. For example,
    // with a frame of 10 and a widest item of 150, it grows to 164.
    const int frame = filter.width() - rgStatus->contentsRect().width();
    filter.setWidth(qMax(filter.width(), frame + items->contentsMargins().left() + items->contentsMargins().right() + widest));
    rgStatus->setGeometry(filter);
    // Applied once here, so the list's first opening is already filtered.
    applyOrderFilter();
    // idToggled fires for the button being unchecked as well as the one being checked. Reacting
    // only to checked=true runs the refresh once per change.
    connect(rgStatusItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgStatusPropertiesChange();
    });

    // The column order must match kYearColumn to kSentColumn. The status column has no caption,
    // and the note column shows the calculated one-line note, not BESEDILO itself.
    cxGrid2DBTableView1 = new ui::DataGrid(&dsNarocilo, {{QString(), kKey, 0, false},
                                                        {QStringLiteral("Številka"), QStringLiteral("STEVILKA"), 71},
                                                        {QStringLiteral("Leto"), QStringLiteral("LETO"), 36},
                                                        {QStringLiteral("Datum vnosa"), QStringLiteral("DATUM"), 68},
                                                        {QString(), kStatus, 70},
                                                        {QStringLiteral("Poslano"), QStringLiteral("DATUM_POSLANO"), 58},
                                                        {QStringLiteral("Opomba"), kNoteLine, 120}});
    cxGrid2DBTableView1->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    cxGrid2DBTableView1->setFont(formFont(13));
    cxGrid2DBTableView1->horizontalHeader()->setFixedHeight(ui::scaledY(50));
    // Centred, wrapping captions in a 50-unit header let two-word captions such as "Datum vnosa"
    // break onto two lines.
    cxGrid2DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    cxGrid2DBTableView1->setItemDelegate(new OrderListDelegate(cxGrid2DBTableView1));
    ui::widenToFit(cxGrid2DBTableView1, cxGrid2DBTableView1->horizontalHeader(), orderListFits());
    // The same highlight is set for the active and the inactive group, so the selected row keeps
    // its colour when the grid loses focus.
    QPalette selection = cxGrid2DBTableView1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selection.setColor(group, QPalette::Highlight, kSelection);
        selection.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    cxGrid2DBTableView1->setPalette(selection);
    cxGrid2DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is a scroll area, so the requested point is in viewport coordinates and is mapped
    // from the viewport.
    connect(cxGrid2DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenuStatusNarocila->popup(cxGrid2DBTableView1->viewport()->mapToGlobal(at));
    });
    // Both Return and the keypad Enter open the header dialog, only while the grid itself has
    // focus (WidgetShortcut). The action is checked for null because it is built separately, in
    // buildLineActions.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, cxGrid2DBTableView1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (acUrediNarocilo)
                acUrediNarocilo->trigger();
        });
    }
    // The list's events may come from a grid's own row change: an error shows once it is over.
    connect(&tNarocilo, &data::DataSet::afterOpen, this, [this] { ui::guardedLater(this, [this] { tNarociloAfterOpen(); }); });
    connect(&tNarocilo, &data::DataSet::afterScroll, this,
            [this] { ui::guardedLater(this, [this] { tNarociloAfterScroll(); }); });
    // Connected directly, not deferred: the new row must be filled and posted while insertAt is
    // still running (see acDodajNarociloExecute).
    connect(&tNarocilo, &data::DataSet::newRecord, this, &TfrmNarocilo::tNarociloNewRecord);

    // Stays hidden until OsveziStatuse hands it to WidgetProgress.
    ProgressBarStatus = new QProgressBar;
    ProgressBarStatus->setObjectName(QStringLiteral("ProgressBarStatus"));
    ProgressBarStatus->setFixedHeight(ui::scaledY(17));
    ProgressBarStatus->setTextVisible(false);
    ProgressBarStatus->hide();

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buttons);
    column->addWidget(cxGrid2DBTableView1, 1);
    column->addWidget(ProgressBarStatus);
}

// --- the list

void TfrmNarocilo::openOrders() {
    // A note being typed into the current order is stored first: reading the list again would drop it.
    if (tNarocilo.isActive())
        tNarocilo.checkBrowseMode();
    // The supplier parameter is set before every open, so the list always holds only the current
    // supplier's orders.
    tNarocilo.setParam(QStringLiteral("SIFRA_DOBAVITELJ"), currentSupplierCode());
    tNarocilo.open();
}

// Filtering is switched off before the text changes and switched on only for a non-empty text, so
// an empty filter text leaves every order visible.
void TfrmNarocilo::applyOrderFilter() {
    const QString text = orderFilterText(rgStatusItems ? rgStatusItems->checkedId() : 1);
    tNarocilo.setFiltered(false);
    tNarocilo.setFilter(text);
    tNarocilo.setFiltered(!text.isEmpty());
}

// Finds a row by key only on an open list; on a closed list the call does nothing.
void TfrmNarocilo::locateOrder(int key) {
    if (tNarocilo.isActive())
        tNarocilo.locate(kKey, key);
}

int TfrmNarocilo::currentOrderStatus() const {
    return intOrZero(tNarocilo.fieldByName(kStatus).value());
}

int TfrmNarocilo::currentOrderKey() const {
    return intOrZero(tNarocilo.fieldByName(kKey).value());
}

// The lines query may not exist yet, so only the header list is switched then.
void TfrmNarocilo::setListsReadOnly(bool readOnly) {
    tNarocilo.setReadOnly(readOnly);
    if (qryNarocilo_postavke)
        qryNarocilo_postavke->setReadOnly(readOnly);
}

// Lifts read-only for its own edit only, so a status can be written even to an order whose status
// made the list read-only. The previous flag is restored on success and on failure. On failure the
// edit is also cancelled before the error is rethrown, so no half-written status stays in edit
// state.
void TfrmNarocilo::writeStatus(int status) {
    const bool wasReadOnly = tNarocilo.isReadOnly();
    tNarocilo.setReadOnly(false);
    try {
        tNarocilo.edit();
        tNarocilo.setFieldValue(kStatus, status);
        tNarocilo.post();
    } catch (...) {
        tNarocilo.cancel();
        tNarocilo.setReadOnly(wasReadOnly);
        throw;
    }
    tNarocilo.setReadOnly(wasReadOnly);
}

// Refusals of any other kind show no box.
void TfrmNarocilo::showRefusal(const Refusal& refusal) {
    if (refusal.kind == Refusal::Plain)
        ui::showMessage(this, refusal.text);
    else if (refusal.kind == Refusal::Information)
        ui::showInformation(this, refusal.text);
}

// Both read-only flags are set first, because the lines below read them. Deleting an order or a
// line and the plus and minus steps follow only the status flag. The header and line lists turn
// read-only when either flag is set. The status label shows only for the supplier flag.
void TfrmNarocilo::NastaviUrejanje() {
    SetReadonlyAccNotActive(supplierNotSetUp(tDobavitelj2.hasCurrentRow()
                                                 ? tDobavitelj2.fieldByName(QStringLiteral("VSE_NASTAVLJENO")).value()
                                                 : QVariant()));
    SetReadonlyStatus(statusReadOnly(tNarocilo.fieldByName(kStatus).value()));
    for (QAction* a : {acBrisiNarocilo, acBrisiPostavko, acPostavkaPlus, acPostavkaMinus})
        if (a)
            a->setEnabled(!FReadonlyStatus);
    lblStatus->setVisible(FReadonlyAccNotActive);
    setListsReadOnly(FReadonlyAccNotActive || FReadonlyStatus);
}

// The current number and year are passed even when there is no row; has tells basketHeader whether
// they mean anything.
void TfrmNarocilo::PrikaziStevilkoNarocila() {
    const bool has = tNarocilo.isActive() && tNarocilo.hasCurrentRow();
    PanelKosarica->setText(basketHeader(has, tNarocilo.fieldByName(QStringLiteral("STEVILKA")).value(),
                                        tNarocilo.fieldByName(QStringLiteral("LETO")).value()));
}

void TfrmNarocilo::tNarociloAfterOpen() {
    PrikaziStevilkoNarocila();
    NastaviDobavitelja();
}

// Every row change derives the editing rules, the basket header, and whether sending and closing
// are offered, all from the new row's status.
void TfrmNarocilo::tNarociloAfterScroll() {
    NastaviUrejanje();
    PrikaziStevilkoNarocila();
    const int status = currentOrderStatus();
    acPosljiNarocilo->setEnabled(canSend(status));
    acSpremeniStatusZakljuceno->setEnabled(canClose(status));
}

// Goes through the action, so a filter change takes the same path as the action itself.
void TfrmNarocilo::rgStatusPropertiesChange() {
    acOsveziNarocila->trigger();
}

// Display updates of the list are suspended while the filter is replaced, and resumed when quiet
// goes out of scope.
void TfrmNarocilo::acOsveziNarocilaExecute() {
    const data::ControlsDisabled quiet(tNarocilo);
    applyOrderFilter();
}

// --- new and deleted orders

void TfrmNarocilo::acDodajNarociloExecute() {
    // Read-only is lifted for the new row only when the supplier flag is clear; a status-only
    // read-only state does not block a new order.
    if (!FReadonlyAccNotActive)
        tNarocilo.setReadOnly(false);
    // The newest order stands on top, as the list's order by key puts it; tNarociloNewRecord fills
    // and stores the row.
    try {
        // The new row goes to position 0. tNarociloNewRecord fills and posts it inside this call.
        // If anything throws while the row is still being inserted, the row is cancelled and the
        // error passes on.
        tNarocilo.insertAt(0);
    } catch (...) {
        if (tNarocilo.state() == data::DataSetState::Insert)
            tNarocilo.cancel();
        throw;
    }
}

void TfrmNarocilo::tNarociloNewRecord() {
    const auto supplier = [this](const char* field) { return tDobavitelj2.fieldByName(QLatin1String(field)).value(); };
    // The key comes from the ZJ_NAR_KUPCI_GEN generator. The header fields are copied from the
    // current supplier's row, and each new order starts in VPripravi with today's date.
    tNarocilo.setFieldValue(kKey, m_store.GetNextGenID(QStringLiteral("ZJ_NAR_KUPCI_GEN")));
    tNarocilo.setFieldValue(QStringLiteral("SIFRA_DOBAVITELJ"), currentSupplierCode());
    tNarocilo.setFieldValue(QStringLiteral("KOMERCIALIST"), supplier("KOMERCIALIST").toString());
    tNarocilo.setFieldValue(QStringLiteral("SKLADISCE"), intOrZero(supplier("SKLADISCE")));
    tNarocilo.setFieldValue(QStringLiteral("PARTNER"), intOrZero(supplier("PARTNER")));
    tNarocilo.setFieldValue(QStringLiteral("PRODAJALNA"), intOrZero(supplier("PRODAJALNA")));
    tNarocilo.setFieldValue(QStringLiteral("DATUM"), QDate::currentDate());
    tNarocilo.setFieldValue(kStatus, VPripravi);
    // Posted at once, so a new order is stored even if the user types nothing into it.
    tNarocilo.post();
}

void TfrmNarocilo::acBrisiNarociloExecute() {
    if (!ui::askYesNo(this, QStringLiteral("Ali želite zbrisati naročilo?")))
        return;
    // Only the header goes: the order's lines stay in their table.
    tNarocilo.deleteRecord();
}

// --- status changes

void TfrmNarocilo::acSpremeniStatusZaPosiljanjeExecute() {
    // The header is checked first, then the line count. When the status itself refuses the marking
    // (kStatusaNiMogoce), the editing rules are derived again from the current row.
    if (const Refusal r = refuseMarking(tNarocilo.isReadOnly(), FReadonlyAccNotActive, currentOrderStatus()); r.refused()) {
        showRefusal(r);
        if (r.text == kStatusaNiMogoce)
            NastaviUrejanje();
        return;
    }
    data::DataSet* lines = qryNarocilo_postavke;
    // A lines query that is missing or closed counts as 0 lines, which refuseMarkingLines judges.
    const int lineCount = lines && lines->isActive() ? lines->recordCount() : 0;
    if (const Refusal r = refuseMarkingLines(lineCount); r.refused()) {
        showRefusal(r);
        return;
    }
    bool outOfStock = false;
    bool noRealPrice = false;
    // A field index of -1 (field missing) skips that check. A null stock difference does not count
    // as out of stock. For example, RazlikaZaloga -2 sets outOfStock, and RABAT_ART_KUP equal to 1
    // sets noRealPrice.
    const int razlika = lines->fieldIndex(QStringLiteral("RazlikaZaloga"));
    const int rabat = lines->fieldIndex(QStringLiteral("RABAT_ART_KUP"));
    for (int row = 0; row < lineCount; ++row) {
        if (razlika >= 0 && !lines->value(row, razlika).isNull() && lines->value(row, razlika).toDouble() < 0)
            outOfStock = true;
        if (rabat >= 0 && intOrZero(lines->value(row, rabat)) == 1)
            noRealPrice = true;
    }
    // Each warning is asked once for the whole order, not per line. A "no" to either one returns
    // before the status is written.
    if (outOfStock && !ui::askCustom(this, QStringLiteral("Ena ali več postavk ni na zalogi pri dobavitelju!\r\nAli želite poslati naročilo?")))
        return;
    if (noRealPrice &&
        !ui::askCustom(this, QStringLiteral("Za eno ali več postavk nimate preračunane pravilne cene!\r\nAli želite poslati naročilo?")))
        return;
    // The new status is written first, then the editing rules are derived from it.
    writeStatus(ZaPosiljanje);
    NastaviUrejanje();
}

void TfrmNarocilo::Oznaizapoiljanje1Click() {
    // Goes through the action, so the menu item and the action share one handler.
    acSpremeniStatusZaPosiljanje->trigger();
}

// Runs the marking step with all its checks and questions. Sending follows only when the current
// row ends up marked for sending. If marking was refused or declined, the status is unchanged, and
// the kZePoslano box appears unless the status already was ZaPosiljanje.
void TfrmNarocilo::acPosljiNarociloExecute() {
    acSpremeniStatusZaPosiljanjeExecute();
    if (tNarocilo.hasCurrentRow() && currentOrderStatus() == ZaPosiljanje)
        PosljiNarocila(currentOrderKey());
    else
        ui::showInformation(this, kZePoslano);
}

// The question depends on MordaPoslano for this key, so resending an order whose earlier answer
// was lost needs an explicit confirmation.
void TfrmNarocilo::PosljiNarocila(int key) {
    // An order whose last sending lost its answer may already be at the supplier.
    const QString question = m_store.MordaPoslano(key)
                                 ? QStringLiteral("Naročilo je morda že pri dobavitelju: odgovor na prejšnje pošiljanje "
                                                  "se je izgubil.\r\nAli ga res želite poslati znova?")
                                 : QStringLiteral("Ali res želite poslati naročilo dobavitelju?");
    if (!ui::askYesNo(this, question))
        return;
    QString rez;
    std::optional<QString> mordaPoslano;
    {
        // The busy state covers only the server call. The NarociloMordaPoslano message is kept and
        // shown once busy has ended; any other exception leaves this method.
        const Busy busy(*this);
        try {
            rez = m_store.SyncData(tDobaviteljSIFRA(), key);
        } catch (const NarociloMordaPoslano& e) {
            mordaPoslano = e.message();
        }
    }
    if (mordaPoslano) {
        // The order stays marked for sending, as the store left it.
        ui::showError(this, *mordaPoslano);
    } else if (rez == text::kResultOk) {
        // The server's "OK" says only that the call went through: the order is sent when its
        // answer numbered it. One it left out stays marked for sending.
        if (sentWithNumber(key))
            ui::showInformation(this, QStringLiteral("Vsa naročila uspešno poslana!"));
        else
            ui::showMessage(this, kNiSprejeto);
    } else {
        // A non-OK answer sets the order back to preparation, then shows the server's text.
        writeStatus(VPripravi);
        ui::showMessage(this, rez);
    }
    {
        // In all three outcomes the list is read again and the same order is selected by key, so
        // the list shows what the store wrote.
        const data::ControlsDisabled quiet(tNarocilo);
        openOrders();
        locateOrder(key);
    }
}

// An order counts as sent only if its stored status is at least Poslano and its STEVILKA is not
// blank. No row gives false, and so does a status of Poslano with STEVILKA "   ".
bool TfrmNarocilo::sentWithNumber(int key) const {
    data::Query q(m_store.ADConnection,
                  QStringLiteral("SELECT STATUS, STEVILKA FROM ZJ_NAR_KUPCI WHERE ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI"));
    q.setParam(kKey, key);
    q.open();
    return !q.isEmpty() && intOrZero(q.fieldByName(kStatus).value()) >= Poslano &&
           !q.fieldByName(QStringLiteral("STEVILKA")).asString().trimmed().isEmpty();
}

void TfrmNarocilo::Vpripravi1Click() {
    const Refusal r = refuseBackToPreparation(tNarocilo.isReadOnly(), FReadonlyAccNotActive, currentOrderStatus());
    // A kNiAktivirano refusal returns before the list's read-only flag is touched. Any other
    // outcome lifts the flag first, and NastaviUrejanje then derives it again from the resulting
    // status.
    if (r.text == kNiAktivirano) {
        showRefusal(r);
        return;
    }
    tNarocilo.setReadOnly(false);
    if (r.refused())
        showRefusal(r);
    else if (tNarocilo.hasCurrentRow())
        writeStatus(VPripravi);
    NastaviUrejanje();
}

void TfrmNarocilo::acSpremeniStatusZakljucenoExecute() {
    // On a refusal nothing is written and the editing rules stay as they were.
    if (const Refusal r = refuseClosing(tNarocilo.isReadOnly(), FReadonlyAccNotActive, currentOrderStatus()); r.refused()) {
        showRefusal(r);
        return;
    }
    writeStatus(Zakljuceno);
    NastaviUrejanje();
}

void TfrmNarocilo::acOsveziStatuseExecute() {
    OsveziStatuse();
}

bool TfrmNarocilo::OsveziStatuse() {
    // Key 0 when there is no current row; locateOrder is still called with it after a reload.
    const int key = tNarocilo.hasCurrentRow() ? currentOrderKey() : 0;
    QString rez;
    std::exception_ptr failure;
    // Starts true, so a store call that throws before reporting still gets the lists reloaded.
    bool changed = true;
    {
        const Busy busy(*this);
        WidgetProgress progress(nullptr, ProgressBarStatus);
        try {
            rez = m_store.getStatusNarocila(tDobaviteljSIFRA(), progress, &changed);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The lists show what the refresh wrote before any box about it, whether it ended or failed; a
    // refresh that had no order to bring wrote nothing, and the lists stand as they are, a note
    // being typed stored as a reading would store it.
    if (!changed && tNarocilo.isActive())
        tNarocilo.checkBrowseMode();
    // The lines query is closed before the orders reopen; the reopening and the locate then choose
    // the current order again.
    if (changed) {
        const data::ControlsDisabled quiet(tNarocilo);
        if (qryNarocilo_postavke)
            qryNarocilo_postavke->close();
        openOrders();
        locateOrder(key);
    }
    // A failure is rethrown only after the lists have been reloaded, so its box appears over
    // up-to-date lists.
    if (failure)
        std::rethrow_exception(failure);
    // Returns false for a non-OK answer after showing it, and true only for kResultOk.
    if (rez != text::kResultOk) {
        ui::showError(this, rez);
        return false;
    }
    return true;
}
