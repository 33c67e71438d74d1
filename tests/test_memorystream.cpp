/*
 * Tests io::MemoryStream, a byte buffer with a read and write position. Reads advance the position
 * and stop at the end. Writes overwrite from the position, grow the buffer and fill any gap with
 * zeros. Negative positions or counts throw StreamError and change nothing.
 */
#include "platform/stream/MemoryStream.h"

#include <gtest/gtest.h>

using io::MemoryStream;
using io::StreamError;

TEST(MemoryStream, NewStreamFromBytesStartsAtItsBeginning) {
    MemoryStream s(QByteArray("abc"));
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.position(), 0);
    EXPECT_EQ(s.read(2), QByteArray("ab"));
    EXPECT_EQ(s.position(), 2);
}

TEST(MemoryStream, WriteOverwritesFromThePositionAndGrows) {
    MemoryStream s(QByteArray("abcdef"));
    s.seek(2);
    s.write(QByteArray("XY"));
    EXPECT_EQ(s.data(), QByteArray("abXYef"));
    EXPECT_EQ(s.position(), 4);
    s.write(QByteArray("1234"));
    EXPECT_EQ(s.data(), QByteArray("abXY1234"));
    EXPECT_EQ(s.size(), 8);
    EXPECT_EQ(s.position(), 8);
}

TEST(MemoryStream, WritePastTheEndFillsTheGapWithZeros) {
    MemoryStream s(QByteArray("ab"));
    // Seeking past the end is allowed; reading there returns nothing and leaves the position at 5.
    s.seek(5);
    EXPECT_EQ(s.read(3), QByteArray());
    EXPECT_EQ(s.position(), 5);
    s.write(QByteArray("z"));
    // Writing at 5 pads positions 2 to 4 with three zero bytes before the written byte.
    EXPECT_EQ(s.data(), QByteArray("ab\0\0\0z", 6));
}

TEST(MemoryStream, ReadStopsAtTheEnd) {
    MemoryStream s(QByteArray("a\0b", 3));
    s.seek(1);
    char buf[8] = {};
    EXPECT_EQ(s.read(buf, 8), 2);
    EXPECT_EQ(QByteArray(buf, 2), QByteArray("\0b", 2));
    EXPECT_EQ(s.position(), 3);
    EXPECT_EQ(s.read(buf, 8), 0);
}

TEST(MemoryStream, ReadExactRefusesWhatIsNotThereAndStaysPut) {
    MemoryStream s(QByteArray("abc"));
    s.seek(1);
    char buf[4] = {};
    // From position 1 only two bytes remain, so asking for three throws and consumes nothing.
    EXPECT_THROW(s.readExact(buf, 3), StreamError);
    EXPECT_EQ(s.position(), 1);
    s.readExact(buf, 2);
    EXPECT_EQ(QByteArray(buf, 2), QByteArray("bc"));
}

TEST(MemoryStream, NegativePositionsAndCountsAreRefused) {
    MemoryStream s(QByteArray("abc"));
    char buf[1];
    EXPECT_THROW(s.seek(-1), StreamError);
    EXPECT_THROW(s.read(buf, -1), StreamError);
    EXPECT_THROW(s.write(buf, -1), StreamError);
    EXPECT_EQ(s.data(), QByteArray("abc"));
    EXPECT_EQ(s.position(), 0);
}
