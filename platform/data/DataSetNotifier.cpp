/*
 * Emits a dataset's signals on its behalf: each call below either emits on the DataSet at once or,
 * while disable() has been called more often than enable(), folds the change into the held fields,
 * which the last enable() turns into signals and then clears.
 */
#include "platform/data/DataSetNotifier.h"

#include "platform/data/DataSet.h"

#include <algorithm>

namespace data {

void DataSetNotifier::disable() {
    // Only the outermost disable records the state, so nested pairs compare with the state before
    // the first of them.
    if (m_disabled++ == 0)
        m_stateAtDisable = m_dataSet.state();
}

void DataSetNotifier::enable() {
    // An enable without a matching disable does nothing; inner ones only lower the count.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    const bool reset = m_heldReset, current = m_heldCurrent;
    const int shift = m_heldShift, shiftRow = m_heldRow;
    // The held values are taken and cleared before any signal goes out, so whatever a slot does in
    // response is told or held afresh.
    const std::vector<int> changed = std::move(m_heldChanged);
    m_heldChanged.clear();
    m_heldReset = m_heldCurrent = false;
    m_heldShift = 0;
    m_heldRow = -1;
    if (m_dataSet.state() != m_stateAtDisable)
        emit m_dataSet.stateChanged();
    if (reset) {
        emit m_dataSet.rowsReset();
    } else {
        if (shift > 0)
            emit m_dataSet.rowInserted(shiftRow);
        else if (shift < 0)
            emit m_dataSet.rowRemoved(shiftRow);
        // A held row past the end is skipped: with row 5 held and 5 rows left, it no longer
        // exists.
        for (int row : changed)
            if (row < m_dataSet.recordCount())
                emit m_dataSet.rowChanged(row);
    }
    if (reset || current)
        emit m_dataSet.currentChanged();
}

void DataSetNotifier::state() {
    if (!quiet())
        emit m_dataSet.stateChanged();
}

void DataSetNotifier::rowsReset() {
    if (m_fillingNewRow)
        return;
    if (m_disabled) {
        // A reset covers every held change, so they are dropped, and rowChanged and rowShifted
        // hold nothing more until enable.
        m_heldReset = m_heldCurrent = true;
        m_heldChanged.clear();
        m_heldShift = 0;
        return;
    }
    emit m_dataSet.rowsReset();
    emit m_dataSet.currentChanged();
}

void DataSetNotifier::current() {
    if (m_fillingNewRow)
        return;
    if (m_disabled)
        m_heldCurrent = true;
    else
        emit m_dataSet.currentChanged();
}

void DataSetNotifier::rowChanged(int row) {
    if (m_fillingNewRow || row < 0)
        return;
    if (!m_disabled)
        emit m_dataSet.rowChanged(row);
    else if (!m_heldReset && std::find(m_heldChanged.begin(), m_heldChanged.end(), row) == m_heldChanged.end())
        m_heldChanged.push_back(row);
}

void DataSetNotifier::rowShifted(int row, int shift) {
    if (m_fillingNewRow)
        return;
    if (!m_disabled) {
        if (shift > 0)
            emit m_dataSet.rowInserted(row);
        else
            emit m_dataSet.rowRemoved(row);
        return;
    }
    if (m_heldReset)
        return;
    if (shift < 0 && m_heldShift > 0 && m_heldRow == row) {
        m_heldShift = 0; // a row inserted and removed again: the controls never saw it
        m_heldRow = -1;
    } else if (m_heldShift != 0) {
        rowsReset(); // more than one row came or went: the controls read them all again
        return;
    } else {
        m_heldShift = shift;
        m_heldRow = row;
    }
    // Example: held rows {1, 2, 4} become {1, 3, 5} after an insert at 2; after a removal at 2
    // they become {1, 3}.
    if (shift < 0)
        std::erase(m_heldChanged, row);
    // The rows held as changed keep their place among the rows that moved.
    for (int& r : m_heldChanged)
        if (shift > 0 ? r >= row : r > row)
            r += shift;
}

} // namespace data
