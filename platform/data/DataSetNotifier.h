#pragma once
// What the controls of a dataset hear. Each change of its rows is told at once, or, while controls
// are disabled (calls nest), held back and told when they are enabled again as the row changes the
// held ones add up to: the one row inserted or removed and the rows changed, or one reset when more
// than one row came or went; a state change when the state differs from the one at disabling.
// Nothing is told while a new row is being filled: the dataset tells of it once it is.

#include <vector>

namespace data {

class DataSet;
enum class DataSetState;

class DataSetNotifier {
public:
    explicit DataSetNotifier(DataSet& dataSet) : m_dataSet(dataSet) {}

    void disable();
    void enable();
    void setFillingNewRow(bool on) { m_fillingNewRow = on; }
    // Whether stateChanged stays untold now.
    bool quiet() const { return m_disabled > 0 || m_fillingNewRow; }

    void state();            // stateChanged, unless quiet
    void rowsReset();        // a reset and a current-row change
    void current();          // another row became current
    void rowChanged(int row);
    void rowInserted(int row) { rowShifted(row, 1); }
    void rowRemoved(int row) { rowShifted(row, -1); }

private:
    // A row inserted (shift 1) or removed (shift -1) at row.
    void rowShifted(int row, int shift);

    DataSet& m_dataSet;
    int m_disabled = 0;
    bool m_fillingNewRow = false;
    DataSetState m_stateAtDisable{};
    // Held back while disabled: rows changed (in today's row numbers), the one row inserted (+1) or
    // removed (-1) at m_heldRow, or a reset.
    std::vector<int> m_heldChanged;
    int m_heldShift = 0;
    int m_heldRow = -1;
    bool m_heldReset = false;
    bool m_heldCurrent = false;
};

} // namespace data
