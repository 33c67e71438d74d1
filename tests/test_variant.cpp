/*
 * Tests the Variant value type. Parameterised tables drive conversions to text, 32-bit and 64-bit
 * integers and double under a given locale, then array bound queries and indexed element access.
 * Each row either gives the expected Variant or leaves it empty, in which case a VariantError must
 * be thrown. The Slovenian locale `sl` and the C locale are set against each other to show comma
 * versus point decimals. Plain tests then check the exact error text, the strict accessors, that
 * copies are independent, that equality needs the same kind and value, and that arrays whose
 * bounds would leave the 32-bit range are refused.
 */
#include "platform/variant/Variant.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace var {
// gtest finds this printer by argument-dependent lookup in namespace var, so failed expectations
// show the kind name followed by the C-locale text.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << kindName(v.kind()).toStdString();
    // Null and arrays are printed by kind alone, because converting them to text throws (see
    // NullToText and ArrayToText below), and a throw must not escape from printing.
    if (!v.isArray() && v.kind() != Kind::Null)
        *os << " " << v.toText(QLocale::c()).toStdString();
}
} // namespace var

using var::Kind;
using var::Variant;
using var::VariantError;

namespace {

// In this locale the decimal separator is a comma and a period is not accepted as one, which the
// "12,5", "12.5" and "1.000" rows below depend on.
const QLocale sl(QLocale::Slovenian, QLocale::Slovenia);
const QLocale c = QLocale::c();

Variant bytes(const char* s) {
    return Variant::byteArray(QByteArray(s));
}

// Builds a two-element array whose bounds are low to low + 1. For example, pair(5) holds "x" at
// index 5 and 7 at index 6.
Variant pair(qint32 low) {
    return Variant::array({Variant(QStringLiteral("x")), Variant(7)}, low);
}

// ---- conversions ----

enum class To { Text, Int32, Int64, Double };

struct ConversionCase {
    const char* name;
    // Printing only the name keeps gtest from dumping the Variant and QLocale members when a case
    // fails.
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
    Variant value;
    To to;
    QLocale locale;
    // The conversion is given the locale, so the same value can pass under one locale and throw
    // under another.
    std::optional<Variant> expected; // none: the conversion raises VariantError
};

// Sends the case to the matching conversion method. Every result is wrapped back into a Variant,
// so one EXPECT_EQ can compare results of any target type.
Variant convert(const ConversionCase& tc) {
    switch (tc.to) {
    case To::Text:
        return tc.value.toText(tc.locale);
    case To::Int32:
        return tc.value.toInt32(tc.locale);
    case To::Int64:
        return tc.value.toInt64(tc.locale);
    case To::Double:
        return tc.value.toDouble(tc.locale);
    }
    // Reached only if tc.to holds a value outside the four enumerators; it gives an Empty Variant.
    return {};
}

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesValueOrRaises) {
    const ConversionCase& tc = GetParam();
    // An expected value means the conversion must succeed and compare equal, kind included. An
    // empty optional means it must throw VariantError.
    if (tc.expected)
        EXPECT_EQ(convert(tc), *tc.expected);
    else
        EXPECT_THROW(convert(tc), VariantError);
}

// This instant lies two and a half days after 1899-12-30 00:00, the zero point shown by the
// DateTimeAfterEpochToDouble row. Converting it to an integer therefore gives 2.5, which rounds
// half to even to 2.
const QDateTime noonNewYear1900(QDate(1900, 1, 1), QTime(12, 0));
// 9223372036854775807 is the widest text an Int64 converts to and from exactly.
const qint64 int64Max = std::numeric_limits<qint64>::max();

