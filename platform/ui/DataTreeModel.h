#pragma once
// A read-only two-level tree over the rows of a data source's dataset.
//
// Every row is one node. A row whose parent field holds the root value is a top-level node; every
// other row hangs under the top-level node whose key field equals its parent value, or stands at
// the top level itself when there is none (an orphan). Siblings are ordered by the text of the
// order field, or kept in the dataset's order without one. The structure is built when the
// dataset's rows are reset and when a row is inserted or removed; a changed row (rowChanged) only repaints in place and keeps its place,
// so expansion, focus and selection of the views stay as they are.
//
// Indexes: a top-level index carries 0 as its internal id, a child index its parent's top-level
// position + 1. Dataset rows and model rows are 0-based.

#include "platform/ui/DataSetModel.h"

#include <QAbstractItemModel>
#include <functional>
#include <vector>

namespace ui {

struct TreeColumn {
    QString caption;
    QString field;
    int width = 0;       // pixels; 0 leaves the view's default
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter; // of the cells and of the caption
    // The text a value shows; without one, displayText.
    std::function<QString(const QVariant&)> text;
};

class DataTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    DataTreeModel(data::DataSource* source, QString keyField, QString parentField, QString rootValue,
                  QList<TreeColumn> columns, QObject* parent = nullptr);

    // Orders siblings by this field's text (code-point order); empty keeps the dataset's order.
    // Rebuilds the tree.
    void setOrderField(const QString& field);
    // The background of a row's cells (a QColor or QBrush, or none), asked while painting.
    void setRowBackground(std::function<QVariant(int datasetRow)> background);

    const QList<TreeColumn>& columns() const { return m_columns; }
    data::DataSource* source() const { return m_source; }
    data::DataSet* dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

    // The dataset row of a node; -1 for an invalid index.
    int datasetRow(const QModelIndex& index) const;
    // The node of a dataset row; invalid for a row the tree does not hold.
    QModelIndex indexOfRow(int datasetRow, int column = 0) const;
    // The display text of a node's field, as a column over it shows it.
    QString text(int datasetRow, const QString& field) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    void rebuild();
    void rowChanged(int row);
    QString cellText(int datasetRow, int column) const;

    QPointer<data::DataSource> m_source;
    QString m_keyField, m_parentField, m_rootValue, m_orderField;
    QList<TreeColumn> m_columns;
    QList<int> m_fieldIndex; // per column, the dataset's field index or -1
    std::function<QVariant(int)> m_background;

    std::vector<int> m_top;        // dataset rows of the top-level nodes, in order
    std::vector<int> m_childStart; // per top-level position, where its children begin in m_children (+1 end)
    std::vector<int> m_children;   // dataset rows of the children, grouped by parent, in order
    std::vector<int> m_parentPos;  // per dataset row: its parent's top-level position, -1 at the top
    std::vector<int> m_position;   // per dataset row: its row among its siblings
};

} // namespace ui
