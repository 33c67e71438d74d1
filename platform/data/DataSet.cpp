/*
 * Holds the rows of a table, query or memory table and the editing of one row at a time. setTable,
 * setQuery and setMasterSource only describe the source. open() clears the rows and runs fetch(),
 * which builds the select when needed, applies the master link and client filter, and passes the
 * kept rows to takeRows() to append and compute derived fields. m_state, m_current and m_modified
 * are shared by every method. Edits go from edit or insertAt through checkBrowseMode to post or
 * cancel. Controls hear of changes only through m_notifier, mostly by way of setState and
 * setCurrent.
 */
#include "platform/data/DataSet.h"

#include "platform/data/AfterEvent.h"
#include "platform/data/DataSetSql.h"
#include "platform/data/DataSource.h"
#include "platform/data/LookupIndex.h"

#include <algorithm>
#include <utility>

namespace data {

DataSet::DataSet(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_select(connection), m_writer(connection) {}

DataSet::~DataSet() = default;

// Clearing the SQL and key fields makes fetch() build the select and look up the primary key on
// the next open.
void DataSet::setTable(const QString& table, const QStringList& fields) {
    close();
    m_memory = false;
    m_table = table;
    m_tableFields = fields;
    m_writer.setTarget(table, {});
    m_select.setSQL({});
}

// Unlike setTable, nothing is derived later here: with m_table empty, fetch() never fills key
// fields that are left empty.
void DataSet::setQuery(const QString& sql, const QString& updateTable, const QStringList& keyFields) {
    close();
    m_memory = false;
    m_table.clear();
    m_tableFields.clear();
    m_writer.setTarget(updateTable, keyFields);
    m_select.setSQL(sql);
}

void DataSet::setParam(const QString& name, const QVariant& value) { m_select.setParam(name, value); }

// For a table the master's detail fields are part of the select, so the SQL is cleared and rebuilt
// on the next fetch. All connections from the old master to this dataset are dropped before the
// new ones are made.
void DataSet::setMasterSource(DataSource* master, const QStringList& masterFields, const QStringList& detailFields) {
    DataSource* old = m_masterLink.master();
    m_masterLink.set(master, masterFields, detailFields);
    if (old)
        disconnect(old, nullptr, this, nullptr);
    if (!m_table.isEmpty())
        m_select.setSQL({}); // made again, with the master's condition
    if (master) {
        connect(master, &DataSource::rowsReset, this, &DataSet::masterChanged);
        connect(master, &DataSource::currentChanged, this, &DataSet::masterChanged);
        connect(master, &DataSource::rowChanged, this, &DataSet::masterChanged);
    }
    if (isActive() && !m_memory)
        open();
}

// Returns when closed and not retrying, for a memory table, or when open and the master's values
// did not move. A detail closed by a failed re-selection is still reopened.
void DataSet::masterChanged() {
    // A detail whose last re-selection failed is closed but still follows: the next move tries again.
    if ((!isActive() && !m_masterLink.followFailed()) || m_memory || (isActive() && !m_masterLink.moved()))
        return;
    // Runs inside the master's signal: an error is reported after the event instead of going back
    // through the emission, so the master's other receivers (its controls) still follow it.
    try {
        checkBrowseMode(); // a row being edited is stored first, as when leaving it
        open();
    } catch (const std::exception& e) {
        m_masterLink.setFollowFailed(true);
        reportAfterEvent(errorMessage(e));
    }
}

void DataSet::setFilter(const QString& text) {
    if (m_filter.setText(text))
        refilter();
}

void DataSet::setFiltered(bool on) {
    if (m_filter.setOn(on))
        refilter();
}

void DataSet::refilter() {
    if (!isActive() || m_memory)
        return;
    checkBrowseMode();
    open();
}

void DataSet::scrolled() {
    if (hasCurrentRow())
        emit afterScroll();
}

// m_state is set to Inactive without notifying, so controls hear only once, after fetch succeeds
// or fails. A dataset that was closed already hears nothing on failure, because controls already
// show it closed.
void DataSet::open() {
    m_masterLink.setFollowFailed(false);
    // A reopening tells the controls once, when the new rows are there (or the opening failed).
    const bool wasActive = isActive();
    m_rows.clear();
    m_current = -1;
    m_modified = false;
    m_state = DataSetState::Inactive;
    try {
        fetch();
    } catch (...) {
        if (wasActive) {
            m_notifier.rowsReset();
            setState(DataSetState::Inactive);
        }
        throw;
    }
    // The first row becomes current, or none (-1) when nothing was fetched.
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    m_state = DataSetState::Browse;
    m_notifier.rowsReset();
    setState(DataSetState::Browse);
    emit afterOpen();
    scrolled();
}

// Memory rows are moved out by std::exchange, so a second open without another load starts with no
// rows.
void DataSet::fetch() {
    if (m_memory) {
        takeRows(m_memoryFields, std::exchange(m_memoryRows, {}));
        return;
    }
    if (!m_table.isEmpty()) {
        // The primary key is looked up only while no key fields are set, which is once after each
        // setTable.
        if (m_writer.keyFields().isEmpty())
            m_writer.setTarget(m_table, primaryKeyFields(m_connection, m_table));
        if (m_select.sql().isEmpty())
            m_select.setSQL(tableSelectSql(m_table, m_tableFields, m_masterLink.detailFields(), m_writer.keyFields()));
    }
    // The second argument tells the link whether the select is built from a table.
    m_masterLink.apply(m_select, !m_table.isEmpty());
    m_select.open();
    std::vector<FieldDef> fields;
    for (int c = 0; c < int(m_select.columns().size()); ++c)
        fields.push_back(fieldDefOf(m_select, c));
    // The master's values that no parameter took keep the rows that hold them.
    const std::vector<std::pair<int, QVariant>> range = m_masterLink.leftToRows(fields);
    // The filter column is looked up only when the select returned rows.
    const int filtered = m_select.recordCount() > 0 ? m_filter.column(fields) : -1;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(m_select.recordCount()));
    for (int r = 0; r < m_select.recordCount(); ++r) {
        // all_of over an empty range is true, so without leftover master values only the filter
        // decides.
        if (!std::all_of(range.begin(), range.end(),
                         [&](const auto& f) { return sameKeyValue(m_select.value(r, f.first), f.second); }) ||
            (filtered >= 0 && !m_filter.passes(m_select.value(r, filtered))))
            continue;
        QVariantList values;
        // Room for the derived fields, which takeRows() fills by resizing each row.
        values.reserve(qsizetype(fields.size() + m_derived.size())); // the derived fields follow
        for (int c = 0; c < int(fields.size()); ++c)
            values << m_select.value(r, c);
        rows.push_back(std::move(values));
    }
    m_select.close();
    takeRows(std::move(fields), std::move(rows));
}

// The new fields are compared with the data fields held (the derived ones after them are not
// compared). The writer forgets what it holds only when the columns differ.
void DataSet::takeRows(std::vector<FieldDef> fields, std::vector<QVariantList> rows) {
    const bool sameData = int(fields.size()) == m_dataFieldCount &&
                          std::equal(fields.begin(), fields.end(), m_fields.begin());
    if (!sameData)
        m_writer.forget();
    m_dataFieldCount = int(fields.size());
    m_fields = std::move(fields);
    for (const Derived& d : m_derived)
        m_fields.push_back(d.def);
    // Every row is widened to the full width, and its derived fields start NULL until deriveAll()
    // fills them.
    for (QVariantList& row : rows)
        row.resize(int(m_fields.size()));
    m_rows.reset(int(m_fields.size()), std::move(rows));
    try {
        deriveAll();
    } catch (...) {
        // No rows are left whose derived fields are half computed; the error still reaches the
        // caller of open().
        m_rows.clear();
        throw;
    }
}

void DataSet::close() {
    // Cleared even when already closed, so a closed detail stops following its master.
    m_masterLink.setFollowFailed(false);
    if (m_state == DataSetState::Inactive)
        return;
    m_rows.clear();
    m_current = -1;
    m_modified = false;
    m_notifier.rowsReset();
    setState(DataSetState::Inactive);
}

void DataSet::moveTo(int row) {
    requireActive();
    // Clamping to -1 means an empty dataset leaves at once. Example: with 3 rows, moveTo(7)
    // becomes 2.
    row = qBound(-1, row, recordCount() - 1);
    if (row < 0 || row == m_current)
        return;
    if (isEditing()) {
        // Cancelling an unchanged new row removes it: the rows after it move up one.
        const bool dropsNewRow = m_state == DataSetState::Insert && !m_modified;
        const int newRow = m_current;
        checkBrowseMode();
        // Example: 5 rows and an unchanged new row at 2 (6 in all). moveTo(4) drops the new row,
        // and 4 becomes 3, which is the same row.
        if (dropsNewRow && row > newRow)
            --row;
        row = qMin(row, recordCount() - 1);
    }
    setCurrent(row);
    scrolled();
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    requireActive();
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(field));
    QVariant wanted;
    bool convertible = true;
    // A value that does not convert to the field's type fails the search, and the first row
    // becomes current.
    try {
        wanted = convertTo(m_fields[size_t(i)], value);
    } catch (const DbError&) {
        convertible = false; // no row can hold it
    }
    for (int r = 0; convertible && r < recordCount(); ++r) {
        const QVariant& v = m_rows.value(r, i);
        // NULL matches only a NULL search value; other values are compared with sameKeyValue.
        if (v.isNull() ? wanted.isNull() : sameKeyValue(v, wanted)) {
            moveTo(r);
            return true;
        }
    }
    first();
    return false;
}

