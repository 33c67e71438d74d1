/*
 * Builds a two-level index over a dataset's rows in flat vectors and answers Qt's tree-model
 * queries from them. rebuild groups each child row under the top-level row it names, using a
 * count-then-place pass so each parent's children sit contiguously in m_children, delimited by
 * m_childStart. m_parentPos and m_position map a dataset row back to its model index, and each
 * index's internal id encodes its parent's top-level position so parent() needs no lookup.
 * Structure changes go through reset, which wraps rebuild in beginResetModel and endResetModel; a
 * changed row only emits dataChanged.
 */
#include "platform/ui/DataTreeModel.h"

#include <QBrush>
#include <QHash>
#include <algorithm>

namespace ui {

DataTreeModel::DataTreeModel(data::DataSource* source, QString keyField, QString parentField, QString rootValue,
                             QList<TreeColumn> columns, QObject* parent)
    : QAbstractItemModel(parent), m_source(source), m_keyField(std::move(keyField)),
      m_parentField(std::move(parentField)), m_rootValue(std::move(rootValue)), m_columns(std::move(columns)) {
    connect(source, &data::DataSource::rowsReset, this, &DataTreeModel::reset);
    connect(source, &data::DataSource::rowChanged, this, &DataTreeModel::rowChanged);
    // A row inserted or removed moves the rows after it: the structure is built again.
    connect(source, &data::DataSource::rowInserted, this, &DataTreeModel::reset);
    connect(source, &data::DataSource::rowRemoved, this, &DataTreeModel::reset);
    reset();
}

void DataTreeModel::setOrderField(const QString& field) {
    // A new order moves rows between positions, so the structure is rebuilt and the views reset.
    m_orderField = field;
    reset();
}

void DataTreeModel::setRowBackground(std::function<QVariant(int)> background) { m_background = std::move(background); }

void DataTreeModel::reset() {
    beginResetModel();
    rebuild();
    endResetModel();
}

void DataTreeModel::rebuild() {
    m_top.clear();
    m_childStart.clear();
    m_children.clear();
    m_parentPos.clear();
    m_position.clear();
    m_fieldIndex.clear();
    const data::DataSet* ds = dataSet();
    for (const TreeColumn& c : m_columns)
        m_fieldIndex << (ds ? ds->fieldIndex(c.field) : -1);
    const int key = ds ? ds->fieldIndex(m_keyField) : -1;
    const int parent = ds ? ds->fieldIndex(m_parentField) : -1;
    // With no active dataset or no key or parent field the tree is empty; m_childStart still gets
    // its end entry so it stays one longer than m_top.
    if (!ds || !ds->isActive() || key < 0 || parent < 0) {
        m_childStart.push_back(0);
        return;
    }
    const int rows = ds->recordCount();
    const int order = m_orderField.isEmpty() ? -1 : ds->fieldIndex(m_orderField);
    // Each row's texts are read once: the values are shared, not copied.
    std::vector<QString> parentText(static_cast<size_t>(rows));
    std::vector<QString> orderText;
    for (int r = 0; r < rows; ++r)
        parentText[size_t(r)] = ds->value(r, parent).toString();
    if (order >= 0) {
        orderText.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r)
            orderText.push_back(ds->value(r, order).toString());
    }
    auto byOrder = [&](int a, int b) { return orderText[size_t(a)] < orderText[size_t(b)]; };
    // Rows that come in order (a select sorted by the order field) are not sorted again.
    auto sortByOrder = [&](auto begin, auto end) {
        // The is_sorted check costs one pass; stable_sort keeps the dataset's order among rows
        // with equal order text.
        if (order >= 0 && !std::is_sorted(begin, end, byOrder))
            std::stable_sort(begin, end, byOrder);
    };

    // The rows that may hold children: those under the root. The first one of a key wins.
    QHash<QString, int> groupOf; // key → row
    for (int r = 0; r < rows; ++r)
        if (parentText[size_t(r)] == m_rootValue)
            groupOf.insert(ds->value(r, key).toString(), r);
    std::vector<int> parentRow(size_t(rows), -1);
    // Only rows under the root are looked up as parents, so a child never gets children of its own
    // and the tree stays two levels deep; a parent value matching no such row leaves the row at
    // -1, on the top level.
    for (int r = 0; r < rows; ++r) {
        if (parentText[size_t(r)] == m_rootValue)
            continue;
        const auto it = groupOf.constFind(parentText[size_t(r)]);
        parentRow[size_t(r)] = it == groupOf.cend() ? -1 : it.value();
    }
    // Released early; the parent texts are not needed past this point.
    parentText = {};
    for (int r = 0; r < rows; ++r)
        if (parentRow[size_t(r)] < 0)
            m_top.push_back(r);
    sortByOrder(m_top.begin(), m_top.end());

