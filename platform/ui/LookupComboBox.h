#pragma once
// A drop-down list that picks the value of a field (the bound field of a data source's dataset)
// from the rows of another dataset (the list): each entry shows one list row's display field and
// stands for its key field. Entries are in key order: numbers by value, other keys by text; rows
// with the same key keep the list's order, rows without a key are left out.
//
// It shows the entry whose key equals the bound field of the current row, and nothing when no
// entry has it or there is no current row; whenever that value changes, and when the list's rows
// are read, it moves the list's current row to the entry it shows. It follows both datasets; any
// change of the list's rows lists them all again, which suits the short lists a picker shows.
//
// Choosing an entry writes its key into the bound field once the choosing event has finished (so
// whatever the write sets off runs outside the drop-down's own event handling): the current row
// goes into edit state, or a row is added when the dataset has none; when the drop-down started
// that edit it also posts it. A write the dataset refuses is cancelled, shown in the error box,
// and the drop-down shows the field again.

#include "platform/data/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <vector>

namespace ui {

class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    LookupComboBox(data::DataSource* bound, QString field, data::DataSource* list, QString keyField,
                   QString displayField, QWidget* parent = nullptr);

    // The key of the entry shown; NULL when none is.
    QVariant keyValue() const;
    // The list row of an entry; -1 for an index that is no entry.
    int listRow(int index) const;

private:
    void fill();      // the entries from the list's rows
    void showBound(); // the entry of the bound field's value
    void choose(int index);
    QVariant boundValue() const;

    QPointer<data::DataSource> m_bound, m_list;
    QString m_field, m_keyField, m_displayField;
    std::vector<int> m_rows; // per entry, its list row
};

} // namespace ui
