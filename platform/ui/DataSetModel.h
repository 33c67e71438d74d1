#pragma once
// A read-only table model over the dataset of a data source, for grids. Its columns are declared
// as a list; each shows one field by name, as text or as a check box (ticked for the column's
// checked value). Rows are the dataset's rows, a row being inserted included. It follows the
// dataset row by row (a row changed, inserted or removed), so views keep their scroll position,
// current row and selection; only a reset of the dataset's rows resets it.

#include "platform/data/DataSource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace ui {

struct GridColumn {
    QString caption;
    QString field;
    int width = 0;         // pixels; 0 leaves the view's default
    bool visible = true;
    bool checkBox = false; // shows the field as a box: ticked for checkedValue, clear otherwise
    int checkedValue = 1;  // the value that ticks the box; NULL never does
};

// A field value as a control shows it: numbers in the user's regional format, date-times in its
// short format, NULL as empty text.
QString displayText(const QVariant& value);

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(data::DataSource* source, QList<GridColumn> columns, QObject* parent = nullptr);

    const QList<GridColumn>& columns() const { return m_columns; }
    data::DataSource* source() const { return m_source; }
    // True while the model tells its views that rows are about to change: the dataset has changed
    // already and the views still hold the old rows.
    bool isChanging() const { return m_changing; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    // The dataset's row shown at a row of the model; -1 for a row that is gone.
    int dataSetRow(int row) const;

    QPointer<data::DataSource> m_source;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // per column, the dataset's field index or -1
    int m_rows = 0;          // the row count the views were last told
    bool m_changing = false;
    // While the views are told of a row inserted (+1) or removed (-1) at m_shiftRow, they still
    // hold the old rows, while the dataset has the new ones.
    int m_shift = 0;
    int m_shiftRow = -1;
};

} // namespace ui
