/*
 * Keeps a single-row table view and a dataset in step in both directions. A current-row change
 * from the view goes through RowSelection, which asks moveDataSet to move the dataset and lets the
 * view change only if the dataset reached that row. A change of the dataset's current record
 * reaches selectCurrent, which sets m_following so RowSelection passes the view's own update
 * straight through. While DataSetModel reports isChanging, the view adjusts its rows without
 * moving the dataset.
 */
#include "platform/ui/DataGrid.h"

#include "platform/ui/DesignScale.h"
#include "platform/ui/MessageBoxes.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace ui {

// The grid's selection model: the view's requests to change the current row move the dataset
// first, and the selection is always the dataset's row.
class DataGrid::RowSelection : public QItemSelectionModel {
public:
    explicit RowSelection(DataGrid* grid) : QItemSelectionModel(grid->m_model, grid), m_grid(grid) {}

    using QItemSelectionModel::select;

    // Reached for clicks, keys and selectRow; while m_following the call comes from selectCurrent
    // and the dataset already stands on index's row, so no move is made.
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (!m_grid->m_following && index.isValid() && !m_grid->moveDataSet(index.row()))
            return; // refused, or the dataset went elsewhere and the grid has followed it
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    // Outside following or a model change, the requested selection is discarded and replaced by
    // the dataset's current row across all columns, or by nothing when there is no record (row
    // -1).
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (m_grid->m_following || m_grid->m_model->isChanging()) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        const data::DataSet* ds = m_grid->dataSet();
        const int row = ds ? ds->recNo() : -1;
        if (row >= m_grid->m_model->rowCount())
            return; // the model hears of the new row next
        QItemSelection current;
        if (row >= 0)
            current.select(model()->index(row, 0), model()->index(row, model()->columnCount() - 1));
        QItemSelectionModel::select(current, QItemSelectionModel::ClearAndSelect);
    }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(data::DataSource* source, QList<GridColumn> columns, QWidget* parent)
    : QTableView(parent), m_model(new DataSetModel(source, std::move(columns), this)) {
    setModel(m_model);
    QItemSelectionModel* standard = selectionModel();
    setSelectionModel(new RowSelection(this));
    // setSelectionModel does not delete the view's previous selection model, so the one setModel
    // created is freed here after the swap.
    delete standard;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn& column = m_model->columns()[c];
        if (column.width > 0)
            setColumnWidth(c, scaledX(column.width));
        setColumnHidden(c, !column.visible);
    }
    connect(source, &data::DataSource::currentChanged, this, &DataGrid::selectCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::selectCurrent);
    selectCurrent();
}

data::DataSet* DataGrid::dataSet() const {
    const data::DataSource* source = m_model->source();
    return source ? source->dataSet() : nullptr;
}

bool DataGrid::moveDataSet(int row) {
    data::DataSet* ds = dataSet();
    if (m_model->isChanging())
        return false; // the view's own adjustment to rows going away: the dataset has moved already
    if (!ds || row == ds->recNo())
        return true;
    try {
        ds->moveTo(row);
    } catch (const std::exception& e) {
        showErrorLater(this, data::errorMessage(e));
    }
    // moveTo may stop on another row or throw after the error is queued; only an exact match lets
    // the view take the requested row.
    return ds->recNo() == row;
}

void DataGrid::selectCurrent() {
    const data::DataSet* ds = dataSet();
    const int row = ds ? ds->recNo() : -1;
    if (row >= m_model->rowCount() || m_model->isChanging())
        return; // the model hears of the new rows next
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        int column = 0;
        // The current cell goes to the first visible column; with every column hidden the loop
        // stops at the last one. Example: columns 0 and 1 hidden out of 4 gives column 2.
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_following = false;
}

} // namespace ui
