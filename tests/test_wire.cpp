/*
 * Tests the remote wire format. Messages of every type, including a Variant holding every kind,
 * must survive encodeMessage followed by decodeMessage unchanged. Every proper prefix and any
 * trailing byte must raise ProtocolError. Hand-built payloads check that each malformed input is
 * refused with a message containing a given fragment, and a seeded fuzz loop accepts only two
 * outcomes: a decode or a ProtocolError. FrameDecoder is tested on reassembling length-prefixed
 * frames fed in any split, and checkKind on the exact text of its mismatch error.
 */
#include "platform/remote/Wire.h"
#include "platform/stream/ByteCodec.h"
#include "tests/CaseName.h"
#include "tests/LocalZone.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace remote;
using var::Variant;

namespace {

// Wraps Variant(1) in `depth` single-element arrays. For example, depth 2 gives [[1]]. Depth 32
// must decode and depth 33 must be refused, which fixes the nesting limit between them.
Variant nestedArrays(int depth) {
    Variant v = Variant(1);
    for (int i = 0; i < depth; ++i)
        v = Variant::array({v});
    return v;
}

// A variant of every kind, arrays with other lower bounds and arrays inside arrays among them.
Variant everyKind() {
    // Includes the awkward values a round trip has to keep: text with an embedded QChar(0),
    // milliseconds in a date-time, an invalid QDateTime, empty byte arrays, and an empty array at
    // low bound 5 nested inside an array starting at -3.
    return Variant::array({Variant(), Variant::null(), Variant(qint32(-5)), Variant(qint64(1) << 50),
                           Variant(2.5), Variant(true),
                           Variant(QString(QStringLiteral("čšž ") + QChar(0) + QStringLiteral(" konec"))),
                           Variant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10))), Variant(QDateTime()),
                           Variant::byteArray(QByteArray("\0\1\2", 3)), Variant::byteArray(QByteArray()),
                           Variant::array({Variant(1), Variant::array({}, 5)}, -3)});
}

struct MessageCase {
    const char* name;
    Message message;
};

// Every alternative here is compared with operator== after a round trip, so each needs a
// meaningful equality. Value() stands for an unset value, and Value::json(std::nullopt) stands for
// absent JSON.
std::vector<MessageCase> messageCases() {
    return {
        {"Hello", Hello{}},
        {"Welcome", Welcome{}},
        {"Prepare", Prepare{QStringLiteral("TBrimoRemoteMethods.ExecuteFunc")}},
        {"Prepared", Prepared{7,
                              {{"APartnerSifra", ParamKind::Int32, ParamDirection::In},
                               {"Rez", ParamKind::WideString, ParamDirection::InOut},
                               {"ReturnValue", ParamKind::Variant, ParamDirection::Return}}}},
        {"ExecuteEveryKind",
         Execute{7,
                 {Value::int32(-1), Value::wideString(QStringLiteral("Ž")), Value::boolean(true),
                  Value::variant(everyKind()), Value::stream(QByteArray("\0abc", 4)),
                  Value::json(QJsonObject{{"a", 1}, {"b", "c"}}), Value::json(std::nullopt),
                  Value::table(QByteArray("DSET")), Value()}}},
        {"ResultWithUnset", Result{{Value(), Value::wideString(QString()), Value::variant(Variant::null())}}},
        {"Failure", Failure{QStringLiteral("Napaka na strežniku")}},
        {"DeepestArrayAllowed", Execute{1, {Value::variant(nestedArrays(32))}}},
    };
}

class MessageRoundTrip : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageRoundTrip, DecodesToWhatWasEncoded) {
    const QByteArray bytes = encodeMessage(GetParam().message);
    EXPECT_EQ(decodeMessage(bytes), GetParam().message);
}

// Tries every prefix from zero bytes up to one short of the whole. No cut may decode into some
// other valid message, and none may fail other than by ProtocolError.
TEST_P(MessageRoundTrip, EveryTruncationIsAProtocolError) {
    const QByteArray bytes = encodeMessage(GetParam().message);
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(decodeMessage(bytes.left(n)), ProtocolError) << "cut to " << n;
}

// The decoder has to consume the payload exactly, so one extra byte is refused just as a missing
// one is.
TEST_P(MessageRoundTrip, TrailingBytesAreAProtocolError) {
    EXPECT_THROW(decodeMessage(encodeMessage(GetParam().message) + "x"), ProtocolError);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageRoundTrip, testing::ValuesIn(messageCases()), CaseName());

struct BadBytesCase {
    const char* name;
    QByteArray payload;
    const char* expected;
};

class MalformedMessage : public testing::TestWithParam<BadBytesCase> {};

TEST_P(MalformedMessage, IsRefusedWithAClearMessage) {
    try {
        decodeMessage(GetParam().payload);
        FAIL() << "decoded";
    } catch (const ProtocolError& e) {
        // Matches a fragment rather than the whole message, so the surrounding wording can change
        // while the cause stays checked.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().expected))) << qPrintable(e.message());
    }
}

