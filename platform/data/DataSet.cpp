#include "platform/data/DataSet.h"

#include "platform/data/AfterEvent.h"
#include "platform/data/DataSource.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <utility>

namespace data {
namespace {

// A name as the engine stores it stands bare; any other is quoted.
QString identifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString paramName(int i) { return QStringLiteral("P%1").arg(i); }
QString masterParamName(int i) { return QStringLiteral("M%1").arg(i); }

// Values as a key compares them: NULL matches nothing.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    return a.typeId() == b.typeId() ? a == b : a.toString() == b.toString();
}

} // namespace

DataSet::DataSet(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_select(connection) {}

DataSet::~DataSet() = default;

void DataSet::setTable(const QString& table, const QStringList& fields) {
    close();
    m_memory = false;
    m_table = table;
    m_tableFields = fields;
    m_updateTable = table;
    m_keyFields.clear();
    m_select.setSQL({});
    dropWrites();
}

void DataSet::setQuery(const QString& sql, const QString& updateTable, const QStringList& keyFields) {
    close();
    m_memory = false;
    m_table.clear();
    m_tableFields.clear();
    m_updateTable = updateTable;
    m_keyFields = keyFields;
    m_select.setSQL(sql);
    dropWrites();
}

void DataSet::dropWrites() {
    m_key.clear();
    m_insert.reset();
    m_update.reset();
    m_delete.reset();
}

void DataSet::setParam(const QString& name, const QVariant& value) { m_select.setParam(name, value); }

void DataSet::setMasterSource(DataSource* master, const QStringList& masterFields, const QStringList& detailFields) {
    if (masterFields.size() != detailFields.size())
        throw DbError(QStringLiteral("Povezava z glavnim naborom potrebuje enako število glavnih in podrejenih polj."));
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterFields = master ? masterFields : QStringList();
    m_detailFields = master ? detailFields : QStringList();
    m_masterValuesApplied.clear();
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

QVariantList DataSet::masterValues() const {
    const DataSet* master = m_master ? m_master->dataSet() : nullptr;
    QVariantList values;
    for (const QString& f : m_masterFields) {
        const int i = master && master->hasCurrentRow() ? master->fieldIndex(f) : -1;
        values << (i >= 0 ? master->value(master->recNo(), i) : QVariant());
    }
    return values;
}

void DataSet::masterChanged() {
    // A detail whose last re-selection failed is closed but still follows: the next move tries again.
    if ((!isActive() && !m_followFailed) || m_memory || (isActive() && masterValues() == m_masterValuesApplied))
        return;
    // Runs inside the master's signal: an error is reported after the event instead of going back
    // through the emission, so the master's other receivers (its controls) still follow it.
    try {
        checkBrowseMode(); // a row being edited is stored first, as when leaving it
        open();
    } catch (const std::exception& e) {
        m_followFailed = true;
        reportAfterEvent(errorMessage(e));
    }
}

void DataSet::applyMasterValues() {
    m_masterRange.clear();
    m_masterValuesApplied = masterValues();
    const QStringList params = m_select.paramNames();
    auto param = [&](const QString& name) {
        for (const QString& p : params)
            if (p.compare(name, Qt::CaseInsensitive) == 0)
                return p;
        return QString();
    };
    for (int i = 0; i < m_masterFields.size(); ++i) {
        const QVariant& value = m_masterValuesApplied[i];
        QString name = m_table.isEmpty() ? param(m_masterFields[i]) : masterParamName(i);
        if (name.isEmpty())
            name = param(m_detailFields[i]);
        if (name.isEmpty())
            m_masterRange.emplace_back(m_detailFields[i], value);
        else
            m_select.setParam(name, value);
    }
}

void DataSet::setFilter(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*)\\s*(<=|>=|<>|=|<|>)\\s*([-+]?[0-9]+(?:\\.[0-9]+)?)\\s*$"));
    std::optional<Filter> parsed;
    if (!text.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = form.match(text);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("Filter '%1' ni razumljiv: pričakovano je polje, primerjava (<, <=, =, >=, >, <>) in število.")
                              .arg(text));
        parsed = Filter{m.captured(1), m.captured(2), m.captured(3).toDouble()};
    }
    const bool changes = m_filtered && m_filterText.trimmed() != text.trimmed();
    m_filterText = text;
    m_filter = parsed;
    if (changes)
        refilter();
}

void DataSet::setFiltered(bool on) {
    const bool changes = on != m_filtered && m_filter;
    m_filtered = on;
    if (changes)
        refilter();
}

void DataSet::refilter() {
    if (!isActive() || m_memory)
        return;
    checkBrowseMode();
    open();
}

int DataSet::filterColumn(const std::vector<FieldDef>& fields) const {
    if (!m_filtered || !m_filter)
        return -1;
    for (size_t c = 0; c < fields.size(); ++c)
        if (fields[c].name.compare(m_filter->field, Qt::CaseInsensitive) == 0)
            return int(c);
    throw DbError(QStringLiteral("Polja '%1' iz filtra ni med polji podatkovnega niza.").arg(m_filter->field));
}

