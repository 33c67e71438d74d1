#pragma once
// The line grid of the basket (cxViewPostavke): its columns, the texts and colours of its cells,
// the columns a supplier's settings show, and the footer with the sums of the lines.

#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/LineValues.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DataGrid.h"

#include <QColor>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace basket {

// The grid's columns in order: caption, field, width, shown at start.
QList<ui::GridColumn> lineColumns();

// The columns of grid (made of lineColumns()) that hold dates and amounts, with the widest of
// them as their cells and the footer show them; a line's value and the basket's sums alike.
QList<ui::ColumnFit> lineColumnFits(const ui::DataGrid* grid);

// The text a cell shows for a value of a field: money in the currency format, the VAT rate as
// "######.00", the position as "3.", the stock flag as "DA"/"NE", other numbers in the user's
// format; NULL as empty text.
QString lineCellText(const QString& field, const QVariant& value, const QLocale& locale = QLocale());

// The colours of the grid.
inline const QColor SelectionColour{166, 202, 240};   // clSkyBlue
inline const QColor NoStockColour{254, 177, 177};     // cxStyleNiZaloge
QColor notActiveColour();                              // the 3-D light colour
QColor quantityColour();                               // the tooltip background (clInfoBk)

// The background of a cell: the colouring rule's colour, else the quantity column's own colour,
// else none (an invalid colour).
QColor lineCellColour(LineStyle style, const QString& field);

// What a cell of the line grid shows (the grid's columns are lineColumns()): its text (none for a
// check box), whether it is a number (aligned right), and its background (invalid: none) under
// the colouring rule for an order of orderStatus. None for a cell without a row.
struct LineCell {
    QString text;
    bool checkBox = false;
    bool number = false;
    QColor background;
};
std::optional<LineCell> lineCell(const ui::DataGrid& grid, const QModelIndex& index, int orderStatus);

// Gives grid the looks of the line grid: font (the windows' face at 13 pixels), header, selection colour, the cells' texts and
// colours; orderStatus tells the current order's STATUS when a cell is painted.
void styleLineGrid(ui::DataGrid* grid, const QFont& font, std::function<int()> orderStatus);

// Shows and hides the stock and discount columns by the supplier's ZALOGA_NASTAVITEV (0:
// quantities, 1: in stock yes or no, else none) and SKRIJ_RABATE.
void applySupplierToLineGrid(ui::DataGrid* grid, int stockMode, bool hideDiscounts);

// Runs handler when Enter or Return is pressed in widget (the key goes no further).
void onEnterKey(QWidget* widget, std::function<void()> handler);

// The footer under the line grid: the number of lines under "Zap. st." and the sums of KOLICINA,
// prodajna_vrednost, vrednost and vrednost_z_ddv under their columns, computed from the rows
// whenever they change; it follows the columns' widths, order and scrolling.
class LineGridFooter : public QWidget {
    Q_OBJECT
public:
    LineGridFooter(ui::DataGrid* grid, QWidget* parent = nullptr);

    // The text under the column of a field; empty for the other columns.
    QString textUnder(const QString& field) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recompute();

    QPointer<ui::DataGrid> m_grid;
    LineTotals m_totals;
};

} // namespace basket