// Builds a message by hand: a one-byte prefix, a 32-bit field and a 16-bit field both set to 1,
// then the given bytes appended unchanged. The malformed rows place their bad value after this
// header.
QByteArray executeWith(const QByteArray& valueBytes) {
    QByteArray b("\x03", 1);
    io::ByteWriter w(b);
    w.u32(1);
    w.u16(1);
    w.raw(valueBytes);
    return b;
}

// Writes only the low bound 0 and the element count, with no elements after them. A large count
// therefore claims far more data than the message holds.
QByteArray arrayHeader(quint32 count) {
    QByteArray b("\x04\x09", 2); // a variant value holding an array
    io::ByteWriter w(b);
    w.i32(0);
    w.u32(count);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMessage,
    testing::Values(
        BadBytesCase{"Empty", QByteArray(), "prazno"},
        BadBytesCase{"UnknownType", QByteArray("\x42", 1), "neznana vrsta sporočila 66"},
        BadBytesCase{"HelloOfAnotherProtocol", QByteArray("\x01HTTP\x01\x00", 7), "ne govori protokola"},
        BadBytesCase{"UnknownParamKind", executeWith(QByteArray("\x09", 1)), "neznana vrsta parametra 9"},
        BadBytesCase{"BooleanTwo", executeWith(QByteArray("\x03\x02", 2)), "logična vrednost 2"},
        BadBytesCase{"UnknownVariantTag", executeWith(QByteArray("\x04\x33", 2)), "neznana oznaka"},
        BadBytesCase{"ArrayLongerThanMessage", executeWith(arrayHeader(1000000)), "polje 1000000"},
        BadBytesCase{"ArrayPastUpperBound", executeWith([] {
                         QByteArray b("\x04\x09", 2);
                         io::ByteWriter w(b);
                         // A low bound of 2147483647 with two elements would put the high bound at
                         // 2^31, one past the qint32 range. This is the same case Variant::array
                         // refuses.
                         w.i32(2147483647);
                         w.u32(2);
                         w.raw(QByteArray("\x00\x00", 2));
                         return b;
                     }()),
                     "prevelik"},
        // A Result whose one value is an empty array from -2^31: its high bound does not exist.
        BadBytesCase{"EmptyArrayFromTheLowestBound",
                     QByteArray("\x83\x01\x00\x04\x09\x00\x00\x00\x80\x00\x00\x00\x00", 13), "zgornja meja"},
        BadBytesCase{"ArraysNestedTooDeep", encodeMessage(Execute{1, {Value::variant(nestedArrays(33))}}),
                     "pregloboko"},
        BadBytesCase{"JsonThatIsNoObject", executeWith(QByteArray("\x06\x01\x03\x00\x00\x00[1]", 9)), "JSON"},
        BadBytesCase{"InvalidDate", executeWith([] {
                         QByteArray b("\x04\x07", 2);
                         io::ByteWriter w(b);
                         w.i64(0);
                         w.u32(90000000);
                         return b;
                     }()),
                     "neveljaven datum"},
        // A real day, but half a billion days on: no date-time of the program reaches it.
        BadBytesCase{"DateTimeBeyondWhatIsHeld", executeWith([] {
                         QByteArray b("\x04\x07", 2);
                         io::ByteWriter w(b);
                         w.i64(500000000000);
                         w.u32(0);
                         return b;
                     }()),
                     "zunaj obsega"}),
    CaseName());

// The highest bound must survive encoding as well as construction, and at(max) must then reach the
// single element.
TEST(VariantOnTheWire, AnArrayEndingAtTheHighestBoundDecodesAndReads) {
    const qint32 max = std::numeric_limits<qint32>::max();
    const Message m = decodeMessage(encodeMessage(Result{{Value::variant(var::Variant::array({var::Variant(7)}, max))}}));
    const var::Variant v = std::get<Result>(m).values.at(0).asVariant();
    EXPECT_EQ(v.lowBound(), max);
    EXPECT_EQ(v.highBound(), max);
    EXPECT_EQ(v.at(max), var::Variant(7));
}

class WallClockOnTheWire : public testing::TestWithParam<WallClockCase> {};

