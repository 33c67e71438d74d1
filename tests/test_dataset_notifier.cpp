// What controls hear while they are disabled, once they are enabled again.

#include "CaseName.h"
#include "DataSetTest.h"

#include <functional>

using namespace datasettest;

namespace {

// While ControlsDisabled lives, notifications are held; when it ends they arrive together, here
// the change to Edit as "state" and the changed row as "row0".
TEST_F(DataSetTest, DisabledControlsHearOnceWhenEnabled) {
    addSupplier(1, QStringLiteral("Prvi"));
    openSuppliers();
    {
        data::ControlsDisabled frozen(ds);
        ds.edit();
        ds.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("x"));
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(events, (QStringList{"state", "row0"}));
    events.clear();
    {
        data::ControlsDisabled frozen(ds);
        // Cancel drops the unposted "x" and edit enters Edit again; the row's values still
        // changed, so only "row0" is reported.
        ds.cancel();
        ds.edit();
    }
    // The state is the one it was at disabling: no state change.
    EXPECT_EQ(events, (QStringList{"row0"}));
}

// What a few steps with the controls disabled add up to, when they are enabled again.
struct HeldCase {
    const char* name;
    std::function<void(DataSet&)> steps;
    QStringList heard;
};

// Makes gtest print the case's name in place of its bytes.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldBack : public DataSetTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldBack, ComeAsTheRowChangesTheyAddUpTo) {
    addSupplier(1, QStringLiteral("Prvi"));
    addSupplier(2, QStringLiteral("Drugi"));
    openSuppliers();
    {
        data::ControlsDisabled frozen(ds);
        // The events the steps cause are checked inside the scope, before ControlsDisabled ends
        // and releases them.
        GetParam().steps(ds);
        events.removeAll(QStringLiteral("new")); // a dataset event, not one for controls
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(events, GetParam().heard);
}

// Moves to the row, edits NAZIV and posts, so each call is one finished change of that row.
void rename(DataSet& ds, int row, const QString& naziv) {
    ds.moveTo(row);
    ds.edit();
    ds.setFieldValue(QStringLiteral("NAZIV"), naziv);
    ds.post();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HeldBack,
    ::testing::Values(
        HeldCase{"EditAndPost", [](DataSet& ds) { rename(ds, 0, QStringLiteral("x")); }, {"row0"}},
        HeldCase{"MoveOnly", [](DataSet& ds) { ds.last(); }, {"current"}},
        HeldCase{"AppendAndPost",
                 [](DataSet& ds) {
                     // The appended row lands after the two suppliers at index 2, so it is heard
                     // as inserted2 and row2.
                     ds.append();
                     postNew(ds, 9);
                 },
                 {"inserted2", "row2", "current"}},
        HeldCase{"ChangeThenInsertAboveIt",
                 [](DataSet& ds) {
                     rename(ds, 1, QStringLiteral("x"));
                     // Inserting at 0 shifts the renamed row from 1 to 2, so its held change is
                     // reported as row2, beside inserted0 and row0 for the new row.
                     ds.insertAt(0);
                     postNew(ds, 9);
                 },
                 {"inserted0", "row2", "row0", "current"}},
        HeldCase{"InsertedAndCancelled",
                 [](DataSet& ds) {
                     ds.insertAt(0);
                     // An insert undone inside the scope leaves no row event, only the current-row
                     // notice.
                     ds.cancel();
                 },
                 {"current"}},
        HeldCase{"DeleteThenChangeTheNext",
                 [](DataSet& ds) {
                     rename(ds, 1, QStringLiteral("x"));
                     ds.first();
                     // Deleting row 0 moves the renamed row to index 0, so both renames merge into
                     // one row0 after removed0.
                     ds.deleteRecord();
                     rename(ds, 0, QStringLiteral("y"));
                 },
                 {"removed0", "row0", "current"}},
        HeldCase{"TwoNewRows",
                 [](DataSet& ds) {
                     ds.append();
                     postNew(ds, 8);
                     // Two insertions are not reported one by one; they add up to a single reset.
                     ds.append();
                     postNew(ds, 9);
                 },
                 {"reset", "current"}},
        HeldCase{"Reopened", [](DataSet& ds) { ds.open(); }, {"reset", "current"}},
        HeldCase{"RowReRead",
                 [](DataSet& ds) {
                     ds.setRowFetchSql(QStringLiteral("SELECT NAZIV FROM DOBAVITELJ WHERE SIFRA = :SIFRA"));
                     // Re-reading through the row-fetch statement counts only as a change of row
                     // 0.
                     ds.refreshRecord();
                 },
                 {"row0"}}),
    CaseName());

} // namespace