int DataSet::fieldIndex(const QString& name) const { return fieldIndexOf(m_fields, name); }

Field DataSet::fieldByName(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    return Field(m_fields[size_t(i)].name, m_current >= 0 ? m_rows.value(m_current, i) : QVariant());
}

void DataSet::setFieldValue(const QString& name, const QVariant& value) {
    requireEditing();
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Polje '%1' ne obstaja.").arg(name));
    if (isDerived(i))
        throw DbError(QStringLiteral("Polje '%1' je izračunano in ga ni mogoče spreminjati.").arg(name));
    // convertTo throws before anything changes, so a failed conversion leaves the row and
    // m_modified as they were.
    m_rows.setValue(m_current, i, convertTo(m_fields[size_t(i)], value));
    m_modified = true;
    // Derived fields are recomputed before controls hear of the row, so they never see stale
    // calculated values.
    derive(m_current);
    m_notifier.rowChanged(m_current);
    emit fieldChanged(m_fields[size_t(i)].name);
}

void DataSet::append() {
    requireActive();
    insertAt(recordCount());
}

void DataSet::insert() {
    requireActive();
    // At the current row, or at the top when there is none (-1 becomes 0).
    insertAt(qMax(m_current, 0));
}

void DataSet::insertAt(int row) {
    requireActive();
    requireWritable();
    // This runs before clamping and counting, since ending an edit may drop an unchanged new row
    // and change recordCount().
    checkBrowseMode();
    row = qBound(0, row, recordCount());
    // The master's values go into the detail fields.
    const std::vector<std::pair<int, QVariant>> fromMaster = m_masterLink.newRowValues(m_fields, m_dataFieldCount);
    const int countBefore = recordCount();
    m_currentBeforeInsert = m_current;
    m_rows.insertRow(row);
    for (const auto& [field, value] : fromMaster)
        m_rows.setValue(row, field, value);
    m_current = row;
    m_state = DataSetState::Insert;
    m_modified = false;
    // Controls hear of the new row once it is filled, posted by the handler or not.
    auto announce = [&] {
        m_notifier.setFillingNewRow(false);
        const bool present = recordCount() > countBefore; // else the handler cancelled it
        if (m_state == DataSetState::Insert)
            m_modified = false;
        if (present) {
            derive(row);
            m_notifier.rowInserted(row);
        }
        m_notifier.current();
        m_notifier.state();
    };
    // Row notifications wait while the row is filled. announce() runs on both paths, so controls
    // are never left waiting.
    m_notifier.setFillingNewRow(true);
    try {
        emit newRecord();
    } catch (...) {
        announce();
        throw;
    }
    announce();
    scrolled();
}