// Notes on the rows: Empty converts to an empty string, 0 or 0.0, while Null always throws. Halves
// round to the even neighbour, so 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2, and "12,5"
// under `sl` becomes 12. The text "9007199254740993" is 2^53 + 1, which a double cannot hold, so
// reading it exactly shows the parse avoids floating point. The value 9.3e18 is above 2^63 - 1 and
// so is out of range. Date 2000-01-01 is 36526 days after 1899-12-30. For 1899-12-29 06:00 the
// whole day counts back to -1 and the quarter day keeps that sign, giving -1.25 rather than -0.75.
INSTANTIATE_TEST_SUITE_P(
    Variant, Conversion,
    testing::Values(
        // to text
        ConversionCase{"EmptyToText", Variant(), To::Text, sl, Variant(QString())},
        ConversionCase{"NullToText", Variant::null(), To::Text, sl, std::nullopt},
        ConversionCase{"Int32ToText", Variant(-42), To::Text, sl, Variant(QStringLiteral("-42"))},
        ConversionCase{"Int64ToText", Variant(int64Max), To::Text, sl,
                       Variant(QStringLiteral("9223372036854775807"))},
        ConversionCase{"DoubleToTextRegionalComma", Variant(12.5), To::Text, sl,
                       Variant(QStringLiteral("12,5"))},
        ConversionCase{"DoubleToTextPoint", Variant(12.5), To::Text, c, Variant(QStringLiteral("12.5"))},
        ConversionCase{"DoubleToTextShortest", Variant(0.1), To::Text, sl, Variant(QStringLiteral("0,1"))},
        ConversionCase{"DoubleToTextNoGrouping", Variant(1234567.25), To::Text, sl,
                       Variant(QStringLiteral("1234567,25"))},
        ConversionCase{"BoolToText", Variant(true), To::Text, sl, Variant(QStringLiteral("True"))},
        ConversionCase{"TextToText", Variant(QStringLiteral("Šifra ")), To::Text, sl,
                       Variant(QStringLiteral("Šifra "))},
        ConversionCase{"MidnightToTextIsDateAlone", Variant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
                       To::Text, c, Variant(c.toString(QDate(2024, 3, 5), QLocale::ShortFormat))},
        ConversionCase{"ByteArrayToText", bytes("ab"), To::Text, sl, std::nullopt},
        ConversionCase{"ArrayToText", pair(0), To::Text, sl, std::nullopt},
        // to a 32-bit integer
        ConversionCase{"EmptyToInt", Variant(), To::Int32, sl, Variant(0)},
        ConversionCase{"NullToInt", Variant::null(), To::Int32, sl, std::nullopt},
        ConversionCase{"Int64InRangeToInt", Variant(qint64(-2147483648LL)), To::Int32, sl,
                       Variant(qint32(-2147483647 - 1))},
        ConversionCase{"Int64AboveRangeToInt", Variant(qint64(2147483648LL)), To::Int32, sl, std::nullopt},
        ConversionCase{"HalfRoundsToEvenDown", Variant(2.5), To::Int32, sl, Variant(2)},
        ConversionCase{"HalfRoundsToEvenUp", Variant(3.5), To::Int32, sl, Variant(4)},
        ConversionCase{"NegativeHalfRoundsToEven", Variant(-2.5), To::Int32, sl, Variant(-2)},
        ConversionCase{"DoubleAboveRangeToInt", Variant(1e10), To::Int32, sl, std::nullopt},
        ConversionCase{"NanToInt", Variant(std::nan("")), To::Int32, sl, std::nullopt},
        ConversionCase{"BoolToInt", Variant(true), To::Int32, sl, Variant(1)},
        ConversionCase{"TextWithBlanksToInt", Variant(QStringLiteral(" 42 ")), To::Int32, sl, Variant(42)},
        ConversionCase{"TextWithRegionalDecimalsToInt", Variant(QStringLiteral("12,5")), To::Int32, sl,
                       Variant(12)},
        ConversionCase{"TextWithForeignPointToInt", Variant(QStringLiteral("12.5")), To::Int32, sl,
                       std::nullopt},
        ConversionCase{"TextWithGroupSeparatorToInt", Variant(QStringLiteral("1.000")), To::Int32, sl,
                       std::nullopt},
        ConversionCase{"EmptyTextToInt", Variant(QString()), To::Int32, sl, std::nullopt},
        ConversionCase{"WordToInt", Variant(QStringLiteral("abc")), To::Int32, sl, std::nullopt},
        ConversionCase{"DateTimeToInt", Variant(noonNewYear1900), To::Int32, sl, Variant(2)},
        ConversionCase{"ByteArrayToInt", bytes("1"), To::Int32, sl, std::nullopt},
        // to a 64-bit integer
        ConversionCase{"LargeTextToInt64IsExact", Variant(QStringLiteral("9007199254740993")), To::Int64, c,
                       Variant(qint64(9007199254740993LL))},
        ConversionCase{"MaxTextToInt64", Variant(QStringLiteral("9223372036854775807")), To::Int64, c,
                       Variant(int64Max)},
        ConversionCase{"DoubleAboveRangeToInt64", Variant(9.3e18), To::Int64, c, std::nullopt},
        ConversionCase{"NullToInt64", Variant::null(), To::Int64, c, std::nullopt},
        // to a floating-point number
        ConversionCase{"EmptyToDouble", Variant(), To::Double, sl, Variant(0.0)},
        ConversionCase{"NullToDouble", Variant::null(), To::Double, sl, std::nullopt},
        ConversionCase{"Int32ToDouble", Variant(-7), To::Double, sl, Variant(-7.0)},
        ConversionCase{"RegionalTextToDouble", Variant(QStringLiteral("12,5")), To::Double, sl,
                       Variant(12.5)},
        ConversionCase{"PointTextToDoubleInCLocale", Variant(QStringLiteral("12.5")), To::Double, c,
                       Variant(12.5)},
        ConversionCase{"PointTextToDoubleWhereCommaIsDecimal", Variant(QStringLiteral("12.5")), To::Double,
                       sl, std::nullopt},
        ConversionCase{"ExponentTextToDouble", Variant(QStringLiteral("1e3")), To::Double, c,
                       Variant(1000.0)},
        ConversionCase{"InfinityTextToDouble", Variant(QStringLiteral("inf")), To::Double, c, std::nullopt},
        ConversionCase{"NanTextToDouble", Variant(QStringLiteral("nan")), To::Double, c, std::nullopt},
        ConversionCase{"DateTimeAfterEpochToDouble", Variant(QDateTime(QDate(1899, 12, 30), QTime(6, 0))),
                       To::Double, c, Variant(0.25)},
        ConversionCase{"DateTimeBeforeEpochToDouble", Variant(QDateTime(QDate(1899, 12, 29), QTime(6, 0))),
                       To::Double, c, Variant(-1.25)},
        ConversionCase{"DateToDouble", Variant(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), To::Double, c,
                       Variant(36526.0)},
        ConversionCase{"InvalidDateTimeToDouble", Variant(QDateTime()), To::Double, c, std::nullopt},
        ConversionCase{"ArrayToDouble", pair(0), To::Double, c, std::nullopt}),
    CaseName());

