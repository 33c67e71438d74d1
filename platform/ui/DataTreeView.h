#pragma once
// A read-only tree over a data source (see DataTreeModel): several nodes can be selected, and the
// order in which the user selected them is kept. The focused node and the dataset's current row
// are the same row both ways: a node the user focuses moves the dataset first (a move the dataset
// refuses leaves both on the old row, its error shown once the event is over), and a row the
// dataset moves to becomes the focused node, selected alone. Nothing is edited in place.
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
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    class FocusSelection;
    void forgetSelection();
    // Moves the dataset to the node's row; false when it did not get there.
    bool moveDataSet(const QModelIndex& node);
    // Focuses the dataset's current row.
    void focusCurrent();

    bool m_following = false; // the view is being moved to the dataset's row
    bool m_moving = false;    // the dataset is being moved to the view's node
    bool m_refused = false;   // a move was refused in the event being handled: its selection too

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
