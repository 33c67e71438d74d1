/*
 * A combo box fed by one data source that writes into another. fill rebuilds the entries from the
 * list's rows, sorted by key, and keeps each entry's list row in m_rows. showBound selects the
 * entry that matches the bound field and moves the list to that row. choose, queued after
 * activation, writes the chosen key into the bound field. fill and showBound run on signals from
 * both sources and change the box with its signals blocked.
 */
#include "platform/ui/LookupComboBox.h"

#include "platform/ui/FieldText.h"
#include "platform/ui/FollowCurrentRow.h"
#include "platform/ui/MessageBoxes.h"

#include <QSignalBlocker>
#include <algorithm>

namespace ui {
namespace {

// Keys compare as numbers when both are numbers, else as text.
int compareKeys(const QVariant& a, const QVariant& b) {
    // Numbers compare by value, so keys 2 and 10 sort as 2 before 10, whereas as text "10" would
    // come first; a number and a text compare as text.
    if (data::isNumberValue(a) && data::isNumberValue(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

} // namespace

LookupComboBox::LookupComboBox(data::DataSource* bound, QString field, data::DataSource* list, QString keyField,
                               QString displayField, QWidget* parent)
    : QComboBox(parent), m_bound(bound), m_list(list), m_field(std::move(field)), m_keyField(std::move(keyField)),
      m_displayField(std::move(displayField)) {
    if (m_list) {
        connect(m_list, &data::DataSource::rowsReset, this, &LookupComboBox::fill);
        connect(m_list, &data::DataSource::rowChanged, this, &LookupComboBox::fill);
        connect(m_list, &data::DataSource::rowInserted, this, &LookupComboBox::fill);
        connect(m_list, &data::DataSource::rowRemoved, this, &LookupComboBox::fill);
    }
    if (m_bound) {
        followCurrentRow(m_bound, this, [this] { showBound(); });
        connect(m_bound, &data::DataSource::rowInserted, this, &LookupComboBox::showBound);
        connect(m_bound, &data::DataSource::rowRemoved, this, &LookupComboBox::showBound);
    }
    // The write runs once the choosing event has finished.
    connect(this, &QComboBox::activated, this, &LookupComboBox::choose, Qt::QueuedConnection);
    fill();
}

QVariant LookupComboBox::keyValue() const {
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

int LookupComboBox::listRow(int index) const {
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)] : -1;
}

void LookupComboBox::fill() {
    const data::DataSet* ds = m_list ? m_list->dataSet() : nullptr;
    const int key = ds ? ds->fieldIndex(m_keyField) : -1;
    const int display = ds ? ds->fieldIndex(m_displayField) : -1;
    std::vector<int> rows;
    if (ds && ds->isActive() && key >= 0 && display >= 0) {
        // The row being added is not an entry until it is stored.
        const int adding = ds->state() == data::DataSetState::Insert ? ds->recNo() : -1;
        for (int row = 0; row < ds->recordCount(); ++row)
            if (row != adding && !ds->value(row, key).isNull())
                rows.push_back(row);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return compareKeys(ds->value(a, key), ds->value(b, key)) < 0; });
    }
    {
        const QSignalBlocker quiet(this);
        clear();
        for (int row : rows)
            addItem(displayText(ds->value(row, display)), ds->value(row, key));
        // m_rows is filled in sorted order, so listRow(i) maps entry i back to its list row; the
        // box is filled with its signals blocked.
        m_rows = std::move(rows);
    }
    // The selection is set again after every fill, because clear removed it.
    showBound();
}

QVariant LookupComboBox::boundValue() const {
    const data::DataSet* ds = m_bound ? m_bound->dataSet() : nullptr;
    // No dataset, no current row or no such field all count as NULL, which selects no entry.
    if (!ds || !ds->hasCurrentRow() || ds->fieldIndex(m_field) < 0)
        return {};
    return ds->fieldByName(m_field).value();
}

void LookupComboBox::showBound() {
    const QVariant value = boundValue();
    int index = -1;
    // The first matching entry is taken; matching goes through compareKeys, so a bound 3.0 selects
    // key 3.
    if (!value.isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (compareKeys(itemData(i), value) == 0)
                index = i;
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    data::DataSet* list = m_list ? m_list->dataSet() : nullptr;
    // The list is not moved while it is being edited, nor when it is already on that row, which
    // also spares the signals a move would raise.
    if (index >= 0 && list && list->isActive() && !list->isEditing() && list->recNo() != listRow(index))
        guardedLater(this, [&] { list->moveTo(listRow(index)); });
}

void LookupComboBox::choose(int index) {
    data::DataSet* ds = m_bound ? m_bound->dataSet() : nullptr;
    // A queued call can carry an index that a later refill has made out of range.
    if (index < 0 || index >= count() || !ds)
        return;
    const QVariant key = itemData(index);
    guarded(this, [&] {
        if (!ds->isActive())
            throw data::DbError(QStringLiteral("Podatkovni niz ni odprt."));
        // started records whether this call opened the edit: only then does it post, or cancel on
        // failure, and an edit already under way is left as it is.
        const bool started = !ds->isEditing();
        try {
            if (started && ds->hasCurrentRow())
                ds->edit();
            else if (started)
                ds->append();
            ds->setFieldValue(m_field, key);
            if (started)
                ds->post();
        } catch (...) {
            if (started)
                ds->cancel();
            // Rethrown after the cancel so that guarded shows the error.
            throw;
        }
    });
    // Runs after a failure too, putting the drop-down back on the stored value.
    showBound();
}

} // namespace ui
