#pragma once
// A read-only grid over a data source: whole rows are selected, one at a time, and nothing is
// edited in place. The grid's current row and its selection always show the dataset's current row.
//
// Every way of changing rows (mouse, keys, selectRow, setCurrentIndex) goes through the grid's
// selection model, which first moves the dataset (posting a row being edited, see
// DataSet::moveTo) and changes the view's current index only when the dataset got there. A move
// the dataset refuses leaves the view on the old row; its error box shows after the event has
// finished, so no modal box runs in the middle of the view's event handling.

#include "platform/ui/DataSetModel.h"

#include <QTableView>

namespace ui {

class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(data::DataSource* source, QList<GridColumn> columns, QWidget* parent = nullptr);

    DataSetModel* dataModel() const { return m_model; }

private:
    class RowSelection;

    data::DataSet* dataSet() const;
    // Moves the dataset to row; true when it stands there afterwards.
    bool moveDataSet(int row);
    void selectCurrent();

    DataSetModel* m_model;
    bool m_following = false; // the view is being moved to the dataset's row
};

} // namespace ui
