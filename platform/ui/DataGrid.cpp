#include "platform/ui/DataGrid.h"

#include "platform/ui/MessageBoxes.h"

#include <QHeaderView>

namespace ui {

DataGrid::DataGrid(data::DataSource* source, QList<GridColumn> columns, QWidget* parent)
    : QTableView(parent), m_model(new DataSetModel(source, std::move(columns), this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn& column = m_model->columns()[c];
        if (column.width > 0)
            setColumnWidth(c, column.width);
        setColumnHidden(c, !column.visible);
    }
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowSelected(current); });
    connect(source, &data::DataSource::currentChanged, this, &DataGrid::selectCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::selectCurrent);
    selectCurrent();
}

void DataGrid::selectCurrent() {
    const data::DataSource* source = m_model->source();
    const data::DataSet* ds = source ? source->dataSet() : nullptr;
    const int row = ds ? ds->recNo() : -1;
    if (row >= m_model->rowCount())
        return; // the model hears of the new rows next
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        int column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_following = false;
}

void DataGrid::rowSelected(const QModelIndex& current) {
    data::DataSet* ds = m_model->source() ? m_model->source()->dataSet() : nullptr;
    if (m_following || !ds || !current.isValid() || current.row() == ds->recNo())
        return;
    guarded(this, [&] { ds->moveTo(current.row()); });
    if (ds->recNo() != current.row())
        selectCurrent();
}

} // namespace ui
