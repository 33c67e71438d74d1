#pragma once
// A dataset for windows: the rows of a table or a query held in memory, a cursor on them, and the
// editing of one row at a time.
//
// States: Inactive (closed), Browse, Edit (the current row is being changed) and Insert (a new
// row, put where the caller asks, is being filled). Changes are buffered in the row until post(), which
// writes them at once and commits: an INSERT of every field, or an UPDATE of every field that
// locates the row by the key values it had when it was read. Nothing is re-read after a post, and
// nothing is checked before it: the database decides. A write that finds no row by its key, or
// more than one, is undone and reported. Every failure is a DbError with the engine's message;
// after a failed post the dataset stays in its edit or insert state with the values typed.
//
// Signals for controls (grids, editors, navigators) tell what changed row by row (a row changed,
// inserted or removed); a reset is for the rows as a whole (open, close, reload). They are held
// back while controls are disabled and come afterwards as the row changes they add up to (a reset
// when more than one row was inserted or removed). newRecord is a dataset event and always comes.
// Not thread-safe: one thread uses it.
//
// The dataset wires parts that each do one thing: RowWriter writes rows back, ClientFilter keeps
// rows by the filter, MasterLink follows a master, LookupIndex finds the rows of a lookup source,
// DataSetNotifier decides what controls hear. Derived fields are computed in DataSetDerived.cpp,
// the memory table in DataSetMemory.cpp, re-reading in DataSetRefresh.cpp.

#include "platform/data/ClientFilter.h"
#include "platform/data/DataSetNotifier.h"
#include "platform/data/FieldDef.h"
#include "platform/data/MasterLink.h"
#include "platform/data/Query.h"
#include "platform/data/RowBuffer.h"
#include "platform/data/RowWriter.h"
#include "platform/stream/MemoryStream.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace data {

class DataSource;
class LookupIndex;

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet;

// One row of a dataset while its calculated fields are computed.
class CalcRow {
public:
    int row() const { return m_row; } // 0-based
    Field fieldByName(const QString& name) const;
    // Sets a calculated field; throws DbError for any other field.
    void setValue(const QString& calculatedField, const QVariant& value);
    // The same by the field's index (DataSet::fieldIndex), for handlers that run for many rows.
    void setValue(int calculatedField, const QVariant& value);

private:
    friend class DataSet;
    CalcRow(DataSet& ds, int row) : m_ds(ds), m_row(row) {}
    DataSet& m_ds;
    int m_row;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(Connection& connection, QObject* parent = nullptr);
    ~DataSet() override;

    // A table: its given columns (all when none are given) in the order of its primary key; changes
    // are written back to it, rows located by that key. Closes the dataset.
    void setTable(const QString& table, const QStringList& fields = {});
    // A query with named parameters; changes go to updateTable, rows located by keyFields.
    // Without an update table the rows cannot be written. Closes the dataset.
    void setQuery(const QString& sql, const QString& updateTable = {}, const QStringList& keyFields = {});
    void setParam(const QString& name, const QVariant& value);

    // A memory table (DataSetMemory.cpp): the given fields, rows held here only and never in the
    // database. open() starts it without rows, or with the rows last loaded; post, delete and
    // cancel change the rows held. Filters and master links do not apply to it. Closes the dataset.
    void setMemoryFields(const std::vector<FieldDef>& fields);
    bool isMemory() const { return m_memory; }
    // A memory table saved whole (its field definitions and rows, a row being edited as it stands;
    // no derived field) at the stream's position, in our binary dataset storage (MemTable.h).
    // Throws DbError for a dataset that is not an open memory table.
    void saveToStream(io::MemoryStream& stream) const;
    // Makes the dataset the memory table stored at the stream's position, and opens it on its
    // first row; the position ends after it. Controls hear of it as of an opening, and no field
    // change is reported. A stream that is not such a table is refused with DbError before the
    // dataset or the position change.
    void loadFromStream(io::MemoryStream& stream);

    // Master-detail: this dataset holds the rows that belong to the current row of master's
    // dataset, matched field by field (masterFields[i] to detailFields[i]). A table selects the rows
    // whose detail fields equal the master's values; a query takes each value as its parameter
    // named like the master field (or else like the detail field), and where it has neither, keeps
    // the rows whose detail field equals it. Whenever those values change (another current row, a
    // value written, the master opened, closed or reloaded) an open detail re-selects at once;
    // while the master's controls are disabled it follows when they are enabled. Without a current
    // master row the values are NULL and the detail has no rows. A new row takes the master's values
    // in its detail fields before newRecord. A null master removes the link. A re-selection that
    // fails leaves the detail closed, is reported after the event (AfterEvent.h) and does not stop
    // the master's signal; the detail tries again when the master moves next.
    void setMasterSource(DataSource* master, const QStringList& masterFields, const QStringList& detailFields);