    // Top-level rows keep m_parentPos -1, which indexOfRow turns into internal id 0.
    m_parentPos.assign(size_t(rows), -1);
    m_position.assign(size_t(rows), 0);
    for (size_t p = 0; p < m_top.size(); ++p)
        m_position[size_t(m_top[p])] = int(p);
    // Children grouped by parent: count, then place.
    m_childStart.assign(m_top.size() + 1, 0);
    // Counts go one slot ahead so the prefix sum below makes m_childStart[p] the start of parent
    // p. Example: child counts 2, 0, 3 give 0,2,0,3 and then starts 0,2,2,5.
    for (int r = 0; r < rows; ++r)
        if (parentRow[size_t(r)] >= 0)
            ++m_childStart[size_t(m_position[size_t(parentRow[size_t(r)])]) + 1];
    for (size_t p = 1; p < m_childStart.size(); ++p)
        m_childStart[p] += m_childStart[p - 1];
    m_children.assign(size_t(m_childStart.back()), -1);
    // fill holds each group's next free slot; children are placed in dataset order, which the
    // per-group sort then refines.
    std::vector<int> fill(m_childStart.begin(), m_childStart.end() - 1);
    for (int r = 0; r < rows; ++r)
        if (parentRow[size_t(r)] >= 0) {
            const int p = m_position[size_t(parentRow[size_t(r)])];
            m_parentPos[size_t(r)] = p;
            m_children[size_t(fill[size_t(p)]++)] = r;
        }
    // A child's m_position is its row within its group; top-level rows already got theirs from
    // m_top.
    for (size_t p = 0; p < m_top.size(); ++p) {
        const auto begin = m_children.begin() + m_childStart[p];
        const auto end = m_children.begin() + m_childStart[p + 1];
        sortByOrder(begin, end);
        for (auto it = begin; it != end; ++it)
            m_position[size_t(*it)] = int(it - begin);
    }
}

void DataTreeModel::rowChanged(int row) {
    // Rows outside the structure last built are ignored.
    if (row < 0 || row >= int(m_parentPos.size()))
        return;
    emit dataChanged(indexOfRow(row, 0), indexOfRow(row, columnCount() - 1));
}

int DataTreeModel::datasetRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    const quintptr id = index.internalId();
    // A top-level index's row indexes m_top directly; a child's id minus 1 selects its parent's
    // group, and an index past the group's size gives -1.
    if (id == 0)
        return index.row() < int(m_top.size()) ? m_top[size_t(index.row())] : -1;
    const size_t p = id - 1;
    if (p >= m_top.size() || index.row() >= m_childStart[p + 1] - m_childStart[p])
        return -1;
    return m_children[size_t(m_childStart[p] + index.row())];
}

QModelIndex DataTreeModel::indexOfRow(int datasetRow, int column) const {
    if (datasetRow < 0 || datasetRow >= int(m_parentPos.size()) || column < 0 || column >= columnCount())
        return {};
    const int p = m_parentPos[size_t(datasetRow)];
    // Example: a child at position 1 under the top-level node at position 3 becomes row 1 with id
    // 4; a top-level row has p -1 and id 0.
    return createIndex(m_position[size_t(datasetRow)], column, quintptr(p + 1));
}

QModelIndex DataTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < int(m_top.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= int(m_top.size()))
        return {}; // children have no children
    const size_t p = size_t(parent.row());
    if (row >= m_childStart[p + 1] - m_childStart[p])
        return {};
    return createIndex(row, column, quintptr(p + 1));
}

QModelIndex DataTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // A child's id minus 1 is its parent's position in m_top, which is also the parent's row.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int DataTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_top.size());
    // Only the first column of a top-level row reports children.
    if (parent.column() != 0 || parent.internalId() != 0 || parent.row() >= int(m_top.size()))
        return 0;
    const size_t p = size_t(parent.row());
    return m_childStart[p + 1] - m_childStart[p];
}

int DataTreeModel::columnCount(const QModelIndex&) const { return int(m_columns.size()); }

bool DataTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QString DataTreeModel::cellText(int row, int column) const {
    const data::DataSet* ds = dataSet();
    const int field = m_fieldIndex[column];
    const QVariant value = ds && field >= 0 && row < ds->recordCount() ? ds->value(row, field) : QVariant();
    const TreeColumn& c = m_columns[column];
    // A column's own text function, when set, replaces displayText for every value, NULL included.
    return c.text ? c.text(value) : displayText(value);
}

QString DataTreeModel::text(int row, const QString& field) const {
    // A field shown by a column gets that column's formatting, the first case-insensitive match
    // winning; other fields fall back to displayText, and an unknown field or row gives empty
    // text.
    for (int c = 0; c < int(m_columns.size()); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return cellText(row, c);
    const data::DataSet* ds = dataSet();
    const int f = ds ? ds->fieldIndex(field) : -1;
    return f >= 0 && row >= 0 && row < ds->recordCount() ? displayText(ds->value(row, f)) : QString();
}

QVariant DataTreeModel::data(const QModelIndex& index, int role) const {
    const int row = datasetRow(index);
    if (row < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment);
    case Qt::BackgroundRole:
        // The callback receives the dataset row, not the model row.
        return m_background ? m_background(row) : QVariant();
    default:
        return {};
    }
}

QVariant DataTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractItemModel::headerData(section, orientation, role);
    // Horizontal captions answer only display and alignment; other roles give nothing rather than
    // the base class's defaults.
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].alignment);
    return {};
}

Qt::ItemFlags DataTreeModel::flags(const QModelIndex& index) const {
    // Nodes are selected, never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace ui