void DataSet::edit() {
    requireActive();
    // Returns while editing, even when the read-only switch is on.
    if (isEditing())
        return;
    requireWritable();
    requireCurrentRow();
    m_modified = false;
    setState(DataSetState::Edit);
}

void DataSet::post() {
    requireEditing();
    // A failed write throws here, before acceptRow, so the state and the typed values stay.
    if (!m_memory) // a memory table's row held is all there is
        m_writer.write(m_rows, m_current, m_fields, m_dataFieldCount);
    m_rows.acceptRow(m_current);
    m_modified = false;
    const bool inserted = m_state == DataSetState::Insert;
    setState(DataSetState::Browse);
    // Calculated fields may read the state (a new row's record number): computed again for the
    // stored row.
    if (inserted && !m_derived.empty()) {
        derive(m_current);
        m_notifier.rowChanged(m_current);
    }
}

void DataSet::cancel() {
    if (!isEditing())
        return;
    const int row = m_current;
    m_modified = false;
    // revertRow gives false for a new row, which it removes instead of restoring.
    if (m_rows.revertRow(row)) {
        derive(row);
        m_notifier.rowChanged(row);
    } else {
        // The rows are numbered as before the insertion again.
        m_current = qMin(m_currentBeforeInsert, recordCount() - 1);
        m_notifier.rowRemoved(row);
        m_notifier.current();
        setState(DataSetState::Browse);
        scrolled();
        return;
    }
    setState(DataSetState::Browse);
}

