/*
 * Forwards the six state and row signals of whichever dataset is bound, so controls connected to
 * the source follow a rebinding without reconnecting.
 */
#include "platform/data/DataSource.h"

namespace data {

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

void DataSource::setDataSet(DataSet* dataSet) {
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::stateChanged, this, &DataSource::stateChanged);
        connect(dataSet, &DataSet::rowsReset, this, &DataSource::rowsReset);
        connect(dataSet, &DataSet::currentChanged, this, &DataSource::currentChanged);
        connect(dataSet, &DataSet::rowChanged, this, &DataSource::rowChanged);
        connect(dataSet, &DataSet::rowInserted, this, &DataSource::rowInserted);
        connect(dataSet, &DataSet::rowRemoved, this, &DataSource::rowRemoved);
        connect(dataSet, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    // These are emitted even when binding none, so every control clears or reloads from the new
    // dataset at once.
    emit rowsReset();
    emit currentChanged();
    emit stateChanged();
}

} // namespace data