// Compares the complete message text, so any change to its wording or quoting fails this test.
TEST(VariantConversion, MessagesSayWhatCouldNotBeConverted) {
    try {
        // A Null value fails before any parsing takes place; the second block below fails in the
        // parse itself, where `sl` rejects the point.
        Variant::null().toDouble(sl);
        FAIL() << "expected VariantError";
    } catch (const VariantError& e) {
        EXPECT_STREQ(e.what(), "Vrednosti vrste Null ni mogoče pretvoriti v število.");
    }
    try {
        Variant(QStringLiteral("12.5")).toDouble(sl);
        FAIL() << "expected VariantError";
    } catch (const VariantError& e) {
        EXPECT_STREQ(e.what(), "Besedilo \"12.5\" ni število.");
    }
}

// toBool and toDateTime do not convert, unlike the locale-based conversions. They return only a
// value of their own kind, so even an ISO date string is refused.
TEST(VariantConversion, StrictAccessorsRefuseOtherKinds) {
    EXPECT_TRUE(Variant(true).toBool());
    EXPECT_EQ(Variant(noonNewYear1900).toDateTime(), noonNewYear1900);
    EXPECT_THROW(Variant(1).toBool(), VariantError);
    EXPECT_THROW(Variant(QStringLiteral("2024-01-01")).toDateTime(), VariantError);
}

// ---- arrays: bounds and element access ----

struct BoundsCase {
    const char* name;
    friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
    Variant value;
    qint32 low, high;
};

class Bounds : public testing::TestWithParam<BoundsCase> {};