void DataSet::deleteRecord() {
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    requireWritable();
    requireCurrentRow();
    // Any edit is dropped first, so a failed delete shows the row's stored values.
    m_rows.revertRow(m_current);
    m_modified = false;
    if (m_memory) {
        removeCurrentRow();
        return;
    }
    // This throws before the state changes when the update target has no key.
    m_writer.requireKey(m_fields);
    // The edit, if any, is over even when the delete fails.
    m_state = DataSetState::Browse;
    try {
        m_writer.remove(m_rows, m_current, m_fields);
    } catch (...) {
        m_notifier.rowChanged(m_current);
        setState(DataSetState::Browse);
        throw;
    }
    removeCurrentRow();
}

void DataSet::removeCurrentRow() {
    const int removed = m_current;
    m_rows.removeRow(removed);
    // The same index now holds the next row. Example: deleting row 2 of 3 makes row 1 current, and
    // deleting the only row gives -1.
    m_current = qMin(removed, recordCount() - 1);
    m_state = DataSetState::Browse;
    m_notifier.rowRemoved(removed);
    m_notifier.current();
    setState(DataSetState::Browse);
    scrolled();
}

void DataSet::checkBrowseMode() {
    if (!isEditing())
        return;
    // Posting may throw and leave the edit in place. Cancelling cannot fail here.
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::disableControls() { m_notifier.disable(); }

void DataSet::enableControls() { m_notifier.enable(); }

void DataSet::requireActive() const {
    if (!isActive())
        throw DbError(QStringLiteral("Podatkovni niz ni odprt."));
}

void DataSet::requireEditing() const {
    if (!isEditing())
        throw DbError(QStringLiteral("Podatkovni niz ni v načinu urejanja ali dodajanja."));
}

void DataSet::requireCurrentRow() const {
    if (!hasCurrentRow())
        throw DbError(QStringLiteral("Seznam je prazen."));
}

void DataSet::requireWritable() const {
    if (m_readOnly)
        throw DbError(QStringLiteral("Podatkov ni mogoče spreminjati: seznam je samo za branje."));
}

// State is always notified, even when it does not change. setCurrent notifies only when the
// current row changes.
void DataSet::setState(DataSetState s) {
    m_state = s;
    m_notifier.state();
}

void DataSet::setCurrent(int row) {
    if (row == m_current)
        return;
    m_current = row;
    m_notifier.current();
}

} // namespace data
