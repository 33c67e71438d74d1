/*
 * Tests RowBuffer's row lifecycle, with each test starting from twoRows. Rows loaded by reset
 * start Unchanged and are their own original. setValue marks a row Modified while original keeps
 * the loaded values. acceptRow makes the current values the new original. revertRow either
 * restores a row or, for an inserted row, drops it.
 */
#include "platform/data/RowBuffer.h"

#include <gtest/gtest.h>

using data::RowBuffer;
using data::RowState;

namespace {

// Two rows, each an int followed by a string, so every row has two columns.
RowBuffer twoRows() {
    RowBuffer b;
    b.reset(2, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    return b;
}

TEST(RowBuffer, ReadRowsAreUnchangedAndAreTheirOwnOriginal) {
    const RowBuffer b = twoRows();
    ASSERT_EQ(b.rowCount(), 2);
    EXPECT_EQ(b.columnCount(), 2);
    EXPECT_EQ(b.state(1), RowState::Unchanged);
    EXPECT_EQ(b.value(1, 1), QStringLiteral("b"));
    EXPECT_EQ(b.original(1), b.values(1));
}

TEST(RowBuffer, AChangeKeepsTheStoredValuesUntilAccepted) {
    RowBuffer b = twoRows();
    b.setValue(0, 0, 7);
    b.setValue(0, 1, QVariant());
    EXPECT_EQ(b.state(0), RowState::Modified);
    EXPECT_EQ(b.values(0), (QVariantList{7, QVariant()}));
    EXPECT_EQ(b.original(0), (QVariantList{1, QStringLiteral("a")}));
    b.acceptRow(0);
    EXPECT_EQ(b.state(0), RowState::Unchanged);
    EXPECT_EQ(b.original(0), (QVariantList{7, QVariant()}));
}

TEST(RowBuffer, RevertGivesBackTheStoredValues) {
    RowBuffer b = twoRows();
    b.setValue(1, 1, QStringLiteral("x"));
    b.setValue(1, 1, QStringLiteral("y"));
    EXPECT_TRUE(b.revertRow(1));
    EXPECT_EQ(b.state(1), RowState::Unchanged);
    EXPECT_EQ(b.values(1), (QVariantList{2, QStringLiteral("b")}));
}

// insertRow returns the index it inserted at. An Inserted row stays Inserted after edits, and
// reverting it returns false because the row is removed, not restored.
TEST(RowBuffer, ANewRowIsNullsAndRevertingRemovesIt) {
    RowBuffer b = twoRows();
    EXPECT_EQ(b.insertRow(2), 2);
    EXPECT_EQ(b.state(2), RowState::Inserted);
    EXPECT_EQ(b.values(2), (QVariantList{QVariant(), QVariant()}));
    b.setValue(2, 0, 3);
    EXPECT_EQ(b.state(2), RowState::Inserted);
    EXPECT_FALSE(b.revertRow(2));
    EXPECT_EQ(b.rowCount(), 2);
}

// Inserting at 1 pushes the old row 1 down to 2, and removing row 0 then moves both remaining rows
// up by one.
TEST(RowBuffer, InsertAndRemoveKeepTheOtherRowsInOrder) {
    RowBuffer b = twoRows();
    b.insertRow(1);
    b.setValue(1, 0, 9);
    EXPECT_EQ(b.value(0, 0), 1);
    EXPECT_EQ(b.value(1, 0), 9);
    EXPECT_EQ(b.value(2, 0), 2);
    b.removeRow(0);
    EXPECT_EQ(b.value(0, 0), 9);
    EXPECT_EQ(b.rowCount(), 2);
}

} // namespace
