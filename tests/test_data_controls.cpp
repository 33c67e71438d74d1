/*
 * Checks, against a temporary database with a supplier table, how data-aware controls follow a
 * DataSet through a DataSource: the grid model and DataGrid, FieldBindings editors,
 * RecordNavigator, guarded signal connections, colour texts and file-name filters. The Controls
 * fixture inserts two suppliers and opens the dataset on the table. It also gives helpers that run
 * SQL past the dataset and read a stored column back, so a test can compare what a control shows
 * with what the database holds. Most tests build a control on the fixture's source, drive the
 * dataset or simulate input with QTest, and assert on both sides. Where an error box is expected,
 * a ModalAnswerer records it; several tests read its texts only after processEvents, because the
 * box appears once the triggering event has been handled.
 */
#include "SupplierRow.h"
#include "TestDb.h"

#include "platform/ui/ColorChoice.h"
#include "platform/ui/ColorText.h"
#include "platform/ui/ErrorBoundary.h"
#include "platform/data/AfterEvent.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/GuardedConnect.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/RecordNavigator.h"
#include "platform/ui/SpinEdit.h"
#include "qt_test_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QScrollBar>
#include <QValidator>

#include <gtest/gtest.h>

using data::DataSet;
using data::DataSetState;
using ui::RecordNavigator;

