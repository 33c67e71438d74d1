/*
 * Presents a data source's dataset as a flat table of text and check-box cells, and relays the
 * source's row signals to views as per-row model signals. Each insert or remove is checked against
 * the dataset's record count, and a full reset is done when the counts disagree. Between a begin
 * call and its matching end call the views still hold the old row numbering, so m_shift and
 * m_shiftRow let data map those rows onto the dataset's new ones. During that window m_changing
 * tells listeners such as the grid that the views' adjustments must not move the dataset.
 */
#include "platform/ui/DataSetModel.h"

#include <QLocale>

namespace ui {

QString displayText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        // Doubles keep up to 15 significant digits in the locale's notation, so 0.1 shows as 0.1
        // with the locale's decimal sign rather than a long binary tail.
        return QLocale().toString(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

DataSetModel::DataSetModel(data::DataSource* source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_columns(std::move(columns)) {
    connect(source, &data::DataSource::rowsReset, this, &DataSetModel::reset);
    connect(source, &data::DataSource::rowChanged, this, &DataSetModel::rowChanged);
    connect(source, &data::DataSource::rowInserted, this, &DataSetModel::rowInserted);
    connect(source, &data::DataSource::rowRemoved, this, &DataSetModel::rowRemoved);
    reset();
}

void DataSetModel::reset() {
    // m_changing is raised only while beginResetModel notifies the views, which still hold the old
    // rows; the new count and field indexes are read after it.
    m_changing = true;
    beginResetModel();
    m_changing = false;
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    m_rows = ds ? ds->recordCount() : 0;
    m_fieldIndex.clear();
    for (const GridColumn& c : m_columns)
        m_fieldIndex << (ds ? ds->fieldIndex(c.field) : -1);
    endResetModel();
}

void DataSetModel::rowChanged(int row) {
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::rowInserted(int row) {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // Example: with 5 rows known to the views, an insert at 2 needs a record count of 6 and a row
    // in 0..5; anything else resets the whole model.
    if (!ds || ds->recordCount() != m_rows + 1 || row < 0 || row > m_rows) {
        reset(); // the views did not hold the rows before this one
        return;
    }
    m_changing = true;
    m_shift = 1;
    m_shiftRow = row;
    beginInsertRows({}, row, row);
    m_changing = false;
    m_shift = 0;
    ++m_rows;
    endInsertRows();
}

void DataSetModel::rowRemoved(int row) {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || ds->recordCount() != m_rows - 1 || row < 0 || row >= m_rows) {
        reset();
        return;
    }
    m_changing = true;
    m_shift = -1;
    m_shiftRow = row;
    beginRemoveRows({}, row, row);
    m_changing = false;
    m_shift = 0;
    --m_rows;
    endRemoveRows();
}

int DataSetModel::dataSetRow(int row) const {
    // Example: an insert at 2 while views hold 5 rows makes model row 3 read dataset row 4; a
    // removal at 2 maps model row 2 to -1 and row 4 to dataset row 3.
    if (m_shift > 0 && row >= m_shiftRow)
        return row + 1;
    if (m_shift < 0 && row >= m_shiftRow)
        return row == m_shiftRow ? -1 : row - 1;
    return row;
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const int row = checkIndex(index, CheckIndexOption::IndexIsValid) ? dataSetRow(index.row()) : -1;
    if (row < 0 || !ds || row >= ds->recordCount())
        return {};
    const int field = m_fieldIndex[index.column()];
    const QVariant value = field >= 0 ? ds->value(row, field) : QVariant();
    const GridColumn& column = m_columns[index.column()];
    if (role == Qt::DisplayRole && !column.checkBox)
        return displayText(value);
    if (role == Qt::CheckStateRole && column.checkBox) {
        bool number = false;
        const double x = value.toDouble(&number);
        // Any value convertible to a number is compared as a double with the integer checkedValue,
        // so the text 1 ticks a box whose checkedValue is 1; check-box columns give no display
        // text.
        return number && !value.isNull() && x == column.checkedValue ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    // Cells are selected, never edited; a check box only shows its value.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace ui