    // Derived fields, listed after the data fields and never written to the database; declared
    // before open(). A lookup field holds resultField of the row of lookup whose lookupKeyField
    // equals this row's keyField (NULL when no row has it; the first row when several have it).
    // Rows are found through an index from key to row over lookup, kept with lookup's changes; a
    // change of one row of lookup recomputes only the rows that show its key.
    void addLookupField(const FieldDef& field, const QString& keyField, DataSet* lookup,
                        const QString& lookupKeyField, const QString& resultField);
    // A calculated field takes the value that the calc-fields handler gives it.
    void addCalculatedField(const FieldDef& field);
    // Runs for a row whenever it is read, changed, appended, posted as a new row or given back by
    // cancel, for every row
    // when a lookup dataset's rows as a whole change, and for the rows that show the key of a
    // lookup row that changed; the lookup fields are already filled.
    void setCalcFields(std::function<void(CalcRow&)> handler) { m_calcFields = std::move(handler); }
    bool isDerived(int field) const { return field >= m_dataFieldCount; }

    // A filter on the client: rows are kept only when they pass it. The text compares one field
    // with a number: "FIELD op number" with op one of < <= = >= > <> (blanks around are free,
    // " STATUS <= 1"); a NULL value passes no comparison; an empty text passes every row. It holds
    // only while filtering is on, and for every selection (open, a master's change) until changed.
    // A change that alters which rows pass selects the rows again at once when the dataset is open
    // (after storing a row being edited; afterOpen and afterScroll come; controls that are
    // disabled hear one reset afterwards). setFilter throws DbError for a text of another form; a
    // field the rows do not have is reported by the selection.
    void setFilter(const QString& text);
    QString filter() const { return m_filter.text(); }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filter.isOn(); }

    // The read-only switch: while on, edit, insert and delete are refused with a DbError that says
    // so. A row being edited or inserted can still be posted or cancelled.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    void open();  // runs the select and keeps every row; the first row becomes current
    void close(); // drops the rows and any change not posted
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    int recordCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    int recNo() const { return m_current; } // the current row, 0-based; -1 when there is none
    bool hasCurrentRow() const { return m_current >= 0; }
    void first() { moveTo(0); }
    void last() { moveTo(recordCount() - 1); }
    void next() { moveTo(qMin(m_current + 1, recordCount() - 1)); }
    void prior() { moveTo(qMax(m_current - 1, 0)); }
    // Makes row current (clamped to the rows there are). Leaving a row being edited posts it when
    // it was changed and cancels the edit otherwise, as checkBrowseMode does; row counts the rows
    // as they were before an unchanged new row was dropped.
    void moveTo(int row);

    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& fieldDef(int index) const { return m_fields[size_t(index)]; }
    int fieldIndex(const QString& name) const; // -1 when the dataset has no such field
    // Makes the first row whose field holds value exactly (converted to the field's type; NULL
    // finds NULL) current and returns true. When no row has it, the first row becomes current and
    // it returns false. Throws DbError for an unknown field or a closed dataset.
    bool locate(const QString& field, const QVariant& value);
    // The field of the current row; without a current row its value is NULL. Throws DbError for
    // a name the dataset does not have.
    Field fieldByName(const QString& name) const;
    const QVariant& value(int row, int field) const { return m_rows.value(row, field); }
    // Stores a value, converted to the field's type, in the row being edited or inserted. Throws
    // DbError outside those states, for an unknown or derived field, or for a value that does not
    // convert.
    void setFieldValue(const QString& name, const QVariant& value);
    bool isModified() const { return m_modified; }

    // A new row in insert state, then newRecord fills it: append at the end, insert at the current
    // row (the first when there is none), insertAt at row (0 the top, clamped to the rows there
    // are). A newRecord handler may post the row itself; the dataset is then in browse state.
    void append();
    void insert();
    void insertAt(int row);
    void edit();         // the current row into edit state (no effect while editing)
    void post();         // writes the row being edited or inserted; browse state after
    void cancel();       // drops the changes; a new row disappears
    void deleteRecord(); // deletes the current row from the database (in insert state: cancel)
    // Ends an edit: posts a changed row, cancels an unchanged one. No effect in browse state.
    void checkBrowseMode();

    // Re-reading (DataSetRefresh.cpp). The row-fetch statement re-reads one row: each of its named
    // parameters takes the current row's field of the same name, and the first row it answers
    // gives the fields of the same names their new values (fields it does not return keep theirs).
    void setRowFetchSql(const QString& sql);
    // Re-reads the current row through the row-fetch statement, at a cost that does not grow with
    // the dataset; its derived fields follow and controls hear of one changed row. Returns false,
    // changing nothing, when the statement finds no row. Throws DbError without a statement or a
    // current row, while editing, for a parameter that no field gives and for a value that does not
    // convert (the row then stays as it was).
    bool refreshRecord();
    // Re-reads every row through the dataset's own select, its parameters as they stand, and keeps
    // the current row: the row with the same key values when the dataset has key fields, else the
    // same position. A row being edited is posted or cancelled first (checkBrowseMode); then
    // beforeRefresh comes. Controls hear of the rows once, as after enableControls.
    void refresh();

    // While disabled (calls nest), controls get no signals; when enabled again they get one
    // reset, and a state change when the state differs from the one at disabling.
    void disableControls();
    void enableControls();