// Checking count against high - low + 1 ties the three together. An empty array therefore has high
// equal to low - 1 and count 0.
TEST_P(Bounds, LowHighAndCount) {
    const BoundsCase& tc = GetParam();
    EXPECT_EQ(tc.value.lowBound(), tc.low);
    EXPECT_EQ(tc.value.highBound(), tc.high);
    EXPECT_EQ(tc.value.count(), tc.high - tc.low + 1);
}

// The rows at the qint32 extremes show that a single element can sit at the very highest or lowest
// bound, where high equals low.
INSTANTIATE_TEST_SUITE_P(Variant, Bounds,
                         testing::Values(BoundsCase{"EmptyByteArray", bytes(""), 0, -1},
                                         BoundsCase{"ByteArray", bytes("abc"), 0, 2},
                                         BoundsCase{"EmptyArray", Variant::array({}), 0, -1},
                                         BoundsCase{"ArrayFromZero", pair(0), 0, 1},
                                         BoundsCase{"ArrayFromFive", pair(5), 5, 6},
                                         BoundsCase{"ArrayFromMinusOne", pair(-1), -1, 0},
                                         BoundsCase{"OneElementAtTheHighestBound",
                                                    Variant::array({Variant(1)}, std::numeric_limits<qint32>::max()),
                                                    std::numeric_limits<qint32>::max(),
                                                    std::numeric_limits<qint32>::max()},
                                         BoundsCase{"ArrayFromTheLowestBound",
                                                    Variant::array({Variant(1)}, std::numeric_limits<qint32>::min()),
                                                    std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::min()}),
                         CaseName());

// Bounds belong to arrays and byte arrays only. Empty, Null and scalar values throw rather than
// report an empty range.
TEST(VariantBounds, ScalarsHaveNone) {
    for (const Variant& v : {Variant(), Variant::null(), Variant(1), Variant(QStringLiteral("abc"))}) {
        EXPECT_THROW(v.lowBound(), VariantError);
        EXPECT_THROW(v.highBound(), VariantError);
    }
}

struct ElementCase {
    const char* name;
    friend void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }
    Variant value;
    qint32 index;
    std::optional<Variant> expected; // a byte reads as a 32-bit integer; none: VariantError
};

// Byte arrays are read through byteAt and other kinds through at. Each byte is widened to qint32
// so that both paths give a Variant the table can compare.
Variant element(const Variant& v, qint32 index) {
    if (v.kind() == Kind::ByteArray)
        return Variant(qint32(v.byteAt(index)));
    return v.at(index);
}

class Element : public testing::TestWithParam<ElementCase> {};

TEST_P(Element, InsideBoundsOrRaises) {
    const ElementCase& tc = GetParam();
    // Indices are checked against the array's own bounds, not against zero. That is why pair(5)
    // refuses index 0 while accepting 5 and 6.
    if (tc.expected)
        EXPECT_EQ(element(tc.value, tc.index), *tc.expected);
    else
        EXPECT_THROW(element(tc.value, tc.index), VariantError);
}

// HighByteIsUnsigned shows that byte 0xFF reads as 255, not -1. Text and Null have no elements and
// throw like any out-of-range index.
INSTANTIATE_TEST_SUITE_P(
    Variant, Element,
    testing::Values(ElementCase{"ByteBelowLow", bytes("abc"), -1, std::nullopt},
                    ElementCase{"ByteAtLow", bytes("abc"), 0, Variant(qint32('a'))},
                    ElementCase{"ByteAtHigh", bytes("abc"), 2, Variant(qint32('c'))},
                    ElementCase{"ByteAboveHigh", bytes("abc"), 3, std::nullopt},
                    ElementCase{"ByteOfEmpty", bytes(""), 0, std::nullopt},
                    ElementCase{"HighByteIsUnsigned", Variant::byteArray(QByteArray("\xFF", 1)), 0,
                                Variant(255)},
                    ElementCase{"ElementBelowLow", pair(5), 4, std::nullopt},
                    ElementCase{"ElementAtLow", pair(5), 5, Variant(QStringLiteral("x"))},
                    ElementCase{"ElementAtHigh", pair(5), 6, Variant(7)},
                    ElementCase{"ElementAboveHigh", pair(5), 7, std::nullopt},
                    ElementCase{"ElementZeroBelowLow", pair(5), 0, std::nullopt},
                    ElementCase{"ElementOfEmpty", Variant::array({}), 0, std::nullopt},
                    ElementCase{"ElementOfText", Variant(QStringLiteral("abc")), 0, std::nullopt},
                    ElementCase{"ElementOfNull", Variant::null(), 0, std::nullopt}),
    CaseName());

