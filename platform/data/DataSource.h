#pragma once
// The link between a dataset and its controls: grids, editors and navigators are bound to a data
// source, which passes on the dataset's signals. Pointing it at another dataset rebinds every
// control at once. It does not own the dataset.

#include "platform/data/DataSet.h"

#include <QObject>
#include <QPointer>

namespace data {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    // Binds the controls to another dataset (or none); they reload from it.
    void setDataSet(DataSet* dataSet);

signals:
    void stateChanged();      // the dataset's state changed, or another dataset was bound
    void rowsReset();         // read every row again (also when another dataset was bound)
    void currentChanged();    // another row became current
    void rowChanged(int row); // values of one row changed
    void rowInserted(int row); // see DataSet
    void rowRemoved(int row);

private:
    QPointer<DataSet> m_dataSet;
};

} // namespace data
