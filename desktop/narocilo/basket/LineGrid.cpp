/*
 * Presents the order lines in a data grid. lineColumns fixes the columns, and a delegate asks
 * lineCell for each painted cell's text, alignment and background, with lineCellText formatting
 * the values for the cells and for the column fits. styleLineGrid installs that delegate with the
 * order status supplied as a function, so the colours follow status changes without rebuilding the
 * grid. applySupplierToLineGrid hides columns by the supplier's settings. LineGridFooter listens
 * to the grid's data source and header and repaints the sums under the matching columns.
 */
#include "desktop/narocilo/basket/LineGrid.h"

#include "desktop/narocilo/basket/WidestValues.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <optional>

namespace basket {
namespace {

// These are the amount columns shown in the currency format; the footer formats its own sums in
// textUnder.
bool isMoney(const QString& field) {
    static const QStringList money = {QStringLiteral("prodajna_cena"), QStringLiteral("prodajna_cena_z_ddv"),
                                      QStringLiteral("prodajna_vrednost"), QStringLiteral("prodajna_vrednost_z_ddv"),
                                      QStringLiteral("cena"), QStringLiteral("cena_z_ddv"),
                                      QStringLiteral("vrednost"), QStringLiteral("vrednost_z_ddv")};
    return money.contains(field);
}

class LineDelegate : public QStyledItemDelegate {
public:
    // The grid parents the delegate; orderStatus may be empty, and then the status counts as 0.
    LineDelegate(ui::DataGrid* grid, std::function<int()> orderStatus)
        : QStyledItemDelegate(grid), m_grid(grid), m_orderStatus(std::move(orderStatus)) {}

protected:
    // This changes the style option instead of painting, so the base class draws the cell with the
    // text and brush chosen here.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const std::optional<LineCell> cell = lineCell(*m_grid, index, m_orderStatus ? m_orderStatus() : 0);
        // Without a cell, such as a row past the dataset's end, the base class's option stands
        // unchanged.
        if (!cell)
            return;
        // A check box column keeps the base class's text and is only centred.
        if (cell->checkBox) {
            option->displayAlignment = Qt::AlignCenter;
        } else {
            option->text = cell->text;
            if (cell->number)
                option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // An invalid colour leaves the base background, so cells in the normal style other than
        // KOLICINA keep the grid's colour.
        if (cell->background.isValid())
            option->backgroundBrush = cell->background;
    }

private:
    ui::DataGrid* m_grid;
    std::function<int()> m_orderStatus;
};

// Matches the model's column fields by exact text; -1 when the grid has no such column, and
// callers then skip it.
int columnOf(const ui::DataGrid* grid, const QString& field) {
    const auto& columns = grid->dataModel()->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == field)
            return c;
    return -1;
}

} // namespace

QList<ui::GridColumn> lineColumns() {
    auto col = [](const char* caption, const char* field, int width, bool visible) {
        return ui::GridColumn{QString::fromUtf8(caption), QLatin1String(field), width, visible};
    };
    // Ticked when the real price and discount were fetched (0), clear while they were not (1).
    ui::GridColumn realPrice = col("Prava cena", "RABAT_ART_KUP", 42, true);
    realPrice.checkBox = true;
    realPrice.checkedValue = 0;
    // The grid's column order is the order of this list; the rest of the code finds columns by
    // field through columnOf.
    return {
        col("", "ID_ZJ_NAR_KUPCI", 0, false),
        col("Zap. st.", "RecNo", 39, true),
        col("", "AUTO_ID", 0, false),
        col("Šifra", "SIFRA", 79, true),
        col("Naziv", "NAZIV_ART", 209, true),
        col("Količina", "KOLICINA", 52, true),
        col("Dobavljena kol.", "KOLICINA_DOBAVLJENA", 0, true),
        col("Pred. dobava", "PREDVID_DOBAVA", 0, true),
        col("Enota", "Enota", 48, true),
        col("Prodajna cena", "prodajna_cena", 107, true),
        col("Rabat", "rabat", 0, true),
        col("Prodajna vrednost", "prodajna_vrednost", 96, false),
        col("Vrednost (z rabatom)", "vrednost", 98, true),
        col("DDV", "StopnjaDDVOpis", 51, true),
        col("Vrednost z DDV", "vrednost_z_ddv", 103, false),
        col("Zaloga", "Zaloga", 51, true),
        col("Zaloga", "ZalogaBool", 57, true),
        col("Še dovoljena zaloga", "RazlikaZaloga", 98, true),
        realPrice,
        col("Opomba", "ATEXT", 160, true),
        col("Naziv 2", "NAZIV2_ART", 255, true),
    };
}