bool DataSet::passesFilter(const Query& rows, int row, int column) const {
    if (column < 0)
        return true;
    const QVariant& v = rows.value(row, column);
    bool ok = false;
    const double x = v.isNull() ? 0 : v.toDouble(&ok);
    if (!ok)
        return false; // NULL, or not a number
    const QString& op = m_filter->op;
    const double n = m_filter->number;
    return op == QLatin1String("<")    ? x < n
           : op == QLatin1String("<=") ? x <= n
           : op == QLatin1String("=")  ? x == n
           : op == QLatin1String(">=") ? x >= n
           : op == QLatin1String(">")  ? x > n
                                       : x != n;
}

void DataSet::scrolled() {
    if (hasCurrentRow())
        emit afterScroll();
}

QString DataSet::selectSql() const {
    QStringList columns;
    for (const QString& f : m_tableFields)
        columns << identifier(f);
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")),
                           identifier(m_table));
    QStringList where;
    for (int i = 0; i < m_detailFields.size(); ++i)
        where << identifier(m_detailFields[i]) + QStringLiteral(" = :") + masterParamName(i);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!m_keyFields.isEmpty()) {
        QStringList order;
        for (const QString& k : m_keyFields)
            order << identifier(k);
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

void DataSet::open() {
    m_followFailed = false;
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
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    m_state = DataSetState::Browse;
    m_notifier.rowsReset();
    setState(DataSetState::Browse);
    emit afterOpen();
    scrolled();
}

void DataSet::fetch() {
    if (m_memory) {
        takeRows(m_memoryFields, std::exchange(m_memoryRows, {}));
        return;
    }
    if (!m_table.isEmpty()) {
        if (m_keyFields.isEmpty()) {
            Query pk(m_connection, QStringLiteral(
                "SELECT S.RDB$FIELD_NAME AS FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                "WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                "ORDER BY S.RDB$FIELD_POSITION"));
            pk.setParam(QStringLiteral("T"), m_table);
            pk.open();
            for (pk.first(); !pk.eof(); pk.next())
                m_keyFields << pk.fieldByName(QStringLiteral("FIELD_NAME")).asString().trimmed();
        }
        if (m_select.sql().isEmpty())
            m_select.setSQL(selectSql());
    }
    m_masterRange.clear();
    if (m_master)
        applyMasterValues();
    m_select.open();
    std::vector<FieldDef> fields;
    for (int c = 0; c < int(m_select.columns().size()); ++c)
        fields.push_back(fieldDefOf(m_select, c));
    // The master's values that no parameter took keep the rows that hold them.
    std::vector<std::pair<int, QVariant>> range;
    for (const auto& [name, value] : m_masterRange) {
        int column = -1;
        for (size_t c = 0; c < fields.size() && column < 0; ++c)
            if (fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
                column = int(c);
        if (column < 0)
            throw DbError(QStringLiteral("Podrejenega polja '%1' ni med polji podatkovnega niza.").arg(name));
        range.emplace_back(column, value);
    }
    const int filtered = m_select.recordCount() > 0 ? filterColumn(fields) : -1;
    std::vector<QVariantList> rows;
    rows.reserve(size_t(m_select.recordCount()));
    for (int r = 0; r < m_select.recordCount(); ++r) {
        if (!std::all_of(range.begin(), range.end(),
                         [&](const auto& f) { return sameValue(m_select.value(r, f.first), f.second); }) ||
            !passesFilter(m_select, r, filtered))
            continue;
        QVariantList values;
        values.reserve(qsizetype(fields.size() + m_derived.size())); // the derived fields follow
        for (int c = 0; c < int(fields.size()); ++c)
            values << m_select.value(r, c);
        rows.push_back(std::move(values));
    }
    m_select.close();
    takeRows(std::move(fields), std::move(rows));
}

void DataSet::takeRows(std::vector<FieldDef> fields, std::vector<QVariantList> rows) {
    const bool sameData = int(fields.size()) == m_dataFieldCount &&
                          std::equal(fields.begin(), fields.end(), m_fields.begin());
    if (!sameData)
        dropWrites();
    m_dataFieldCount = int(fields.size());
    m_fields = std::move(fields);
    for (const Derived& d : m_derived)
        m_fields.push_back(d.def);
    for (QVariantList& row : rows)
        row.resize(int(m_fields.size()));
    m_rows.reset(int(m_fields.size()), std::move(rows));
    try {
        deriveAll();
    } catch (...) {
        m_rows.clear();
        throw;
    }
}

void DataSet::close() {
    m_followFailed = false;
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
    row = qBound(-1, row, recordCount() - 1);
    if (row < 0 || row == m_current)
        return;
    if (isEditing()) {
        // Cancelling an unchanged new row removes it: the rows after it move up one.
        const bool dropsNewRow = m_state == DataSetState::Insert && !m_modified;
        const int newRow = m_current;
        checkBrowseMode();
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
    try {
        wanted = convertTo(m_fields[size_t(i)], value);
    } catch (const DbError&) {
        convertible = false; // no row can hold it
    }
    for (int r = 0; convertible && r < recordCount(); ++r) {
        const QVariant& v = m_rows.value(r, i);
        if (v.isNull() ? wanted.isNull() : sameValue(v, wanted)) {
            moveTo(r);
            return true;
        }
    }
    first();
    return false;
}

int DataSet::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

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
    m_rows.setValue(m_current, i, convertTo(m_fields[size_t(i)], value));
    m_modified = true;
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
    insertAt(qMax(m_current, 0));
}

void DataSet::insertAt(int row) {
    requireActive();
    requireWritable();
    checkBrowseMode();
    row = qBound(0, row, recordCount());
    // The master's values go into the detail fields.
    std::vector<std::pair<int, QVariant>> fromMaster;
    if (m_master) {
        const QVariantList values = masterValues();
        for (int i = 0; i < m_detailFields.size(); ++i) {
            const int field = fieldIndex(m_detailFields[i]);
            if (field >= 0 && !isDerived(field))
                fromMaster.emplace_back(field, convertTo(m_fields[size_t(field)], values[i]));
        }
    }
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
    if (isEditing())
        return;
    requireWritable();
    requireCurrentRow();
    m_modified = false;
    setState(DataSetState::Edit);
}

void DataSet::post() {
    requireEditing();
    writeRow(m_current);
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
    m_rows.revertRow(m_current);
    m_modified = false;
    if (m_memory) {
        removeCurrentRow();
        return;
    }
    resolveKey();
    if (!m_delete) {
        QStringList where;
        for (size_t k = 0; k < m_key.size(); ++k)
            where << identifier(m_fields[size_t(m_key[k])].name) + QStringLiteral(" = :") + paramName(int(k));
        m_delete = std::make_unique<Query>(m_connection, QStringLiteral("DELETE FROM %1 WHERE %2").arg(
                                                             identifier(m_updateTable), where.join(QStringLiteral(" AND "))));
    }
    for (size_t k = 0; k < m_key.size(); ++k)
        m_delete->setParam(paramName(int(k)), m_rows.value(m_current, m_key[k]));
    // The edit, if any, is over even when the delete fails.
    m_state = DataSetState::Browse;
    try {
        runWrite(*m_delete, true);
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

void DataSet::resolveKey() {
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("Podatkovni niz nima tabele, v katero bi zapisal spremembe."));
    if (!m_key.empty())
        return;
    for (const QString& k : m_keyFields) {
        const int i = fieldIndex(k);
        if (i < 0)
            throw DbError(QStringLiteral("Ključnega polja '%1' ni med polji podatkovnega niza.").arg(k));
        m_key.push_back(i);
    }
    if (m_key.empty())
        throw DbError(QStringLiteral("Tabela %1 nima ključa, po katerem bi našel vrstico.").arg(m_updateTable));
}

void DataSet::writeRow(int row) {
    if (m_memory)
        return; // the row held is all there is
    resolveKey();
    const bool inserting = m_rows.state(row) == RowState::Inserted;
    std::unique_ptr<Query>& q = inserting ? m_insert : m_update;
    if (!q) {
        QStringList columns, values, sets, where;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            columns << identifier(m_fields[size_t(i)].name);
            values << QLatin1Char(':') + paramName(i);
            sets << columns.last() + QStringLiteral(" = ") + values.last();
        }
        for (size_t k = 0; k < m_key.size(); ++k)
            where << identifier(m_fields[size_t(m_key[k])].name) + QStringLiteral(" = :K") + paramName(int(k));
        const QString table = identifier(m_updateTable);
        q = std::make_unique<Query>(
            m_connection, inserting ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                                    : QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                          .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))));
    }
    for (int i = 0; i < m_dataFieldCount; ++i)
        q->setParam(paramName(i), m_rows.value(row, i));
    if (!inserting)
        for (size_t k = 0; k < m_key.size(); ++k)
            q->setParam(QLatin1Char('K') + paramName(int(k)), m_rows.original(row)[m_key[k]]);
    runWrite(*q, !inserting);
}

void DataSet::runWrite(Query& q, bool countRows) {
    if (!countRows) {
        q.execSQL();
        return;
    }
    // The row is located by its key alone: a write that does not hit exactly one row is undone
    // (by the caller's transaction when there is one).
    std::optional<Transaction> own;
    if (!m_connection.inTransaction())
        own.emplace(m_connection);
    q.execSQL();
    if (q.rowsAffected() != 1)
        throw DbError(QStringLiteral("Sprememba je zadela %1 vrstic namesto ene; ni shranjena.").arg(q.rowsAffected()));
    if (own)
        own->commit();
}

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
