#pragma once
// Mouse and key steps on the order window's controls, as a user takes them.

#include "platform/ui/DataTreeView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Opens a drop-down list with a click and chooses an entry with the keys (the list ignores a
// button release right after it opened; the keys choose at once).
inline void chooseEntry(QComboBox* combo, const QString& entry) {
    ASSERT_NE(combo, nullptr);
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const int row = combo->findText(entry);
    ASSERT_GE(row, 0) << qPrintable(entry);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
}

// Clicks a node of a tree with the mouse, its group opened first with a double-click when closed.
inline void clickTreeNode(ui::DataTreeView* tree, const QModelIndex& node,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(node.isValid());
    if (node.parent().isValid() && !tree->isExpanded(node.parent()))
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(node.parent()).center());
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(node).center());
}

// The visible tool button that runs the window's action of that name: the button whose default
// action it is, or the one named "btn_" and the action's name. None when there is no such button.
inline QToolButton* actionButton(const QWidget* window, const QString& actionName) {
    const auto* action = window->findChild<QAction*>(actionName);
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->isVisible() && ((action && b->defaultAction() == action) ||
                               b->objectName() == QStringLiteral("btn_") + actionName))
            return b;
    return nullptr;
}
