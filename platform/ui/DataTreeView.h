#pragma once
// A read-only tree over a data source (see DataTreeModel): several nodes can be selected, and the
// order in which the user selected them is kept; the dataset's current row follows the focused
// node. Nothing is edited in place.
//
// Expanding and collapsing every node touches only the top-level nodes, and a hidden node is
// hidden in the view without rebuilding the model, so the view holds few persistent indexes even
// over a hundred thousand rows.

#include "platform/ui/DataTreeModel.h"

#include <QTreeView>

namespace ui {

class DataTreeView : public QTreeView {
    Q_OBJECT
public:
    DataTreeView(data::DataSource* source, QString keyField, QString parentField, QString rootValue,
                 QList<TreeColumn> columns, QWidget* parent = nullptr);

    DataTreeModel* treeModel() const { return m_model; }

    // The dataset rows of the selected nodes, in the order the user selected them.
    std::vector<int> selectedRowsInOrder() const;
    // The dataset row of the focused node; -1 when no node has the focus.
    int focusedRow() const;
    // Focuses a node and selects it alone, expanding its parent so that it shows.
    void focusRow(int datasetRow);

    // Every top-level node expanded, or collapsed.
    void expandNodes();
    void collapseNodes();

    // Shows or hides a node (and with it its children). A hidden node counts as a node still.
    void setNodeVisible(const QModelIndex& node, bool visible);
    bool isNodeVisible(const QModelIndex& node) const;

signals:
    // Double-click on a node, or Enter in the tree.
    void nodeActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void forgetSelection();

    DataTreeModel* m_model;
    // Each selecting of a row gets the next stamp; an entry counts while its row still carries it.
    struct Selected {
        int row;
        quint64 stamp;
    };
    std::vector<Selected> m_selectionOrder; // oldest first
    std::vector<quint64> m_selectedAt;      // per dataset row: its stamp while selected, else 0
    size_t m_selectedCount = 0;
    quint64 m_stamp = 0;
};

} // namespace ui