signals:
    // Dataset events: they come whether controls are disabled or not.
    void newRecord();          // a row was appended: fill its fields (the row stays unmodified)
    void afterOpen();          // the rows were selected (also when a master's change re-selected them)
    void afterScroll();        // a row became current: after an opening with rows, a move, a new row,
                               // a cancelled new row, a delete; never while there is no current row
    void fieldChanged(const QString& field); // a value was written into the field (setFieldValue)
    void beforeRefresh();      // refresh() is about to re-read the rows
    // Signals for controls.
    void stateChanged();       // after open, close, edit, insert, post, cancel and delete
    void rowsReset();          // the rows as a whole changed: read them again
    void currentChanged();     // another row became current
    void rowChanged(int row);  // values of one row changed
    void rowInserted(int row); // a row now stands at row; the rows from there on moved down one
    void rowRemoved(int row);  // the row at row is gone; the rows after it moved up one

private:
    friend class CalcRow;
    struct Derived {
        FieldDef def;
        bool lookup = false;
        QString keyField, resultField;
        int index = -1;        // of a lookup field: its entry in m_lookupIndexes
        int keyColumn = -1;    // this dataset's field holding the key
        int resultColumn = -1; // the source's field holding the value
    };
    void derive(int row);
    void deriveAll();
    LookupIndex& builtIndex(int index);
    void lookupReset(DataSet* source);
    void lookupRowChanged(DataSet* source, int row);

    void fetch(); // runs the select into m_rows and computes the derived fields
    // The fetched fields and rows into m_rows, the derived fields computed.
    void takeRows(std::vector<FieldDef> fields, std::vector<QVariantList> rows);
    void masterChanged();
    void scrolled();          // afterScroll when there is a current row

    void refilter();

    void requireActive() const;
    void requireWritable() const;
    void requireEditing() const;
    void requireCurrentRow() const;
    void removeCurrentRow(); // after its delete: the row goes, the next one becomes current
    void setState(DataSetState s);
    void setCurrent(int row);

    Connection& m_connection;
    Query m_select;
    QString m_table;          // the table named by setTable, else empty
    QStringList m_tableFields;
    RowWriter m_writer; // the update table and its key
    std::unique_ptr<Query> m_rowFetch; // the row-fetch statement, kept prepared

    std::vector<FieldDef> m_fields; // the data fields of the select, then the derived fields
    int m_dataFieldCount = 0;
    std::vector<Derived> m_derived;
    std::vector<std::unique_ptr<LookupIndex>> m_lookupIndexes; // one per lookup source and key field
    std::function<void(CalcRow&)> m_calcFields;
    ClientFilter m_filter;
    bool m_readOnly = false;
    MasterLink m_masterLink;
    bool m_memory = false;
    std::vector<FieldDef> m_memoryFields;
    std::vector<QVariantList> m_memoryRows; // loaded, for the next opening of a memory table
    RowBuffer m_rows;
    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    int m_currentBeforeInsert = -1;
    bool m_modified = false;
    DataSetNotifier m_notifier{*this};
};

// Disables the controls of a dataset for its lifetime.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_ds;
};

} // namespace data