// Each fit formats its widest value with lineCellText, so the measured width is that of the shown
// text, for example a currency string with its symbol. A field missing from the grid adds no fit.
QList<ui::ColumnFit> lineColumnFits(const ui::DataGrid* grid) {
    QList<ui::ColumnFit> fits;
    auto fit = [&](const char* field, const QVariant& widest) {
        const int c = columnOf(grid, QLatin1String(field));
        if (c >= 0)
            fits.append({c, {lineCellText(QLatin1String(field), widest)}, {}});
    };
    fit("PREDVID_DOBAVA", basket::kWidestDate);
    fit("prodajna_cena", basket::kLargestPrice);
    for (const char* amount : {"prodajna_vrednost", "vrednost", "vrednost_z_ddv"})
        fit(amount, basket::kLargestAmount);
    return fits;
}

QString lineCellText(const QString& field, const QVariant& value, const QLocale& locale) {
    // RecNo and ZalogaBool are handled before the NULL check: a NULL position is empty, but a NULL
    // stock flag reads as 0 and shows NE.
    if (field == QLatin1String("RecNo"))
        return value.isNull() ? QString() : recNoText(value.toInt());
    if (field == QLatin1String("ZalogaBool"))
        return value.toInt() == 1 ? QStringLiteral("DA") : QStringLiteral("NE");
    if (value.isNull())
        return {};
    // StopnjaDDVOpis is matched before the money and type rules, so vatRateText alone formats it.
    if (field == QLatin1String("StopnjaDDVOpis"))
        return vatRateText(value.toDouble(), locale);
    if (isMoney(field))
        return locale.toCurrencyString(value.toDouble());
    // Other fields go by the value's type: doubles keep up to 15 significant digits without
    // trailing zeros, so 2.50 shows as 2.5 in the locale's notation, and dates use the short
    // format.
    switch (value.typeId()) {
    case QMetaType::Double:
        return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

std::optional<LineCell> lineCell(const ui::DataGrid& grid, const QModelIndex& index, int orderStatus) {
    const data::DataSource* source = grid.dataModel()->source();
    const data::DataSet* ds = source ? source->dataSet() : nullptr;
    // There is no cell for a grid without a source or dataset, a closed dataset, an invalid index,
    // or a row beyond the record count.
    if (!ds || !ds->isActive() || !index.isValid() || index.row() >= ds->recordCount())
        return std::nullopt;
    const ui::GridColumn& column = grid.dataModel()->columns()[index.column()];
    // A column field that the dataset lacks gives -1, then a NULL value, and so an empty text.
    const int field = ds->fieldIndex(column.field);
    // The position follows the rows as they stand now, not the value computed when the row was
    // read: a line removed above renumbers the lines below it.
    const QVariant value = column.field == QLatin1String("RecNo") ? QVariant(linePosition(*ds, index.row()))
                           : field >= 0                            ? ds->value(index.row(), field)
                                                                   : QVariant();
    LineCell cell;
    cell.checkBox = column.checkBox;
    if (!cell.checkBox)
        cell.text = lineCellText(column.field, value);
    // Only doubles and the position count as numbers; integer and text values stay left-aligned.
    cell.number = value.typeId() == QMetaType::Double || column.field == QLatin1String("RecNo");
    // The colouring rule takes the row's RazlikaZaloga, 0 when the field is absent, together with
    // the order status, so every cell of a row shares one style.
    const int razlika = ds->fieldIndex(QStringLiteral("RazlikaZaloga"));
    const double left = razlika >= 0 ? ds->value(index.row(), razlika).toDouble() : 0;
    cell.background = lineCellColour(lineStyle(orderStatus, left), column.field);
    return cell;
}

// Read from the application palette at each call, so these colours follow a palette change.
QColor notActiveColour() { return QApplication::palette().color(QPalette::Midlight); }
QColor quantityColour() { return QApplication::palette().color(QPalette::ToolTipBase); }

QColor lineCellColour(LineStyle style, const QString& field) {
    switch (style) {
    case LineStyle::NotActive:
        return notActiveColour();
    case LineStyle::NoStock:
        return NoStockColour;
    case LineStyle::Normal:
        break;
    }
    // In the normal style only KOLICINA is tinted; an invalid colour means no background of its
    // own.
    return field == QLatin1String("KOLICINA") ? quantityColour() : QColor();
}

void styleLineGrid(ui::DataGrid* grid, const QFont& font, std::function<int()> orderStatus) {
    grid->setFont(font);
    // The delegate is parented to the grid and lives as long as the grid does.
    grid->setItemDelegate(new LineDelegate(grid, std::move(orderStatus)));
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    grid->horizontalHeader()->setMinimumHeight(50);
    grid->setWordWrap(false);
    QPalette p = grid->palette();
    // Setting the highlight in both the Active and Inactive groups keeps the selected line the
    // same colour when the grid loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, SelectionColour);
        p.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    grid->setPalette(p);
}

// Only the stock, discount, discounted value and VAT columns are touched; prodajna_vrednost and
// vrednost_z_ddv keep their own visibility. A stock mode of 2 hides all three stock columns.
void applySupplierToLineGrid(ui::DataGrid* grid, int stockMode, bool hideDiscounts) {
    auto show = [grid](const char* field, bool shown) {
        const int c = columnOf(grid, QLatin1String(field));
        if (c >= 0)
            grid->setColumnHidden(c, !shown);
    };
    show("Zaloga", stockMode == 0);
    show("RazlikaZaloga", stockMode == 0);
    show("ZalogaBool", stockMode == 1);
    show("rabat", !hideDiscounts);
    show("vrednost", !hideDiscounts);
    show("StopnjaDDVOpis", !hideDiscounts);
}

LineGridFooter::LineGridFooter(ui::DataGrid* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("cxViewPostavkeFooter"));
    setFont(grid->font());
    data::DataSource* source = grid->dataModel()->source();
    // Any reset, row change or state change of the source recomputes the sums, so an edited
    // quantity reaches the footer at once.
    connect(source, &data::DataSource::rowsReset, this, &LineGridFooter::recompute);
    connect(source, &data::DataSource::rowChanged, this, &LineGridFooter::recompute);
    connect(source, &data::DataSource::stateChanged, this, &LineGridFooter::recompute);
    QHeaderView* header = grid->horizontalHeader();
    // Header and scroll changes only move the texts, so they repaint without recomputing.
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    recompute();
}

void LineGridFooter::recompute() {
    // A destroyed grid, a missing source or a missing dataset gives zero totals rather than
    // keeping the old ones.
    const data::DataSource* source = m_grid ? m_grid->dataModel()->source() : nullptr;
    m_totals = source && source->dataSet() ? totalsOf(*source->dataSet()) : LineTotals{};
    update();
}

QString LineGridFooter::textUnder(const QString& field) const {
    // The value under RecNo is the number of lines, not a sum.
    const QLocale locale;
    if (field == QLatin1String("RecNo"))
        return locale.toString(m_totals.count);
    if (field == QLatin1String("KOLICINA"))
        return locale.toString(m_totals.KOLICINA, 'g', 15);
    if (field == QLatin1String("prodajna_vrednost"))
        return locale.toCurrencyString(m_totals.prodajna_vrednost);
    if (field == QLatin1String("vrednost"))
        return locale.toCurrencyString(m_totals.vrednost);
    if (field == QLatin1String("vrednost_z_ddv"))
        return locale.toCurrencyString(m_totals.vrednost_z_ddv);
    return {};
}

QSize LineGridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

void LineGridFooter::paintEvent(QPaintEvent*) {
    if (!m_grid)
        return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    const QHeaderView* header = m_grid->horizontalHeader();
    // x0 is where the grid's viewport starts, in the footer's own coordinates, so the texts line
    // up even when the footer is offset from the grid.
    const int x0 = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(0, 0))).x();
    const auto& columns = m_grid->dataModel()->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // Hidden columns, such as those a supplier's settings hide, show no sum.
        if (header->isSectionHidden(c))
            continue;
        const QString text = textUnder(columns[c].field);
        if (text.isEmpty())
            continue;
        // sectionViewportPosition already accounts for horizontal scrolling and moved sections;
        // the 2-pixel inset on each side keeps the text off the cell borders.
        const QRect cell(x0 + header->sectionViewportPosition(c) + 2, 0, header->sectionSize(c) - 4, height());
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

namespace {

class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QWidget* widget, std::function<void()> handler) : QObject(widget), m_handler(std::move(handler)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_handler();
        // Returning true keeps Enter and Return from reaching the widget; all other events and
        // keys pass through.
        return true;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

// The filter is not kept: its parent widget owns it and deletes it along with itself.
void onEnterKey(QWidget* widget, std::function<void()> handler) { new EnterKeyFilter(widget, std::move(handler)); }

} // namespace basket