// Compares the date and time fields rather than the instant, so what must come back is the clock
// reading in the case's zone.
TEST_P(WallClockOnTheWire, ComesBackAsTheSameReading) {
    const LocalZone zone(GetParam().zone);
    const Variant sent(var::wallClock(GetParam().date, GetParam().time));
    const Message m = decodeMessage(encodeMessage(Result{{Value::variant(sent)}}));
    const QDateTime got = std::get<Result>(m).values.at(0).asVariant().toDateTime();
    ASSERT_TRUE(got.isValid());
    EXPECT_EQ(got.date(), GetParam().date);
    EXPECT_EQ(got.time(), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Cases, WallClockOnTheWire, testing::ValuesIn(kWallClockCases), CaseName());

TEST(MalformedMessage, RandomBytesAreDecodedOrRefusedNeverMore) {
    // A fixed seed makes every run try the same 5000 inputs, so any failure can be reproduced.
    std::mt19937 gen(20240501);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
    const QByteArray seed = encodeMessage(Execute{3, {Value::variant(everyKind()), Value::wideString("x")}});
    for (int i = 0; i < 5000; ++i) {
        // Half of them start as a real message with some bytes changed, so that parsing goes deep.
        QByteArray bytes;
        if (i % 2) {
            bytes = seed;
            for (int k = 0; k < 3; ++k)
                bytes[gen() % bytes.size()] = char(byte(gen));
        } else {
            bytes.resize(length(gen));
            for (char& c : bytes)
                c = char(byte(gen));
        }
        try {
            // Only ProtocolError is caught. Any other exception, or a crash, fails the test, and
            // the decoded result itself is not checked.
            decodeMessage(bytes);
        } catch (const ProtocolError&) {
        }
    }
    SUCCEED();
}

TEST(FrameDecoder, TakesFramesSplitAtEveryByteAndJoinedInOneBuffer) {
    // Judging by a.mid(4) below, frame() puts a four-byte length header before its payload. Frame
    // b carries an empty payload, which must still come out as an empty frame.
    const QByteArray a = frame(encodeMessage(Prepare{QStringLiteral("A.B")}));
    const QByteArray b = frame(QByteArray());
    const QByteArray c = frame(encodeMessage(Failure{QStringLiteral("x")}));
    const QByteArray all = a + b + c;

    FrameDecoder byBytes(1024);
    std::vector<QByteArray> got;
    for (char ch : all) {
        byBytes.feed(&ch, 1);
        // The decoder is drained after every byte, because one fed byte can complete a frame. Both
        // feeding patterns must give the same three payloads in order.
        while (auto p = byBytes.next())
            got.push_back(*p);
    }
    FrameDecoder joined(1024);
    joined.feed(all);
    std::vector<QByteArray> got2;
    while (auto p = joined.next())
        got2.push_back(*p);

    const std::vector<QByteArray> expected{a.mid(4), QByteArray(), c.mid(4)};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got2, expected);
    EXPECT_EQ(joined.pending(), 0);
}

TEST(FrameDecoder, KeepsAPartialFrameAsPending) {
    FrameDecoder d(1024);
    const QByteArray f = frame(QByteArray("abcdef"));
    // Seven bytes are the four-byte header plus three payload bytes. pending() counts the header
    // too, so it reports 7 until the rest arrives.
    d.feed(f.left(7));
    EXPECT_FALSE(d.next());
    EXPECT_EQ(d.pending(), 7);
    d.feed(f.mid(7));
    EXPECT_EQ(d.next(), QByteArray("abcdef"));
}

TEST(FrameDecoder, RefusesAnOversizeFrameAsSoonAsItsLengthArrives) {
    FrameDecoder d(100);
    // Three header bytes do not yet give a length, so next() returns nothing without throwing. The
    // error comes only once the fourth byte completes the length 101.
    d.feed(frameHeader(101).left(3));
    EXPECT_FALSE(d.next());
    d.feed(frameHeader(101).mid(3));
    try {
        d.next();
        FAIL();
    } catch (const ProtocolError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("101"))) << qPrintable(e.message());
    }
    // The limit is inclusive: a payload of exactly 100 bytes is accepted by FrameDecoder(100).
    FrameDecoder exact(100);
    exact.feed(frame(QByteArray(100, 'x')));
    EXPECT_EQ(exact.next()->size(), 100);
}

TEST(FrameDecoder, HandlesManyFramesWithoutKeepingWhatWasUsed) {
    FrameDecoder d(1 << 20);
    const QByteArray f = frame(QByteArray(100 * 1024, 'q'));
    // Fifty frames of 100 KiB, each fed in two parts under a 1 MiB limit. pending() returning to 0
    // shows that consumed frames are not kept.
    for (int i = 0; i < 50; ++i) {
        d.feed(f.left(1000));
        d.feed(f.mid(1000));
        ASSERT_EQ(d.next()->size(), 100 * 1024);
    }
    EXPECT_EQ(d.pending(), 0);
}

TEST(Value, CheckKindNamesTheOrdinalTheParameterAndBothKinds) {
    const ParamInfo p{"SQLTekst", ParamKind::WideString, ParamDirection::In};
    try {
        // The expected message names the caller ("Odjemalec"), the ordinal 3, the parameter name,
        // the kind given and the kind expected, in that order.
        checkKind(Value::int32(1), p, 3, QStringLiteral("Odjemalec"));
        FAIL();
    } catch (const ProtocolError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Odjemalec je za parameter 3 (SQLTekst) podal celo število (32 bitov) "
                                 "namesto: besedilo."));
    }
    EXPECT_THROW(checkKind(Value(), p, 3, QStringLiteral("Odjemalec")), ProtocolError);
    // Only the kind is checked, so an empty string still counts as a valid WideString. An unset
    // Value() is refused like any other wrong kind.
    EXPECT_NO_THROW(checkKind(Value::wideString(QString()), p, 3, QStringLiteral("Odjemalec")));
    EXPECT_THROW(Value::int32(1).asWideString(), ProtocolError);
}

} // namespace
