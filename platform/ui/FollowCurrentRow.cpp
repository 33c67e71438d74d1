/*
 * Connects four source signals to one callback: three call it every time, and the row-change
 * signal calls it only for the dataset's current row.
 */
#include "platform/ui/FollowCurrentRow.h"

#include "platform/data/DataSet.h"

namespace ui {

QList<QMetaObject::Connection> followCurrentRow(data::DataSource* source, QObject* receiver,
                                                std::function<void()> show) {
    return {
        QObject::connect(source, &data::DataSource::currentChanged, receiver, show),
        QObject::connect(source, &data::DataSource::rowsReset, receiver, show),
        QObject::connect(source, &data::DataSource::stateChanged, receiver, show),
        QObject::connect(source, &data::DataSource::rowChanged, receiver,
                         [source, show](int row) {
                             // The dataset is read when the signal arrives; a change to row 7
                             // while row 3 is current is ignored.
                             const data::DataSet* ds = source->dataSet();
                             if (ds && row == ds->recNo())
                                 show();
                         }),
    };
}

} // namespace ui
