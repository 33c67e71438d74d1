// The data-aware tree over a query of a real database: its structure, in-place row changes,
// selection in the user's order with real mouse and key events, node visibility and expansion.

#include "ModalAnswerer.h"
#include "TestDb.h"
#include "qt_test_support.h"

#include "platform/ui/DataTreeView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ui::DataTreeModel;
using ui::DataTreeView;

namespace {

// Groups G1 "Vijaki", G2 "Matice" and G3 "Prazna" (no articles); articles under G2 and G1 given out
// of code order, and X1 whose group does not exist.
class DataTree : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The view goes first, then the
    // source, the dataset, the connection and the temporary database, so each object ends before
    // whatever it was built on.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    data::DataSet ds{conn};
    data::DataSource source{&ds};
    // Created in SetUp only once the dataset is open, and destroyed first as the last member.
    std::unique_ptr<DataTreeView> view;

    void SetUp() override {
        // The inserts below run on this connection, so it must be open before them.
        conn.open();
        // Rows are inserted out of code order (G2 before G1, M2 before M1, V2 before V1), so a
        // sorted tree can be told apart from dataset order. X1 names group G9, which has no row.
        for (const char* sql : {"INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G2', 'Matice')",
                                "INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G1', 'Vijaki')",
                                "INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, 'G3', 'Prazna')",
                                "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA) VALUES (1, 'M2', 'Matica M10', 'G2')",
                                "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA) VALUES (1, 'V2', 'Vijak M10', 'G1')",
                                "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA) VALUES (1, 'M1', 'Matica M8', 'G2')",
                                "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA) VALUES (1, 'V1', 'Vijak M8', 'G1')",
                                "INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA, NAZIV, GRUPA) VALUES (1, 'X1', 'Sirota', 'G9')"})
            data::Query(conn, sql).execSQL();
        // Articles carry their group code as PARENT. Groups carry '-1', the same value the view is
        // given as the root parent, so groups land at the top level.
        ds.setQuery("SELECT trim(SIFRA) AS SIFRA, GRUPA AS PARENT, NAZIV FROM ZJ_ARTIKEL "
                    "UNION ALL SELECT SIFRA, '-1', NAZIV FROM ZJ_GRUPA",
                    "ZJ_ARTIKEL", {"SIFRA"});
        ds.open();
        // The third column has width 0 and false, and the first test expects it to be hidden.
        // Šifra is right-aligned, which that test reads back through TextAlignmentRole.
        view = std::make_unique<DataTreeView>(&source, "SIFRA", "PARENT", "-1",
                                              QList<ui::TreeColumn>{
                                                  {"Naziv", "NAZIV", 150, true, Qt::AlignLeft, {}},
                                                  {"Šifra", "SIFRA", 60, true, Qt::AlignRight, {}},
                                                  {"", "PARENT", 0, false, Qt::AlignLeft, {}}});
        // Siblings are sorted by code. Without this, the second test shows G2's children as M2,
        // M1, in insert order.
        view->treeModel()->setOrderField("SIFRA");
        // The window is shown and exposed so the mouse and key events below hit real visual
        // rectangles.
        view->resize(400, 400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    DataTreeModel* model() const { return view->treeModel(); }
    // Maps a tree index to its dataset row and reads SIFRA from it.
    QString code(const QModelIndex& index) const { return model()->text(model()->datasetRow(index), "SIFRA"); }
    // Lists the codes under parent in model order; an invalid parent means the top level.
    QStringList codes(const QModelIndex& parent = {}) const {
        QStringList out;
        for (int r = 0; r < model()->rowCount(parent); ++r)
            out << code(model()->index(r, 0, parent));
        return out;
    }
    // A linear scan of column 0 (SIFRA), returning -1 when no row matches. Rows shift after a
    // delete, so the tests look the row up on each call instead of keeping it.
    int rowOf(const QString& sifra) const {
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.value(r, 0).toString() == sifra)
                return r;
        return -1;
    }
    QModelIndex node(const QString& sifra) const { return model()->indexOfRow(rowOf(sifra)); }
    void click(const QString& sifra, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QModelIndex index = node(sifra);
        // Scrolls first so that the center of the node's rectangle lies inside the viewport when
        // clicked.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }
    QStringList selectedCodes() const {
        QStringList out;
        // selectedRowsInOrder gives dataset rows in the order they were selected; each is turned
        // into its code for comparison.
        for (int row : view->selectedRowsInOrder())
            out << ds.value(row, 0).toString();
        return out;
    }
};

TEST_F(DataTree, GroupsAtTheTopArticlesBelowInCodeOrderOrphansAtTheTop) {
    // A fatal tester checks the model's consistency on every change signal for the whole test,
    // including the close and reopen below.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Groups sort to G1, G2, G3. X1 has no existing parent, so it stays at the top level and sorts
    // after the groups by its code.
    EXPECT_EQ(codes(), (QStringList{"G1", "G2", "G3", "X1"}));
    EXPECT_EQ(codes(node("G1")), (QStringList{"V1", "V2"}));
    EXPECT_EQ(codes(node("G2")), (QStringList{"M1", "M2"}));
    EXPECT_EQ(codes(node("G3")), QStringList{});
    EXPECT_FALSE(model()->hasChildren(node("X1")));
    EXPECT_EQ(model()->parent(node("V1")), node("G1"));
    // Row 0, column 1 is G1's Šifra cell.
    EXPECT_EQ(model()->data(model()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight);
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), "Šifra");
    EXPECT_TRUE(view->isColumnHidden(2));
    // Reopened and closed under the tester: the structure follows the rows.
    ds.close();
    // Closing the dataset empties the tree; reopening brings back the four top-level nodes.
    EXPECT_EQ(model()->rowCount(), 0);
    ds.open();
    EXPECT_EQ(model()->rowCount(), 4);
}

TEST_F(DataTree, WithoutAnOrderFieldSiblingsKeepTheDatasetOrder) {
    model()->setOrderField({});
    EXPECT_EQ(codes(node("G2")), (QStringList{"M2", "M1"}));
}

TEST_F(DataTree, ARowChangedInPlaceKeepsExpansionFocusAndSelection) {
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view->expandNodes();
    click("V2");
    click("M1", Qt::ControlModifier);
    ASSERT_EQ(view->focusedRow(), rowOf("M1"));
    // An in-place edit must show up as exactly one dataChanged and no reset, which is how
    // expansion, focus and selection survive it.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);

    // The Ctrl+click on M1 also moved the dataset to M1, so the edit below changes that row.
    ASSERT_EQ(ds.recNo(), rowOf("M1"));
    ds.edit();
    ds.setFieldValue("NAZIV", "Matica M8 inox");
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of the signal is its top-left index, expected to be M1's node.
    EXPECT_EQ(changes[0][0].value<QModelIndex>(), node("M1"));
    EXPECT_EQ(model()->data(node("M1")).toString(), "Matica M8 inox");
    ds.cancel();
    EXPECT_TRUE(view->isExpanded(node("G1")));
    EXPECT_TRUE(view->isExpanded(node("G2")));
    EXPECT_EQ(view->currentIndex().siblingAtColumn(0), node("M1"));
    EXPECT_EQ(selectedCodes(), (QStringList{"V2", "M1"}));
}

TEST_F(DataTree, SelectionKeepsTheOrderOfTheUsersClicks) {
    view->expandNodes();
    click("M2");
    click("V1", Qt::ControlModifier);
    click("M1", Qt::ControlModifier);
    EXPECT_EQ(selectedCodes(), (QStringList{"M2", "V1", "M1"}));
    // A Ctrl+click on a selected node deselects it, and selecting it again appends it at the end.
    click("V1", Qt::ControlModifier); // deselects
    EXPECT_EQ(selectedCodes(), (QStringList{"M2", "M1"}));
    click("V1", Qt::ControlModifier); // selected again: now the last
    EXPECT_EQ(selectedCodes(), (QStringList{"M2", "M1", "V1"}));
    click("G1"); // a plain click selects that node alone
    EXPECT_EQ(selectedCodes(), QStringList{"G1"});
    // Shift extends from the anchor in the tree's order.
    click("V2", Qt::ShiftModifier);
    // With G1 expanded, the range from the anchor G1 to V2 covers G1, V1, V2.
    EXPECT_EQ(selectedCodes(), (QStringList{"G1", "V1", "V2"}));
    ds.close();
    ds.open();
    // Reopening the dataset drops the selection.
    EXPECT_TRUE(view->selectedRowsInOrder().empty());
}

TEST_F(DataTree, TheDatasetFollowsTheFocusedNodeAlsoByKeys) {
    view->expandNodes();
    click("V1");
    EXPECT_EQ(ds.recNo(), rowOf("V1"));
    // From V1 the next visible node is its sorted sibling V2, and the dataset moves along with it.
    QTest::keyClick(view->viewport(), Qt::Key_Down);
    EXPECT_EQ(ds.recNo(), rowOf("V2"));
    EXPECT_EQ(view->focusedRow(), rowOf("V2"));
}

TEST_F(DataTree, TheFocusedNodeFollowsTheDatasetsMoves) {
    view->expandNodes();
    click("V1");
    click("M2", Qt::ControlModifier);
    ds.moveTo(rowOf("M1"));
    EXPECT_EQ(view->focusedRow(), rowOf("M1"));
    // A move by the dataset replaces the selection with the newly focused row, dropping V1 and M2.
    EXPECT_EQ(selectedCodes(), QStringList{"M1"});
    {
        // Moves while the controls are held back show once they resume, on the last row.
        const data::ControlsDisabled quiet(ds);
        ds.moveTo(rowOf("V2"));
        ds.moveTo(rowOf("G1"));
    }
    EXPECT_EQ(view->focusedRow(), rowOf("G1"));
    EXPECT_EQ(selectedCodes(), QStringList{"G1"});
}

// The row being edited cannot be stored (the query's PARENT is no column of the table): the view
// stays on it with the dataset, and the error is shown once the click is over.
TEST_F(DataTree, AMoveTheDatasetRefusesLeavesBothOnTheOldRowWithTheErrorAfterTheEvent) {
    view->expandNodes();
    click("V1");
    ds.edit();
    ds.setFieldValue("NAZIV", "Vijak M8 inox");
    ModalAnswerer answerer;
    // The dataset refuses to leave the edited row. The error box is deferred, so nothing shows
    // during the click.
    click("M1");
    EXPECT_TRUE(answerer.texts.isEmpty()) << "no box inside the click";
    // Processing events lets the deferred box appear once, and the answerer records its text.
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(ds.recNo(), rowOf("V1"));
    EXPECT_EQ(view->focusedRow(), rowOf("V1"));
    EXPECT_EQ(selectedCodes(), QStringList{"V1"});
    // The key move is refused in the same way, which gives a second box while the focus stays on
    // V1.
    QTest::keyClick(view->viewport(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(view->focusedRow(), rowOf("V1"));
    EXPECT_EQ(selectedCodes(), QStringList{"V1"});
    // After the edit is cancelled nothing blocks the move, and the click on M1 takes both the
    // dataset and the view there.
    ds.cancel();
    click("M1");
    EXPECT_EQ(ds.recNo(), rowOf("M1"));
    EXPECT_EQ(view->focusedRow(), rowOf("M1"));
}

TEST_F(DataTree, TheTreeFollowsRowsInsertedAndRemoved) {
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.moveTo(rowOf("M1"));
    ds.deleteRecord();
    EXPECT_EQ(codes(node("G2")), QStringList{"M2"});
    EXPECT_EQ(codes(), (QStringList{"G1", "G2", "G3", "X1"}));
    // The empty row has no PARENT that matches a node, so it appears at the top level as a fifth
    // row.
    ds.append(); // a new empty row: an orphan at the top until it is read again
    EXPECT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(view->focusedRow(), ds.recNo());
    ds.cancel();
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(codes(node("G1")), (QStringList{"V1", "V2"}));
}

TEST_F(DataTree, DoubleClickAndEnterActivate) {
    view->expandNodes();
    QSignalSpy activated(view.get(), &DataTreeView::nodeActivated);
    const QPoint at = view->visualRect(node("V1")).center();
    // A double-click on a widget comes as a click followed by the double-click event.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The click alone does not activate; only the double-click does, so the count is 1.
    EXPECT_EQ(activated.count(), 1);
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Return and Enter each activate once, which brings the count to 3.
    QTest::keyClick(view.get(), Qt::Key_Enter);
    EXPECT_EQ(activated.count(), 3);
}

TEST_F(DataTree, HiddenNodesStayInTheModel) {
    view->setNodeVisible(node("G3"), false);
    EXPECT_FALSE(view->isNodeVisible(node("G3")));
    EXPECT_TRUE(view->isNodeVisible(node("G1")));
    // Hiding affects only the view: the model still has four top-level rows.
    EXPECT_EQ(model()->rowCount(), 4);
    view->setNodeVisible(node("G3"), true);
    EXPECT_TRUE(view->isNodeVisible(node("G3")));
}

TEST_F(DataTree, ExpandAndCollapseEveryNode) {
    view->expandNodes();
    for (const char* group : {"G1", "G2"})
        EXPECT_TRUE(view->isExpanded(node(group))) << group;
    view->collapseNodes();
    for (const char* group : {"G1", "G2"})
        EXPECT_FALSE(view->isExpanded(node(group))) << group;
}

TEST_F(DataTree, FocusRowShowsTheNode) {
    view->focusRow(rowOf("M2"));
    // Focusing an article expands its group so that the node can be seen.
    EXPECT_TRUE(view->isExpanded(node("G2")));
    EXPECT_EQ(view->focusedRow(), rowOf("M2"));
    EXPECT_EQ(selectedCodes(), QStringList{"M2"});
}

TEST_F(DataTree, RowBackgroundIsAskedPerRow) {
    // Called with a dataset row. Column 1 is PARENT, where '-1' marks a group, so groups get green
    // and articles get an invalid value, meaning no background.
    model()->setRowBackground([this](int row) -> QVariant {
        return ds.value(row, 1).toString() == "-1" ? QColor(Qt::green) : QVariant();
    });
    EXPECT_EQ(model()->data(node("G1"), Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(model()->data(node("V1"), Qt::BackgroundRole).isValid());
}

} // namespace
