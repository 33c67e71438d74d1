/*
 * Tests packing a stream into a variant and unpacking it again. StreamToVariant reads the whole
 * source from its start, whatever the source's current position. It replaces any earlier value of
 * the variant with a byte array indexed 0 to size−1. VariantToStream gives a new stream of those
 * bytes, left positioned at its end. It gives null for any variant that is not a plain byte array.
 * The returned stream is an independent copy: writing to it leaves the variant unchanged.
 */
#include "store/SharedFunc.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <random>

using io::MemoryStream;
using var::Kind;
using var::Variant;

namespace {

// The bytes are the same on every run for a given seed, because mt19937 is fully specified by the
// standard. Each byte is drawn uniformly from 0–255 and then narrowed to char.
QByteArray randomBytes(qsizetype n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(byte(gen));
    return b;
}

// Yields 256 bytes holding 0 through 255 in order, so the zero byte and every high byte go through
// packing.
QByteArray allByteValues() {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

struct ContentCase {
    const char* name;
    // Prints only the case name, so gtest does not dump a megabyte of content when it reports a
    // failure.
    friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }
    QByteArray content;
};

class Packaging : public testing::TestWithParam<ContentCase> {};

TEST_P(Packaging, PacksWholeStreamAndUnpacksSameBytes) {
    const QByteArray& content = GetParam().content;
    MemoryStream source(content);
    // Starting halfway proves that packing rewinds; a packer that read only from the current
    // position would keep just the second half.
    source.seek(content.size() / 2); // packing takes the whole stream, wherever its position
    Variant v = Variant(QStringLiteral("previous value"));

    StreamToVariant(source, v);

    EXPECT_EQ(source.position(), content.size());
    ASSERT_EQ(v.kind(), Kind::ByteArray);
    EXPECT_EQ(v.lowBound(), 0);
    // For the empty case this is 0 − 1 = −1, with lowBound still 0.
    EXPECT_EQ(v.highBound(), content.size() - 1);
    EXPECT_EQ(v.bytes(), content);

    const auto unpacked = VariantToStream(v);
    ASSERT_NE(unpacked, nullptr);
    // The unpacked stream starts at its end, so the seek(0) below is needed before reading. Asking
    // for one byte more than the size proves the stream holds no extra bytes.
    EXPECT_EQ(unpacked->position(), content.size());
    EXPECT_EQ(unpacked->size(), content.size());
    unpacked->seek(0);
    EXPECT_EQ(unpacked->read(content.size() + 1), content);
}

INSTANTIATE_TEST_SUITE_P(SharedFunc, Packaging,
                         testing::Values(ContentCase{"Empty", QByteArray()},
                                         ContentCase{"OneZeroByte", QByteArray(1, '\0')},
                                         ContentCase{"ZerosInside", QByteArray("a\0\0b\0", 5)},
                                         ContentCase{"EveryByteValue", allByteValues()},
                                         ContentCase{"MegabyteOfRandomBytes", randomBytes(1 << 20, 1108)}),
                         CaseName());

struct NoneCase {
    const char* name;
    friend void PrintTo(const NoneCase& c, std::ostream* os) { *os << c.name; }
    Variant value;
};

class UnpackingRefused : public testing::TestWithParam<NoneCase> {};

TEST_P(UnpackingRefused, GivesNone) {
    // Every listed kind is refused, including arrays whose elements hold byte-sized values or byte
    // arrays. Only a variant that is itself a byte array unpacks.
    EXPECT_EQ(VariantToStream(GetParam().value), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    SharedFunc, UnpackingRefused,
    testing::Values(NoneCase{"Null", Variant::null()}, NoneCase{"Empty", Variant()},
                    NoneCase{"Text", Variant(QStringLiteral("abc"))}, NoneCase{"Int32", Variant(65)},
                    NoneCase{"Double", Variant(1.5)}, NoneCase{"Bool", Variant(true)},
                    NoneCase{"DateTime", Variant(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))},
                    // An array of values is an array, but its elements are not bytes.
                    NoneCase{"ArrayOfByteSizedNumbers", Variant::array({Variant(65), Variant(66)})},
                    NoneCase{"ArrayHoldingAByteArray", Variant::array({Variant::byteArray("ab")})}),
    CaseName());

TEST(SharedFunc, UnpackedStreamIsTheCallersOwnCopy) {
    const Variant v = Variant::byteArray("abc");
    auto stream = VariantToStream(v);
    ASSERT_NE(stream, nullptr);
    stream->seek(0);
    // Overwriting the first byte turns the stream into "Xbc", while the variant's own bytes stay
    // "abc".
    stream->write(QByteArray("X"));
    EXPECT_EQ(v.bytes(), QByteArray("abc"));
    EXPECT_EQ(stream->data(), QByteArray("Xbc"));
}

} // namespace