// A byte array and an array of Variants do not stand in for each other. Each kind throws on the
// other's accessors.
TEST(VariantElement, ArrayKindsAreNotInterchangeable) {
    EXPECT_THROW(bytes("abc").at(0), VariantError);
    EXPECT_THROW(bytes("abc").elements(), VariantError);
    EXPECT_THROW(pair(0).byteAt(0), VariantError);
    EXPECT_THROW(pair(0).bytes(), VariantError);
}

// The message names the rejected index along with both bounds, here 5 and 6 for pair(5).
TEST(VariantElement, OutOfBoundsMessageGivesTheBounds) {
    try {
        pair(5).at(9);
        FAIL() << "expected VariantError";
    } catch (const VariantError& e) {
        EXPECT_STREQ(e.what(), "Indeks 9 je zunaj meja polja (5 do 6).");
    }
}

// ---- value semantics ----

TEST(VariantValue, CopyOfAnArrayIsIndependent) {
    // The inner array holds a byte array, so the deep copy has to reach a second level of nesting.
    Variant inner = Variant::array({Variant(1), bytes("ab")});
    Variant original = Variant::array({inner, Variant(QStringLiteral("t"))});
    Variant copy = original;
    // Non-const at returns a writable element. Writing through the copy at two levels must leave
    // the original unchanged.
    copy.at(0).at(0) = Variant(99);
    copy.at(1) = Variant::null();
    EXPECT_EQ(original.at(0).at(0), Variant(1));
    EXPECT_EQ(original.at(1), Variant(QStringLiteral("t")));
    EXPECT_NE(copy, original);
}

// Equality compares kind first. Equal numbers of different kinds, such as Int32 1, Int64 1 and
// Double 1.0, are unequal, and an empty byte array differs from an empty array.
TEST(VariantValue, EqualityNeedsSameKindAndValue) {
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_NE(Variant(), Variant::null());
    EXPECT_NE(Variant(1), Variant(qint64(1)));
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(pair(0), pair(1)); // same elements, other bounds
    EXPECT_NE(bytes(""), Variant::array({}));
}

TEST(VariantValue, KindsOfConstructedValues) {
    EXPECT_EQ(Variant().kind(), Kind::Empty);
    EXPECT_EQ(Variant::null().kind(), Kind::Null);
    EXPECT_EQ(Variant(1).kind(), Kind::Int32);
    EXPECT_EQ(Variant(qint64(1)).kind(), Kind::Int64);
    EXPECT_EQ(Variant(1.0).kind(), Kind::Double);
    EXPECT_EQ(Variant(false).kind(), Kind::Bool);
    EXPECT_EQ(Variant(QString()).kind(), Kind::Text);
    EXPECT_EQ(Variant(QDateTime()).kind(), Kind::DateTime);
    EXPECT_EQ(bytes("").kind(), Kind::ByteArray);
    EXPECT_EQ(Variant::array({}).kind(), Kind::Array);
}

// The high bound is low + count - 1 and must fit in qint32. For two elements from max this would
// be max + 1, so construction throws rather than wrap around.
TEST(VariantValue, ArrayWhoseBoundsWouldOverflowIsRefused) {
    const qint32 max = std::numeric_limits<qint32>::max();
    EXPECT_NO_THROW(Variant::array({Variant(1)}, max));
    EXPECT_THROW(Variant::array({Variant(1), Variant(2)}, max), VariantError);
    // An empty array's high bound is one below its low bound, which the lowest bound does not have.
    EXPECT_THROW(Variant::array({}, std::numeric_limits<qint32>::min()), VariantError);
    // One step above the minimum, the empty array's high bound equals the minimum itself, which
    // fits.
    EXPECT_NO_THROW(Variant::array({}, std::numeric_limits<qint32>::min() + 1));
}

} // namespace
