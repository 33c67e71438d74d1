#pragma once
// Keeps a view of one row of a data source up to date: the view is shown again whenever what the
// current row holds may have changed.

#include "platform/data/DataSource.h"

#include <QList>
#include <QMetaObject>
#include <functional>

namespace ui {

// Calls show when another row becomes current, the rows are reset, the dataset's state changes, or
// the current row's values change. The connections live as long as both source and receiver; they
// are returned for a caller that later binds another source.
QList<QMetaObject::Connection> followCurrentRow(data::DataSource* source, QObject* receiver,
                                                std::function<void()> show);

} // namespace ui
