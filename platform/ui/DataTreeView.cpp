#include "platform/ui/DataTreeView.h"

#include "platform/ui/DesignScale.h"
#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>

namespace ui {

// The tree's selection model: a change of the focused node moves the dataset first; when the
// dataset does not move, neither the focus nor the selection the same event asks for changes.
class DataTreeView::FocusSelection : public QItemSelectionModel {
public:
    explicit FocusSelection(DataTreeView* view) : QItemSelectionModel(view->m_model, view), m_view(view) {}

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (!m_view->m_following && index.isValid() && !m_view->moveDataSet(index)) {
            if (!m_view->m_refused) {
                m_view->m_refused = true;
                QMetaObject::invokeMethod(m_view, [view = m_view] { view->m_refused = false; }, Qt::QueuedConnection);
            }
            return;
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (!m_view->m_refused || m_view->m_following)
            QItemSelectionModel::select(selection, command);
    }

private:
    DataTreeView* m_view;
};

DataTreeView::DataTreeView(data::DataSource* source, QString keyField, QString parentField, QString rootValue,
                           QList<TreeColumn> columns, QWidget* parent)
    : QTreeView(parent), m_model(new DataTreeModel(source, std::move(keyField), std::move(parentField),
                                                   std::move(rootValue), std::move(columns), this)) {
    setModel(m_model);
    QItemSelectionModel* standard = selectionModel();
    setSelectionModel(new FocusSelection(this));
    delete standard;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height let the view lay out a hundred thousand nodes without measuring each.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const TreeColumn& column = m_model->columns()[c];
        if (column.width > 0)
            setColumnWidth(c, scaledX(column.width));
        setColumnHidden(c, !column.visible);
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataTreeView::forgetSelection);
    connect(source, &data::DataSource::currentChanged, this, &DataTreeView::focusCurrent);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit nodeActivated(); });
}

void DataTreeView::forgetSelection() {
    m_selectionOrder.clear();
    m_selectedAt.clear();
    m_selectedCount = 0;
    m_stamp = 0;
}

void DataTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    const data::DataSet* ds = m_model->dataSet();
    m_selectedAt.resize(size_t(ds ? ds->recordCount() : 0), 0);
    // Whole ranges, not every cell: a range of rows is one entry however many columns it spans.
    auto eachRow = [this](const QItemSelection& selection, auto&& f) {
        for (const QItemSelectionRange& range : selection)
            for (int r = range.top(); r <= range.bottom(); ++r) {
                const int row = m_model->datasetRow(m_model->index(r, 0, range.parent()));
                if (row >= 0 && size_t(row) < m_selectedAt.size())
                    f(row);
            }
    };
    eachRow(deselected, [this](int row) {
        if (m_selectedAt[size_t(row)]) {
            m_selectedAt[size_t(row)] = 0;
            --m_selectedCount;
        }
    });
    eachRow(selected, [this](int row) {
        if (!m_selectedAt[size_t(row)]) {
            m_selectedAt[size_t(row)] = ++m_stamp;
            ++m_selectedCount;
            m_selectionOrder.push_back({row, m_stamp});
        }
    });
    // Drop the entries of deselected rows once they outweigh the rest.
    if (m_selectionOrder.size() > 64 && m_selectionOrder.size() > 2 * m_selectedCount)
        std::erase_if(m_selectionOrder, [this](const Selected& s) { return m_selectedAt[size_t(s.row)] != s.stamp; });
}

std::vector<int> DataTreeView::selectedRowsInOrder() const {
    std::vector<int> rows;
    rows.reserve(m_selectedCount);
    for (const Selected& s : m_selectionOrder)
        if (m_selectedAt[size_t(s.row)] == s.stamp)
            rows.push_back(s.row);
    return rows;
}

int DataTreeView::focusedRow() const { return m_model->datasetRow(currentIndex()); }

void DataTreeView::focusRow(int datasetRow) {
    const QModelIndex index = m_model->indexOfRow(datasetRow);
    if (!index.isValid())
        return;
    if (index.parent().isValid())
        expand(index.parent());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool DataTreeView::moveDataSet(const QModelIndex& node) {
    data::DataSet* ds = m_model->dataSet();
    const int row = m_model->datasetRow(node);
    if (!ds || !ds->isActive() || row < 0 || row == ds->recNo())
        return true;
    // The dataset's move is the view's own: the view takes it with the event's selection.
    m_moving = true;
    try {
        ds->moveTo(row);
    } catch (const std::exception& e) {
        showErrorLater(this, data::errorMessage(e));
    }
    m_moving = false;
    return ds->recNo() == row;
}

void DataTreeView::focusCurrent() {
    const data::DataSet* ds = m_model->dataSet();
    const int row = ds && ds->isActive() ? ds->recNo() : -1;
    if (m_moving || row < 0 || row == focusedRow() || !m_model->indexOfRow(row).isValid())
        return;
    m_following = true;
    // A view without a focused node (the rows were just read) takes the focus alone, so that a
    // new search selects nothing; otherwise the dataset's row becomes the one selected node.
    if (currentIndex().isValid())
        focusRow(row);
    else
        selectionModel()->setCurrentIndex(m_model->indexOfRow(row), QItemSelectionModel::NoUpdate);
    m_following = false;
}

void DataTreeView::expandNodes() {
    // expandAll() would remember every node of the model as expanded; only the top level has children.
    expandToDepth(0);
}

void DataTreeView::collapseNodes() {
    // collapseAll() on a large model spends long in the view's bookkeeping. With a full layout
    // pending, collapsing a node only forgets that it is expanded, and the one layout that follows
    // lays out the top level alone.
    scheduleDelayedItemsLayout();
    for (int i = 0, n = m_model->rowCount(); i < n; ++i) {
        const QModelIndex node = m_model->index(i, 0);
        if (isExpanded(node))
            collapse(node);
    }
}

void DataTreeView::setNodeVisible(const QModelIndex& node, bool visible) {
    if (node.isValid() && isRowHidden(node.row(), node.parent()) == visible)
        setRowHidden(node.row(), node.parent(), !visible);
}

bool DataTreeView::isNodeVisible(const QModelIndex& node) const {
    return node.isValid() && !isRowHidden(node.row(), node.parent());
}

void DataTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit nodeActivated();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace ui