namespace {

using testsupport::PrintTo;

// Types text into a widget as key presses, letters beyond ASCII included.
void typeText(QWidget* w, const QString& text) {
    // Each character goes as its own click with Key_unknown and the character as the event text,
    // so the widget reacts to the text alone; this is how characters with no key of their own,
    // such as č or the Unicode minus sign, are typed here.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Suppliers 1 "Prvi" (set up) and 2 "Drugi", shown through a data source.
class Controls : public ::testing::Test {
protected:
    // Members are built in declaration order, so this order is required: the database exists
    // before the connection reads its parameters, the connection before the dataset, and the
    // dataset before the source that points at it. Destruction runs in reverse, so the source goes
    // first.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet ds{conn};
    data::DataSource source{&ds};

    // Supplier 1 gets a value in every column the tests read. Supplier 2 gets only a key and a
    // name, with empty QVariants for the stock setting and the colour. NullShowsEmptyEditors
    // relies on that row being null apart from its key and name.
    void SetUp() override {
        testdb::SupplierRow{.sifra = 1,
                            .port = 211,
                            .naziv = QStringLiteral("Prvi"),
                            .vseNastavljeno = 1,
                            .partnerRabat = 12.5,
                            .zalogaNastavitev = 2,
                            .prostoC1Color = QStringLiteral("clNavy")}
            .insert(conn);
        testdb::SupplierRow{.sifra = 2, .naziv = QStringLiteral("Drugi"), .zalogaNastavitev = QVariant(), .prostoC1Color = QVariant()}
            .insert(conn);
        // The dataset opens only after both inserts, so it reads two rows. Tests that change the
        // table through exec call ds.open again, so that the dataset reads the table anew.
        ds.setTable(QStringLiteral("DOBAVITELJ"));
        ds.open();
    }
    void exec(const char* sql) {
        // Runs on the fixture's connection without going through the dataset, so the dataset keeps
        // its old rows until it is reopened or a row is re-read.
        data::Query q(conn, QString::fromUtf8(sql));
        q.execSQL();
    }
    QVariant stored(const QString& column, int sifra) {
        // The column name and key are pasted into the SQL text, so callers pass only fixed column
        // names and integer keys. When no row matches, for example after a delete, the result is
        // an invalid QVariant.
        data::Query q(conn, QStringLiteral("SELECT %1 FROM DOBAVITELJ WHERE SIFRA = %2").arg(column).arg(sifra));
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
};

// Each entry gives a caption, a field and a width, then flags. Column 1's width of 150 is what the
// grid reports. The SIFRA entry (0, false) is the column the grid hides. The VSE_NASTAVLJENO entry
// with two true flags is shown as a check box, as the tests below assert.
const QList<ui::GridColumn> kColumns{
    {QStringLiteral("Šifra"), QStringLiteral("SIFRA"), 0, false},
    {QStringLiteral("Opis"), QStringLiteral("NAZIV"), 150},
    {QStringLiteral("Akt."), QStringLiteral("VSE_NASTAVLJENO"), 30, true, true},
};

// --- grid model and grid

TEST_F(Controls, TheModelShowsTheRowsThroughEveryChange) {
    ui::DataSetModel model(&source, kColumns);
    // With Fatal reporting, the tester aborts the test on any row count or signal sequence the
    // model announces inconsistently. Every append, insert, cancel, delete, close and reopen below
    // must therefore reach the model as a correct Qt change notification.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Opis"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Prvi"));
    // The check column answers only in CheckStateRole: supplier 1 stores 1 and is ticked, supplier
    // 2 stores null and is clear, and DisplayRole gives nothing for that column.
    EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(model.index(1, 2).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // The appended row is counted at index 2 while the dataset is still in Insert state, before
    // anything is posted, and its values show as they are set.
    ds.append();
    ASSERT_EQ(model.rowCount(), 3);
    ds.setFieldValue(QStringLiteral("SIFRA"), 3);
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Tretji"));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("Tretji"));
    ds.post();
    ds.first();
    ds.edit();
    // A field changed in Edit state shows at once, and cancel brings the stored value back into
    // the same cell.
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Prvi*"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Prvi*"));
    ds.cancel();
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Prvi"));
    // insertAt(0) puts the new row on top and pushes "Prvi" to row 1; cancelling it removes the
    // row and "Prvi" moves back to row 0.
    ds.insertAt(0);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Prvi"));
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Prvi"));
    // The current row after the cancel is "Prvi", so the delete leaves "Drugi" on top, with
    // "Tretji", posted above, after it.
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Drugi"));
    // Closing empties the model. Reopening reads two rows, because "Tretji" was added and "Prvi"
    // was deleted.
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    ds.open();
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(Controls, ARowReReadIsOneChangedRowForTheGridAndTheEditors) {
    ui::DataGrid grid(&source, kColumns);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QLineEdit naziv;
    ui::FieldBindings bindings(&source);
    bindings.bind(&naziv, QStringLiteral("NAZIV"));
    // The row fetch SQL re-reads the columns of the current row only, with :SIFRA taken from that
    // row. Here it re-reads supplier 2 after the UPDATE below changes its name and flag directly
    // in the table.
    ds.setRowFetchSql(QStringLiteral("SELECT NAZIV, VSE_NASTAVLJENO FROM DOBAVITELJ WHERE SIFRA = :SIFRA"));
    exec("UPDATE DOBAVITELJ SET NAZIV = 'Drugi d.o.o.', VSE_NASTAVLJENO = 1 WHERE SIFRA = 2");
    ds.last();
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    // refreshRecord must report success and announce exactly one dataChanged, on row 1, with no
    // model reset. The grid keeps its current row, and the bound line edit picks up the new name
    // as well.
    ASSERT_TRUE(ds.refreshRecord());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Drugi d.o.o."));
    EXPECT_EQ(grid.model()->index(1, 2).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(naziv.text(), QStringLiteral("Drugi d.o.o."));
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

struct CheckBoxCase {
    const char* name;
    int checkedValue;
    // Pasted into the UPDATE as it stands, so "NULL" stores a null rather than text.
    const char* stored; // the field's value as SQL
    Qt::CheckState shown;
};

class CheckBoxes : public Controls, public ::testing::WithParamInterface<CheckBoxCase> {};

TEST_P(CheckBoxes, AreTickedForTheColumnsCheckedValueOnly) {
    exec(QStringLiteral("UPDATE DOBAVITELJ SET VSE_NASTAVLJENO = %1 WHERE SIFRA = 1").arg(QLatin1String(GetParam().stored)).toUtf8().constData());
    // Reopened so that the value the UPDATE wrote is read in.
    ds.open();
    ui::GridColumn column{QStringLiteral("Prava cena"), QStringLiteral("VSE_NASTAVLJENO"), 42, true, true};
    // A cell is ticked only when the stored value equals checkedValue. For example, 2 stays clear
    // where 1 is checked, and null stays clear even where 0 is checked.
    column.checkedValue = GetParam().checkedValue;
    ui::DataSetModel model(&source, {column});
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole), GetParam().shown);
    EXPECT_FALSE(model.index(0, 0).data().isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Values, CheckBoxes,
    ::testing::Values(CheckBoxCase{"OneTicksByDefault", 1, "1", Qt::Checked},
                      CheckBoxCase{"ZeroDoesNotTickByDefault", 1, "0", Qt::Unchecked},
                      CheckBoxCase{"ZeroTicksWhereZeroIsChecked", 0, "0", Qt::Checked},
                      CheckBoxCase{"OneDoesNotTickWhereZeroIsChecked", 0, "1", Qt::Unchecked},
                      CheckBoxCase{"NullNeverTicks", 0, "NULL", Qt::Unchecked},
                      CheckBoxCase{"AnotherValueDoesNotTick", 1, "2", Qt::Unchecked}),
    testsupport::CaseName());

TEST_F(Controls, TheGridAndTheCurrentRowFollowEachOther) {
    ui::DataGrid grid(&source, kColumns);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The SIFRA column is hidden and the name column takes its declared width. The grid starts on
    // row 0, the dataset's current row.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.columnWidth(1), 150);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Selecting a row in the grid moves the dataset, and dataset moves move the grid's current
    // index.
    grid.selectRow(1);
    EXPECT_EQ(ds.recNo(), 1);
    ds.first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    ds.append();
    // The appended row at index 2 becomes current. Cancelling it puts the grid back on row 0,
    // where the dataset was before the append.
    EXPECT_EQ(grid.currentIndex().row(), 2);
    ds.cancel();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(Controls, TheModelIsResetOnlyWhenTheRowsAreReadAgain) {
    ui::DataSetModel model(&source, kColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0;
    // Counts resets so that the test can tell a change shown row by row from a full reset.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Prvi*"));
    ds.post();
    {
        // ControlsDisabled holds controls back until the end of this scope. Even so, the insert on
        // top and the change to the last row reach the model without a reset, as the counts
        // asserted after the scope show.
        data::ControlsDisabled frozen(ds);
        ds.insertAt(0);
        ds.setFieldValue(QStringLiteral("SIFRA"), 3);
        ds.post();
        ds.last();
        ds.edit();
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Drugi*"));
        ds.post();
    }
    EXPECT_EQ(resets, 0);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Prvi*"));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("Drugi*"));
    // Only reading the rows again, here by reopening, resets the model.
    ds.open();
    EXPECT_EQ(resets, 1);
}

// The rows the grid shows selected.
QList<int> selectedRows(const QTableView& grid) {
    // QItemSelectionModel::selectedRows counts only rows whose columns are all selected, so a lone
    // selected cell would not appear here.
    QList<int> rows;
    for (const QModelIndex& i : grid.selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

// A grid shown on screen, so that mouse clicks reach its rows.
struct ShownGrid {
    explicit ShownGrid(data::DataSource* source) : grid(source, kColumns) {
        // The grid is given a size and shown, and the test waits until it is on screen, so
        // visualRect returns real geometry and mouse clicks land on the rows.
        grid.resize(400, 300);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void clickRow(int row) {
        // Clicks column 1, because column 0 is hidden and has no area to click in.
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }
    ui::DataGrid grid;
};

// A way the user or the program asks the grid for another row.
struct RowChangeCase {
    const char* name;
    // The key cases ignore the row: with two rows, Down from row 0 and Ctrl+End both land on row
    // 1.
    std::function<void(ShownGrid&, int row)> change;
};

class RowChange : public Controls, public ::testing::WithParamInterface<RowChangeCase> {};

TEST_P(RowChange, MovesTheDataSetAndTheGridTogether) {
    ShownGrid shown(&source);
    // After any of these ways of changing the row, the dataset, the current index and the
    // selection must all agree on row 1.
    GetParam().change(shown, 1);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(shown.grid.currentIndex().row(), 1);
    EXPECT_EQ(selectedRows(shown.grid), QList<int>{1});
}

TEST_P(RowChange, ThatTheDataSetRefusesLeavesGridAndDataSetOnTheRowBeingEdited) {
    ShownGrid shown(&source);
    ds.edit();
    // Supplier 2 already holds key 2, so leaving the row makes the post fail on the PK_DOBAVITELJ
    // constraint.
    ds.setFieldValue(QStringLiteral("SIFRA"), 2); // a key that is taken: the post fails
    ModalAnswerer answerer;
    GetParam().change(shown, 1);
    // The error box waits until the event has finished.
    EXPECT_TRUE(answerer.texts.isEmpty());
    // Lets the deferred error box appear. Afterwards the dataset is still in Edit state on row 0,
    // and the grid has not moved its current index or selection to the clicked row.
    QCoreApplication::processEvents();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("PK_DOBAVITELJ"))) << qPrintable(answerer.texts.first());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(shown.grid.currentIndex().row(), 0);
    EXPECT_EQ(selectedRows(shown.grid), QList<int>{0});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RowChange,
    ::testing::Values(
        RowChangeCase{"MouseClick", [](ShownGrid& g, int row) { g.clickRow(row); }},
        RowChangeCase{"KeyDown", [](ShownGrid& g, int) { QTest::keyClick(&g.grid, Qt::Key_Down); }},
        RowChangeCase{"KeyEnd", [](ShownGrid& g, int) { QTest::keyClick(&g.grid, Qt::Key_End, Qt::ControlModifier); }},
        RowChangeCase{"SelectRow", [](ShownGrid& g, int row) { g.grid.selectRow(row); }},
        RowChangeCase{"SetCurrentIndex",
                      [](ShownGrid& g, int row) { g.grid.setCurrentIndex(g.grid.model()->index(row, 1)); }}),
    testsupport::CaseName());

TEST_F(Controls, ARefusedRowChangeKeepsTheGridOnTheNewRowBeingInserted) {
    ShownGrid shown(&source);
    ds.append();
    // Supplier 1 already holds key 1. The appended row sits at index 2, and after the refused post
    // it stays current and selected, still in Insert state.
    ds.setFieldValue(QStringLiteral("SIFRA"), 1); // a key that is taken
    ModalAnswerer answerer;
    shown.clickRow(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(shown.grid.currentIndex().row(), 2);
    EXPECT_EQ(selectedRows(shown.grid), QList<int>{2});
}

TEST_F(Controls, ClickingAwayFromAnUntouchedNewRowOnTopLandsOnTheClickedRow) {
    ShownGrid shown(&source);
    // The new row is on top, so the rows shown below it are one higher than in the dataset
    // afterwards.
    ds.insertAt(0); // a new row on top, left unchanged: leaving it drops it
    ASSERT_EQ(shown.grid.model()->rowCount(), 3);
    // Row 2 is "Drugi" while the new row is still shown. When the untouched row is dropped,
    // "Drugi" moves to row 1, and the grid must follow it there rather than keep the clicked row
    // number, which no longer exists with two rows.
    shown.clickRow(2); // "Drugi"
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ASSERT_EQ(shown.grid.model()->rowCount(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZIV")).asString(), QStringLiteral("Drugi"));
    EXPECT_EQ(shown.grid.currentIndex().row(), 1);
    EXPECT_EQ(selectedRows(shown.grid), QList<int>{1});
    EXPECT_EQ(shown.grid.model()->index(1, 1).data().toString(), QStringLiteral("Drugi"));
}

TEST_F(Controls, TheGridKeepsScrollPositionCurrentRowAndSelectionThroughChangesOfRows) {
    // Adds 60 suppliers (10 to 69), which makes 62 rows. That is enough to scroll, so the test can
    // check that the scroll position survives changes.
    for (int sifra = 10; sifra < 70; ++sifra)
        testdb::SupplierRow{.sifra = sifra, .naziv = QStringLiteral("Dobavitelj %1").arg(sifra)}.insert(conn);
    ds.open();
    ShownGrid shown(&source);
    ds.moveTo(40);
    // The scroll bar only takes its value once the view has laid itself out after the move to row
    // 40.
    QCoreApplication::processEvents(); // the view lays itself out
    const int scrolled = shown.grid.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Checks that the scroll value, the dataset row, the grid's current row and the selection are
    // all where they were.
    auto unchanged = [&](int row, int scrollValue) {
        EXPECT_EQ(shown.grid.verticalScrollBar()->value(), scrollValue);
        EXPECT_EQ(ds.recNo(), row);
        EXPECT_EQ(shown.grid.currentIndex().row(), row);
        EXPECT_EQ(selectedRows(shown.grid), QList<int>{row});
    };
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Spremenjen"));
    ds.post();
    unchanged(40, scrolled);
    {
        // A change posted while controls are held back must still leave the view unscrolled, on
        // the same row, and show the new name in row 40.
        data::ControlsDisabled frozen(ds);
        ds.edit();
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Spet spremenjen"));
        ds.post();
    }
    unchanged(40, scrolled);
    EXPECT_EQ(shown.grid.model()->index(40, 1).data().toString(), QStringLiteral("Spet spremenjen"));
    // Deleting the current row: the next one takes its place on screen.
    ds.moveTo(39);
    // Deleting row 39 moves the row that was 40 up into its place. The current row number and the
    // scroll value stay, so the next row takes the deleted row's place on screen.
    ds.deleteRecord();
    unchanged(39, scrolled);
    EXPECT_EQ(shown.grid.model()->index(39, 1).data().toString(), QStringLiteral("Spet spremenjen"));
}

TEST_F(Controls, ClickingTheRowThatIsCurrentKeepsItSelected) {
    ShownGrid shown(&source);
    // In views that allow it, a Ctrl-click toggles the clicked row's selection. Clicking the
    // current row this way must leave it current and selected.
    QTest::mouseClick(shown.grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      shown.grid.visualRect(shown.grid.model()->index(0, 1)).center());
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(selectedRows(shown.grid), QList<int>{0});
}

// --- editor bindings

struct EditorCase {
    const char* name;
    const char* field;
    std::function<QWidget*()> make;
    // Compared with shown(), so a check box appears as "ticked" or "clear".
    QString shownForFirstRow;                   // what the editor shows for supplier 1
    std::function<void(QWidget*)> userChange;   // what the user does
    QVariant stored;                            // the value the field then holds
};

QString shown(QWidget* w) {
    // ColorChoice is tested first, so the stored colour text, not the display name that
    // currentText gives, is compared.
    if (auto* c = qobject_cast<ui::ColorChoice*>(w))
        return c->colorText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->text();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    return qobject_cast<QLabel*>(w)->text();
}

QComboBox* stockChoice() {
    // The item data 0, 1 and 2 are the values the field stores. Supplier 1's value 2 selects
    // "Skrij zalogo", and moving up one item stores 1.
    auto* c = new QComboBox;
    c->addItem(QStringLiteral("Prikaži številčno zalogo"), 0);
    c->addItem(QStringLiteral("Prikaži zalogo"), 1);
    c->addItem(QStringLiteral("Skrij zalogo"), 2);
    return c;
}

class Editors : public Controls, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(Editors, ShowTheFieldAndStoreWhatTheUserChangesInEditState) {
    const EditorCase& c = GetParam();
    // The editor is declared before the bindings, so the bindings are destroyed first, before the
    // widget they were bound to.
    std::unique_ptr<QWidget> editor(c.make());
    ui::FieldBindings bindings(&source);
    bindings.bind(editor.get(), QString::fromLatin1(c.field));
    EXPECT_EQ(shown(editor.get()), c.shownForFirstRow);
    ds.last();
    // Records what the editor shows for supplier 2, to check after the post that the editor still
    // follows row changes.
    const QString secondRow = shown(editor.get());
    ds.first();
    EXPECT_EQ(shown(editor.get()), c.shownForFirstRow);

    // A user change alone must put the dataset into Edit state and write the field. The post then
    // writes it to the table, where stored() reads it back.
    c.userChange(editor.get());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(QString::fromLatin1(c.field)).value(), c.stored);
    ds.post();
    EXPECT_EQ(stored(QString::fromLatin1(c.field), 1), c.stored);
    ds.last();
    EXPECT_EQ(shown(editor.get()), secondRow);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Editors,
    ::testing::Values(
        EditorCase{"LineEdit", "NAZIV", [] { return new QLineEdit; }, QStringLiteral("Prvi"),
                   [](QWidget* w) { typeText(w, QStringLiteral(" čšž")); }, QStringLiteral("Prvi čšž")},
        EditorCase{"MaskedLineEdit", "APASSWORD",
                   [] {
                       auto* e = new QLineEdit;
                       // Supplier 1 has no password, so the masked editor starts empty and shows
                       // exactly what is typed.
                       e->setEchoMode(QLineEdit::Password);
                       return e;
                   },
                   QString(), [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("skrito")); }, QStringLiteral("skrito")},
        EditorCase{"SpinEdit", "PORT", [] { return new ui::SpinEdit; }, QStringLiteral("211"),
                   [](QWidget* w) {
                       // Selecting the text first makes the typed digits replace 211 rather than
                       // join it.
                       static_cast<ui::SpinEdit*>(w)->selectAll();
                       QTest::keyClicks(w, QStringLiteral("8080"));
                   },
                   8080},
        EditorCase{"CheckBox", "VSE_NASTAVLJENO", [] { return new QCheckBox; }, QStringLiteral("ticked"),
                   [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); }, 0},
        EditorCase{"ChoiceList", "ZALOGA_NASTAVITEV", [] { return stockChoice(); }, QStringLiteral("Skrij zalogo"),
                   [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }, 1},
        EditorCase{"ColorChoice", "PROSTO_C1_COLOR", [] { return new ui::ColorChoice; }, QStringLiteral("clNavy"),
                   [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }, QStringLiteral("clPurple")}),
    testsupport::CaseName());

TEST_F(Controls, NullShowsEmptyEditors) {
    // Binding happens after the move to supplier 2, so each editor first shows the null row.
    ds.last(); // supplier 2: everything but the key and the name is NULL
    ui::SpinEdit spin;
    QCheckBox check;
    QComboBox* choice = stockChoice();
    ui::ColorChoice colors;
    QLabel label;
    ui::FieldBindings bindings(&source);
    bindings.bind(&spin, QStringLiteral("PORT"));
    bindings.bind(&check, QStringLiteral("VSE_NASTAVLJENO"));
    bindings.bind(choice, QStringLiteral("ZALOGA_NASTAVITEV"));
    bindings.bind(&colors, QStringLiteral("PROSTO_C1_COLOR"));
    bindings.bind(&label, QStringLiteral("PARTNER_RABAT"));
    // Null shows as no text in the spin edit and the label, a clear check box and no item (index
    // -1) in both choice lists.
    EXPECT_EQ(spin.text(), QString());
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(choice->currentIndex(), -1);
    EXPECT_EQ(colors.currentIndex(), -1);
    EXPECT_EQ(label.text(), QString());
    ds.first();
    // The label follows to supplier 1 and shows its rabat 12.5.
    EXPECT_EQ(label.text(), QStringLiteral("12.5"));
    delete choice;
}

TEST_F(Controls, AnEmptySpinEditIsNullAndStepsFromZero) {
    ds.last();
    ui::SpinEdit spin;
    ui::FieldBindings bindings(&source);
    bindings.bind(&spin, QStringLiteral("PORT"));
    EXPECT_TRUE(spin.isEmpty());
    // Stepping up from empty starts at 0, and 0 is written to the field. Deleting all text stores
    // null, and typing "12" afterwards stores 12.
    spin.stepUp();
    EXPECT_EQ(spin.text(), QStringLiteral("0"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).value(), 0);
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    EXPECT_EQ(spin.text(), QString());
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("PORT")).isNull());
    QTest::keyClicks(&spin, QStringLiteral("12"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).value(), 12);
}

TEST_F(Controls, LineEditsTakeTheLimitsOfTheirFields) {
    QLineEdit host, port;
    ui::FieldBindings bindings(&source);
    bindings.bind(&host, QStringLiteral("HOST"));
    bindings.bind(&port, QStringLiteral("PORT"));
    // The text field's limit of 100 comes from the HOST field. PORT is a whole-number field, so
    // its edit gets a validator.
    EXPECT_EQ(host.maxLength(), 100);
    ASSERT_NE(port.validator(), nullptr);
    // The validator refuses 'x' as a key, and '9' is appended to the shown 211, which gives 2119.
    QTest::keyClicks(&port, QStringLiteral("x9"));
    EXPECT_EQ(port.text(), QStringLiteral("2119"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).asInteger(), 2119);
}

TEST_F(Controls, AValueTheDataSetRefusesIsShownAndTheEditorShowsTheRowAgain) {
    // With the dataset closed, the typed "x" cannot be stored. The box shows the dataset's message
    // after the key press, and the editor goes back to showing the row, which here is empty text.
    ds.close(); // a closed dataset takes no values
    QLineEdit naziv;
    ui::FieldBindings bindings(&source);
    bindings.bind(&naziv, QStringLiteral("NAZIV"));
    ModalAnswerer answerer;
    QTest::keyClicks(&naziv, QStringLiteral("x"));
    EXPECT_TRUE(answerer.texts.isEmpty()); // shown once the key press has been handled
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.texts, (QStringList{QStringLiteral("Podatkovni niz ni odprt.")}));
    EXPECT_EQ(naziv.text(), QString());
}

// --- numbers in the user's locale

// The user's locale for one test; the one before comes back after it.
class UserLocale {
public:
    // m_before is built before this body runs, so it copies the default locale that was current
    // before the new one is set.
    explicit UserLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~UserLocale() { QLocale::setDefault(m_before); }
    // Not copyable, so the previous locale is restored exactly once.
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

private:
    QLocale m_before;
};

struct NumberCase {
    const char* name;
    const char* locale;
    double stored;       // PARTNER_RABAT of supplier 1
    QString edited;      // what the line edit shows
    QString shown;       // what the grid and a label show
    double digitAdded;   // the value after the user types "5" at the end of the line edit
    QString typed;       // what the user then types over the whole text
    double typedValue;   // the value that gives
};

class Numbers : public Controls, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Numbers, ShowAndReadInTheUsersLocale) {
    const NumberCase& c = GetParam();
    UserLocale locale(c.locale);
    // %1 rather than %L1, so the number reaches the SQL text with a dot whatever the user's locale
    // is.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PARTNER_RABAT = %1 WHERE SIFRA = 1").arg(c.stored).toUtf8().constData());
    ds.open();
    ui::DataGrid grid(&source, {{QStringLiteral("Rabat"), QStringLiteral("PARTNER_RABAT")}});
    QLineEdit edit;
    QLabel label;
    ui::FieldBindings bindings(&source);
    bindings.bind(&edit, QStringLiteral("PARTNER_RABAT"));
    bindings.bind(&label, QStringLiteral("PARTNER_RABAT"));
    // The line edit shows the number without thousands separators, and the label and the grid show
    // it with them. For example, sl_SI shows 1234.5 as "1234,5" in the editor and "1.234,5"
    // elsewhere.
    EXPECT_EQ(edit.text(), c.edited);
    EXPECT_EQ(label.text(), c.shown);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), c.shown);

    // Typing "5" at the end turns "1234,5" into 1234.55, and turns the whole number 1234 into
    // 12345.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PARTNER_RABAT")).value(), c.digitAdded);
    edit.selectAll();
    // Typed over the selected text. Group separators and the locale's own minus sign are accepted:
    // for example, "−2,5" with the Unicode minus is read as -2.5 in sl_SI.
    typeText(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.typed);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PARTNER_RABAT")).value(), c.typedValue);
    ds.post();
    EXPECT_EQ(stored(QStringLiteral("PARTNER_RABAT"), 1), c.typedValue);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Numbers,
    ::testing::Values(
        NumberCase{"Slovenian", "sl_SI", 1234.5, "1234,5", "1.234,5", 1234.55, "1.234,75", 1234.75},
        NumberCase{"SlovenianWholeNumber", "sl_SI", 1234, "1234", "1.234", 12345, QStringLiteral("\u22122,5"), -2.5},
        NumberCase{"German", "de_DE", 1234.5, "1234,5", "1.234,5", 1234.55, "-0,25", -0.25},
        NumberCase{"American", "en_US", 1234.5, "1234.5", "1,234.5", 1234.55, "1,234.75", 1234.75}),
    testsupport::CaseName());

struct NotANumberCase {
    const char* name;
    const char* locale;
    QString typed;
};

class NotNumbers : public Controls, public ::testing::WithParamInterface<NotANumberCase> {};

TEST_P(NotNumbers, AreNotStoredAndRefusedWhenTheEditingEnds) {
    UserLocale locale(GetParam().locale);
    QLineEdit edit;
    ui::FieldBindings bindings(&source);
    bindings.bind(&edit, QStringLiteral("PARTNER_RABAT"));
    // The text is replaced, not refused key by key. It stays in the editor until Return ends the
    // editing.
    edit.selectAll();
    typeText(&edit, GetParam().typed);
    EXPECT_EQ(edit.text(), GetParam().typed);
    ModalAnswerer answerer;
    QTest::keyClick(&edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The box names the typed text. The field keeps supplier 1's 12.5, and the editor shows 12.5
    // again in the locale that UserLocale set.
    EXPECT_EQ(answerer.texts, (QStringList{QStringLiteral("Besedilo \"%1\" ni število.").arg(GetParam().typed)}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PARTNER_RABAT")).value(), 12.5);
    EXPECT_EQ(edit.text(), QLocale().toString(12.5));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, NotNumbers,
    ::testing::Values(NotANumberCase{"SlovenianDotDecimals", "sl_SI", "1.5"},
                      NotANumberCase{"SlovenianThousandsMisplaced", "sl_SI", "1.2345"},
                      NotANumberCase{"GermanSignAlone", "de_DE", "-"},
                      NotANumberCase{"AmericanCommaDecimals", "en_US", "1,5"}),
    testsupport::CaseName());

TEST_F(Controls, WholeNumbersTakeTheLocalesThousandsButNoDecimals) {
    UserLocale locale("sl_SI");
    QLineEdit port;
    ui::FieldBindings bindings(&source);
    bindings.bind(&port, QStringLiteral("PORT"));
    port.selectAll();
    // The comma is refused as a key in a whole-number field. The last text that read as a number,
    // "8.080", left 8080 in the field; "8.0805" breaks the groups and is not stored.
    QTest::keyClicks(&port, QStringLiteral("8.080,5"));
    EXPECT_EQ(port.text(), QStringLiteral("8.0805")); // the comma is refused as a key
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).value(), 8080);
}

TEST_F(Controls, AnIntegerSpinEditReadsTheUsersMinusSign) {
    UserLocale locale("sl_SI");
    ui::SpinEdit spin;
    ui::FieldBindings bindings(&source);
    bindings.bind(&spin, QStringLiteral("PORT"));
    spin.selectAll();
    // The sl_SI minus sign is a different character, yet the typed ASCII '-' is still read as a
    // sign. Cancelling brings back 211 in the spin edit.
    QTest::keyClicks(&spin, QStringLiteral("-12"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PORT")).value(), -12);
    ds.cancel();
    EXPECT_EQ(spin.text(), QStringLiteral("211"));
}

TEST_F(Controls, AnEditorOfAnotherKindCannotBeBound) {
    QWidget plain;
    ui::FieldBindings bindings(&source);
    // A widget of a kind FieldBindings does not handle is refused with std::invalid_argument when
    // it is bound.
    EXPECT_THROW(bindings.bind(&plain, QStringLiteral("NAZIV")), std::invalid_argument);
}

// --- record navigator

TEST_F(Controls, TheNavigatorAppendsPostsAndCancels) {
    RecordNavigator nav(&source);
    // Builds one character for each button, in the order Append, Delete, Post, Cancel; for
    // example, "1100" means only Append and Delete are enabled.
    auto enabled = [&] {
        QString s;
        for (auto b : {RecordNavigator::Append, RecordNavigator::Delete, RecordNavigator::Post, RecordNavigator::Cancel})
            s += nav.button(b)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    clickAndRun(nav.button(RecordNavigator::Append));
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    // In Insert state all four buttons are enabled. After the post, and in Browse state, only
    // Append and Delete are.
    EXPECT_EQ(enabled(), QStringLiteral("1111"));
    ds.setFieldValue(QStringLiteral("SIFRA"), 9);
    clickAndRun(nav.button(RecordNavigator::Post));
    EXPECT_EQ(stored(QStringLiteral("SIFRA"), 9), 9);
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("x"));
    clickAndRun(nav.button(RecordNavigator::Cancel));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // Supplier 9 was posted with no name, so cancelling the edit brings back null.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("NAZIV")).isNull());
    ds.close();
    // A closed dataset disables every button.
    EXPECT_EQ(enabled(), QStringLiteral("0000"));
}

TEST_F(Controls, TheNavigatorDeletesOnlyAfterYes) {
    RecordNavigator nav(&source);
    {
        QStringList buttons;
        // Only collects the button texts. The comment says closing the question answers No, so the
        // record count stays at 2.
        ModalAnswerer no([&](QWidget* w) { // closing the question answers No
            for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons())
                buttons << b->text();
        });
        clickAndRun(nav.button(RecordNavigator::Delete));
        EXPECT_EQ(no.texts, (QStringList{QStringLiteral("Ali želite zbrisati zapis?")}));
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne")}));
    }
    EXPECT_EQ(ds.recordCount(), 2);
    // Answering Yes deletes the current row, supplier 1, from the dataset and from the table.
    ModalAnswerer yes([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
    clickAndRun(nav.button(RecordNavigator::Delete));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_FALSE(stored(QStringLiteral("SIFRA"), 1).isValid());
}

TEST_F(Controls, AFailedPostIsShownInTheErrorBox) {
    RecordNavigator nav(&source);
    ds.append();
    // Key 2 is taken by supplier 2. The failed post shows the constraint name in the box and
    // leaves the dataset in Insert state.
    ds.setFieldValue(QStringLiteral("SIFRA"), 2);
    ModalAnswerer answerer;
    clickAndRun(nav.button(RecordNavigator::Post));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("PK_DOBAVITELJ")));
    EXPECT_EQ(ds.state(), DataSetState::Insert);
}

// --- the guarded connection of actions and clicks

// A way the user sets off a handler: a click on a button, or an action's shortcut.
struct TriggerCase {
    const char* name;
    std::function<void(QWidget& window, const std::function<void()>& handler)> connectAndTrigger;
};

class GuardedConnection : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(GuardedConnection, RunsTheHandlerAfterTheEventAndShowsWhatItLetsThrough) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int runs = 0;
    bool fail = false;
    // Counts the runs and throws a DbError once fail is set, to check that a handler's error is
    // shown in a box.
    const std::function<void()> handler = [&] {
        ++runs;
        if (fail)
            throw data::DbError(QStringLiteral("Zapisa ni mogoče shraniti."));
    };
    ModalAnswerer answerer;
    GetParam().connectAndTrigger(window, handler);
    // The handler must not run inside the click or shortcut event; it runs when the event loop
    // next processes events.
    EXPECT_EQ(runs, 0); // not inside the event that set it off
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(answerer.texts.isEmpty());

    fail = true;
    // The empty handler is never connected: the trigger lambdas find the button or action made on
    // the first call and only fire it again, so the first handler runs, now throwing.
    GetParam().connectAndTrigger(window, {}); // triggers again without connecting anew
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Zapisa ni mogoče shraniti.")});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GuardedConnection,
    ::testing::Values(
        TriggerCase{"ButtonClick",
                    [](QWidget& window, const std::function<void()>& handler) {
                        // The button made on the first call is a child of the window, so findChild
                        // finds it on the second call.
                        auto* button = window.findChild<QToolButton*>();
                        if (!button) {
                            button = new QToolButton(&window);
                            button->resize(80, 30);
                            button->show();
                            ui::connectGuarded(button, &QAbstractButton::clicked, &window, handler);
                        }
                        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                    }},
        TriggerCase{"ActionShortcut",
                    [](QWidget& window, const std::function<void()>& handler) {
                        auto* action = window.findChild<QAction*>();
                        if (!action) {
                            action = new QAction(QStringLiteral("Pošlji"), &window);
                            action->setShortcut(Qt::Key_F7);
                            window.addAction(action);
                            ui::connectGuarded(action, &QAction::triggered, &window, handler);
                        }
                        // The shortcut is added to the window, so the window is made active before
                        // F7 is pressed.
                        window.activateWindow();
                        QTest::keyClick(&window, Qt::Key_F7);
                    }}),
    testsupport::CaseName());

TEST(GuardedConnection, NothingRunsOnceTheWindowIsGone) {
    QAction action;
    int runs = 0;
    auto window = std::make_unique<QWidget>();
    // The window is the context object. Destroying it before the deferred handler runs means the
    // handler never runs.
    ui::connectGuarded(&action, &QAction::triggered, window.get(), [&] { ++runs; });
    action.trigger();
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

// --- colour texts and filters

struct ColorCase {
    const char* name;
    QString text;
    std::optional<QColor> color;
};

class ColorTexts : public ::testing::TestWithParam<ColorCase> {};

// The expected results show how colour texts are read. Names ignore case. A decimal number puts
// red in its lowest byte, so 255 is red and 16711680 is blue. Text with a '$' prefix is read as
// hexadecimal. Text that is empty, not a colour, negative or larger than three bytes gives no
// colour.
TEST_P(ColorTexts, ReadAsTheRecordsWriteThem) { EXPECT_EQ(ui::colorFromText(GetParam().text), GetParam().color); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorTexts,
    ::testing::Values(ColorCase{"Name", QStringLiteral("clNavy"), QColor(0, 0, 128)},
                      ColorCase{"NameInOtherCase", QStringLiteral("CLRED"), QColor(255, 0, 0)},
                      ColorCase{"DecimalRedInLowestByte", QStringLiteral("255"), QColor(255, 0, 0)},
                      ColorCase{"DecimalBlue", QStringLiteral("16711680"), QColor(0, 0, 255)},
                      ColorCase{"Hexadecimal", QStringLiteral("$00FF00"), QColor(0, 255, 0)},
                      ColorCase{"Empty", QString(), std::nullopt},
                      ColorCase{"NotAColour", QStringLiteral("modra"), std::nullopt},
                      ColorCase{"TooLarge", QStringLiteral("16777216"), std::nullopt},
                      ColorCase{"Negative", QStringLiteral("-1"), std::nullopt}),
    testsupport::CaseName());

TEST_F(Controls, ADetailThatFailsToFollowStopsNeitherTheMastersControlsNorItsOwnFollowing) {
    testdb::SupplierRow{.sifra = 3, .naziv = QStringLiteral("Tretji")}.insert(conn);
    ds.open();
    // The detail's select fails for supplier 2 only: the engine divides by zero.
    DataSet detail(conn);
    // With supplier 3 added, the division fails only for supplier 2, where SIFRA - 2 is zero.
    // Supplier 3 gives 10 / 1 = 10.
    detail.setQuery(QStringLiteral("SELECT 10 / (SIFRA - 2) AS X FROM DOBAVITELJ WHERE SIFRA = :SIFRA"));
    // The detail re-reads its rows each time the master moves, binding :SIFRA from the master's
    // SIFRA.
    detail.setMasterSource(&source, {"SIFRA"}, {"SIFRA"});
    detail.open();
    // Bound after the detail: it hears the master's signals later.
    QLabel naziv;
    ui::FieldBindings bindings(&source);
    bindings.bind(&naziv, QStringLiteral("NAZIV"));
    ui::showDataErrorsInBoxes();
    ModalAnswerer answerer;

    ds.next();
    // The detail fails first, yet the label bound after it still shows "Drugi". The detail is
    // closed instead of keeping supplier 1's rows, and its error box waits until the master's
    // signal has finished.
    EXPECT_EQ(naziv.text(), QStringLiteral("Drugi"));
    EXPECT_FALSE(detail.isActive()); // nothing of the previous supplier stays
    EXPECT_TRUE(answerer.texts.isEmpty()) << "no box inside the master's signal";
    QCoreApplication::processEvents();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive))
        << answerer.texts.first().toStdString();

    // A detail that has failed once keeps following the master: on supplier 3 it reopens and reads
    // 10.
    ds.next();
    EXPECT_EQ(naziv.text(), QStringLiteral("Tretji"));
    ASSERT_TRUE(detail.isActive());
    EXPECT_EQ(detail.fieldByName(QStringLiteral("X")).asInteger(), 10);
    // Clears the after-event handler, global state that would otherwise outlive this test.
    data::setAfterEventHandler({});
}

// The system colour names stand for the palette's colours of the same parts, as the palette is now.
struct SystemColorCase {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

class SystemColorTexts : public ::testing::TestWithParam<SystemColorCase> {};

TEST_P(SystemColorTexts, ArePaletteColours) {
    const QPalette before = QApplication::palette();
    QPalette p = before;
    // A colour unlikely to be in any palette, so the match can only come from the palette entry
    // set here.
    p.setColor(GetParam().group, GetParam().role, QColor(1, 2, 3));
    QApplication::setPalette(p);
    EXPECT_EQ(ui::colorFromText(QLatin1String(GetParam().name)), QColor(1, 2, 3));
    // System names ignore case like the other names.
    EXPECT_EQ(ui::colorFromText(QString::fromLatin1(GetParam().name).toUpper()), QColor(1, 2, 3));
    QApplication::setPalette(before);
    // After the palette is restored, the name follows it, so the colour is looked up on each call.
    EXPECT_EQ(ui::colorFromText(QLatin1String(GetParam().name)), before.color(GetParam().group, GetParam().role));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SystemColorTexts,
    ::testing::Values(SystemColorCase{"clBtnFace", QPalette::Active, QPalette::Button},
                      SystemColorCase{"clWindow", QPalette::Active, QPalette::Base},
                      SystemColorCase{"clWindowText", QPalette::Active, QPalette::Text},
                      SystemColorCase{"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
                      SystemColorCase{"clInfoText", QPalette::Active, QPalette::ToolTipText},
                      SystemColorCase{"clHighlight", QPalette::Active, QPalette::Highlight},
                      SystemColorCase{"clHighlightText", QPalette::Active, QPalette::HighlightedText},
                      SystemColorCase{"cl3DLight", QPalette::Active, QPalette::Midlight},
                      SystemColorCase{"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
                      SystemColorCase{"clBtnShadow", QPalette::Active, QPalette::Dark},
                      SystemColorCase{"clBtnHighlight", QPalette::Active, QPalette::Light},
                      SystemColorCase{"clBtnText", QPalette::Active, QPalette::ButtonText},
                      SystemColorCase{"clGrayText", QPalette::Disabled, QPalette::Text},
                      SystemColorCase{"clMenu", QPalette::Active, QPalette::Window},
                      SystemColorCase{"clInactiveCaption", QPalette::Inactive, QPalette::Highlight}),
    testsupport::CaseName());

TEST(ColorChoice, ShowsTheConstantsBySlovenianNamesAndKeepsTheirText) {
    ui::ColorChoice c;
    c.setColorText(QStringLiteral("clNavy"));
    // Constants are listed by display names, and none of those names starts with "cl". colorText
    // still gives back the constant.
    EXPECT_EQ(c.currentText(), QStringLiteral("Mornarsko modra"));
    EXPECT_EQ(c.colorText(), QStringLiteral("clNavy"));
    for (int i = 0; i < c.count(); ++i)
        EXPECT_FALSE(c.itemText(i).startsWith(QStringLiteral("cl"))) << c.itemText(i).toStdString();
}

TEST(ColorChoice, ShowsAStoredNumberAsAnEntryOfItsOwn) {
    ui::ColorChoice c;
    const int listed = c.count();
    c.setColorText(QStringLiteral("clRed"));
    EXPECT_EQ(c.colorText(), QStringLiteral("clRed"));
    // A number that is not a listed constant gets one extra entry of its own. Setting empty text
    // removes that entry again and leaves no item selected.
    c.setColorText(QStringLiteral("8421504"));
    EXPECT_EQ(c.count(), listed + 1);
    EXPECT_EQ(c.colorText(), QStringLiteral("8421504"));
    c.setColorText(QString());
    EXPECT_EQ(c.count(), listed);
    EXPECT_EQ(c.currentIndex(), -1);
}

TEST(NameFilters, PairsBecomeFilters) {
    // The text alternates description and patterns, split by '|'. Each pair becomes one filter,
    // with ';' between patterns turned into spaces.
    EXPECT_EQ(ui::nameFilters(QStringLiteral("Nastavitvena datoteka|*.set")),
              (QStringList{QStringLiteral("Nastavitvena datoteka (*.set)")}));
    EXPECT_EQ(ui::nameFilters(QStringLiteral("A|*.a;*.b|Vse|*.*")),
              (QStringList{QStringLiteral("A (*.a *.b)"), QStringLiteral("Vse (*.*)")}));
}

} // namespace
