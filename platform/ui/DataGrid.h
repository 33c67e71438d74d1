#pragma once
// A read-only grid over a data source: whole rows are selected, one at a time, and nothing is
// edited in place. The selected row and the dataset's current row follow each other; selecting
// another row while a row is being edited posts it first (see DataSet::moveTo), and when that
// fails the error box shows why and the selection stays on the row being edited.

#include "platform/ui/DataSetModel.h"

#include <QTableView>

namespace ui {

class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(data::DataSource* source, QList<GridColumn> columns, QWidget* parent = nullptr);

    DataSetModel* dataModel() const { return m_model; }

private:
    void selectCurrent();
    void rowSelected(const QModelIndex& current);

    DataSetModel* m_model;
    bool m_following = false; // the selection is being moved to the dataset's row
};

} // namespace ui
