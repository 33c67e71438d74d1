/*
 * Tests the two stages in which text goes to the server. ScrambleText XORs each byte with the high
 * byte of a 16-bit running value that starts at the key and is fed with each scrambled byte; only
 * length mod 65536 bytes are changed. EncodeText then writes the result in characters of
 * EncodeAlphabet, six bits each, lowest bits first, with no padding. ScrambleAndEncode does both,
 * converting QString input to code page 1250 first. The test server's DecodeText and
 * UnscrambleText undo both stages, and DecodeText refuses a malformed form with an empty optional.
 * Each call starts again from the key, so earlier calls never change a result.
 */
#include "serverlink/SessionGuid.h"
#include "serverlink/q_enkripcija.h"
#include "tests/CaseName.h"
#include "testserver/Unscramble.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

// True when every byte of s occurs in EncodeAlphabet; an empty s gives true.
bool onlyAlphabet(const QByteArray& s) {
    const QByteArray alphabet(EncodeAlphabet);
    for (char c : s)
        if (!alphabet.contains(c))
            return false;
    return true;
}

// Four characters per whole group of three bytes, plus two for one leftover byte and three for
// two. For n = 4: 1 * 4 + 2 = 6; for n = 5: 1 * 4 + 3 = 7.
qsizetype encodedLength(qsizetype n) {
    const qsizetype rest = n % 3;
    return n / 3 * 4 + (rest == 1 ? 2 : rest == 2 ? 3 : 0);
}

// n bytes drawn uniformly from 0 to 255 by gen, so a fixed seed repeats the same inputs on every
// run; Uninitialized is fine because every byte is overwritten.
QByteArray randomBytes(std::mt19937& gen, qsizetype n) {
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(byte(gen));
    return b;
}

// ---- the encoding stage ----

struct EncodeCase {
    const char* name;
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
    QByteArray input;
    QByteArray expected;
};

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, LowestBitsFirstWithoutPadding) {
    EXPECT_EQ(EncodeText(GetParam().input), GetParam().expected);
}

// One byte needs two characters: the first holds its low six bits, the second its top two. "\x01"
// gives "BA" because the set bit lands in the first character. With "\0\x01" it lands in the
// middle one, which holds the first byte's top two bits in its lowest places and then the second
// byte's low four, so "AEA" differs from all-zero only there.
INSTANTIATE_TEST_SUITE_P(EncodeText, Encoding,
                         testing::Values(EncodeCase{"Nothing", QByteArray(), QByteArray()},
                                         EncodeCase{"a", "a", "hB"}, EncodeCase{"ab", "ab", "hJG"},
                                         EncodeCase{"abc", "abc", "hJ2Y"},
                                         EncodeCase{"abcd", "abcd", "hJ2YkB"},
                                         EncodeCase{"OneZeroByte", QByteArray(1, '\0'), "AA"},
                                         EncodeCase{"ThreeZeroBytes", QByteArray(3, '\0'), "AAAA"},
                                         EncodeCase{"LowestBitOfFirstByte", "\x01", "BA"},
                                         EncodeCase{"LowestBitOfSecondByte", QByteArray("\0\x01", 2), "AEA"},
                                         EncodeCase{"AllBitsSet", "\xFF\xFF\xFF", "////"}),
                         CaseName());

// EncodeTriplet handles a single group only: an empty or four-byte input throws
// std::invalid_argument instead of being padded or split.
TEST(EncodeTriplet, TakesOneToThreeBytesOnly) {
    EXPECT_EQ(EncodeTriplet("a"), QByteArray("hB"));
    EXPECT_EQ(EncodeTriplet("abc"), QByteArray("hJ2Y"));
    EXPECT_THROW(EncodeTriplet(QByteArray()), std::invalid_argument);
    EXPECT_THROW(EncodeTriplet("abcd"), std::invalid_argument);
}

class LengthOfForm : public testing::TestWithParam<int> {};

TEST_P(LengthOfForm, FollowsTheByteCount) {
    const int n = GetParam();
    const QByteArray input(n, 'x');
    // expected[n] equals encodedLength(n). Scrambling keeps the byte count, so the scrambled form
    // has the same encoded length as the plain one.
    const qsizetype expected[] = {0, 2, 3, 4, 6, 7, 8};
    EXPECT_EQ(EncodeText(input).size(), expected[n]);
    EXPECT_EQ(ScrambleAndEncode(input, ScrambleKey).size(), expected[n]);
    EXPECT_EQ(ScrambleText(input, ScrambleKey).size(), n);
}

// Range(0, 7) yields 0 to 6, exactly the indexes of expected.
INSTANTIATE_TEST_SUITE_P(ScrambleAndEncode, LengthOfForm, testing::Range(0, 7),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

// ---- the scrambling stage ----

TEST(ScrambleText, EmptyStaysEmpty) {
    // Empty input stays empty through every entry point, for byte arrays and QString alike, with
    // no stray characters added.
    EXPECT_EQ(ScrambleText(QByteArray(), ScrambleKey), QByteArray());
    EXPECT_EQ(ScrambleAndEncode(QByteArray(), ScrambleKey), QByteArray());
    EXPECT_EQ(ScrambleAndEncode(QString(), ScrambleKey), QString());
}

TEST(ScrambleText, FirstByteIsXoredWithHighByteOfKey) {
    // The first byte meets the running value before anything has been fed in, so for each of the
    // 256 values it is XORed with the key's high byte alone.
    for (int b = 0; b < 256; ++b) {
        const QByteArray out = ScrambleText(QByteArray(1, char(b)) + "tail", ScrambleKey);
        ASSERT_EQ(quint8(out[0]), quint8(b ^ (ScrambleKey >> 8))) << "first byte " << b;
    }
}

TEST(ScrambleText, RunningValueIsFedWithTheScrambledByte) {
    // Second byte: XORed with the high byte of (Key + scrambled first byte) * Multiplier + Addend.
    for (const QByteArray& s : {QByteArray("ab"), QByteArray("\0\0", 2), QByteArray("\xFF\x7F")}) {
        const QByteArray out = ScrambleText(s, ScrambleKey);
        // Recomputes the running value after one byte from the scrambled first byte, not the plain
        // one, masked to 16 bits; its high byte is what the second byte is XORed with.
        const quint32 r =
            ((ScrambleKey + quint32(quint8(out[0]))) * ScrambleMultiplier + ScrambleAddend) & 0xFFFF;
        EXPECT_EQ(quint8(out[1]), quint8(quint8(s[1]) ^ (r >> 8)));
    }
}

TEST(ScrambleText, SameInputSameOutputWhateverCameBefore) {
    const QByteArray user("uporabnik");
    const QByteArray first = ScrambleAndEncode(user, ScrambleKey);
    // Scrambling other texts in between, one of them 1000 bytes long, must not change the result:
    // no state survives a call.
    ScrambleAndEncode(QByteArray("geslo123"), ScrambleKey);
    ScrambleAndEncode(QByteArray(1000, 'q'), ScrambleKey);
    EXPECT_EQ(ScrambleAndEncode(user, ScrambleKey), first);
}

TEST(ScrambleText, ScrambledBytesMayBeZero) {
    // A byte equal to the key's high byte XORs to zero; that zero is kept and encodes as "AA", the
    // same as a plain zero byte.
    const QByteArray input(1, char(ScrambleKey >> 8));
    EXPECT_EQ(ScrambleText(input, ScrambleKey), QByteArray(1, '\0'));
    EXPECT_EQ(ScrambleAndEncode(input, ScrambleKey), QByteArray("AA"));
}

TEST(ScrambleText, ZeroBytesInTheInputAreScrambledAndKept) {
    // Zero bytes inside and at the end count in the length, which stays 5, and UnscrambleText
    // gives them back.
    const QByteArray input("a\0\0b\0", 5);
    const QByteArray out = ScrambleText(input, ScrambleKey);
    EXPECT_EQ(out.size(), 5);
    EXPECT_EQ(UnscrambleText(out, ScrambleKey), input);
}

class LongText : public testing::TestWithParam<qsizetype> {};

// The byte count is 16 bits wide: only the first (length mod 65536) bytes are scrambled.
TEST_P(LongText, OnlyLengthMod65536BytesAreScrambled) {
    const qsizetype n = GetParam();
    // For n = 65537, m = 1: only the first byte is scrambled, and the other 65536 pass through.
    // For n = 65536, m = 0 and nothing changes, so the inequality check below is skipped.
    const qsizetype m = n % 65536;
    QByteArray input(n, 'A');
    for (qsizetype i = 0; i < n; ++i)
        input[i] = char('A' + i % 26);
    const QByteArray out = ScrambleText(input, ScrambleKey);
    ASSERT_EQ(out.size(), n);
    // The prefix is scrambled exactly as it would be on its own, and the bytes past m neither
    // change nor affect it.
    EXPECT_EQ(out.left(m), ScrambleText(input.left(m), ScrambleKey));
    EXPECT_EQ(out.mid(m), input.mid(m));
    if (m > 0) {
        EXPECT_NE(out.left(m), input.left(m));
    }
    // UnscrambleText follows the same 16-bit count, so it also restores only the first m bytes and
    // the whole input comes back.
    EXPECT_EQ(UnscrambleText(out, ScrambleKey), input);
    // The encoding stage has no such limit; its length follows all n bytes.
    EXPECT_EQ(ScrambleAndEncode(input, ScrambleKey).size(), encodedLength(n));
}

INSTANTIATE_TEST_SUITE_P(ScrambleText, LongText, testing::Values(65535, 65536, 65537, 131072 + 5),
                         [](const testing::TestParamInfo<qsizetype>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

// ---- from Unicode text ----

struct ReplacedCase {
    const char* name;
    friend void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }
    QString typed;
    QString sentAs;
};

class CodePageReplacement : public testing::TestWithParam<ReplacedCase> {};

// A character that code page 1250 lacks reaches the scrambler already replaced, by the letter
// without its accent or by a base letter, or else by '?'. It is one '?' per character, even for
// one outside the basic plane that QString holds as two units. The server reads back the replaced
// text, so the replacement cannot be undone there.
TEST_P(CodePageReplacement, ReachesTheScramblerReplaced) {
    const ReplacedCase& tc = GetParam();
    EXPECT_EQ(ScrambleAndEncode(tc.typed, ScrambleKey), ScrambleAndEncode(tc.sentAs, ScrambleKey));
    EXPECT_EQ(DecodeAndUnscramble(ScrambleAndEncode(tc.typed, ScrambleKey), ScrambleKey), tc.sentAs);
}

INSTANTIATE_TEST_SUITE_P(
    ScrambleAndEncode, CodePageReplacement,
    testing::Values(ReplacedCase{"AccentTheCodePageLacks", QString::fromUtf8("Peña"), QStringLiteral("Pena")},
                    ReplacedCase{"LetterWithoutDecomposition", QString::fromUtf8("Ørsted"),
                                 QStringLiteral("Orsted")},
                    ReplacedCase{"NoFit", QString::fromUtf8("名前1"), QStringLiteral("??1")},
                    ReplacedCase{"OutsideBasicPlane", QString::fromUtf8("a😀b"), QStringLiteral("a?b")},
                    ReplacedCase{"SlovenianLettersStay", QString::fromUtf8("Čebelar Žiga"),
                                 QString::fromUtf8("Čebelar Žiga")}),
    CaseName());

// Compares against three explicit bytes scrambled as a byte array; fromLatin1 widens that result
// so both sides are QStrings.
TEST(ScrambleAndEncode, UnicodeTextIsSentInCp1250) {
    EXPECT_EQ(ScrambleAndEncode(QString::fromUtf8("čšž"), ScrambleKey),
              QString::fromLatin1(ScrambleAndEncode(QByteArray("\xE8\x9A\x9E"), ScrambleKey)));
}

// ---- the server's reading ----

TEST(Unscramble, RandomTextsComeBackUnchanged) {
    // A fixed seed gives the same 3000 inputs of 0 to 300 bytes on every run; a failing input is
    // printed in hex so it can be replayed.
    std::mt19937 gen(2103);
    std::uniform_int_distribution<int> length(0, 300);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray input = randomBytes(gen, length(gen));
        // Each round checks the whole path: the length, the alphabet, that DecodeText accepts what
        // EncodeText made, and that unscrambling restores the bytes.
        const QByteArray encoded = ScrambleAndEncode(input, ScrambleKey);
        ASSERT_EQ(encoded.size(), encodedLength(input.size())) << "input " << input.toHex().constData();
        ASSERT_TRUE(onlyAlphabet(encoded)) << "input " << input.toHex().constData();
        const auto decoded = DecodeText(encoded);
        ASSERT_TRUE(decoded.has_value()) << "input " << input.toHex().constData();
        ASSERT_EQ(UnscrambleText(*decoded, ScrambleKey), input);
    }
}

TEST(Unscramble, OtherKeyDoesNotReadIt) {
    const QByteArray scrambled = ScrambleText("geslo", ScrambleKey);
    // Flipping bit 8 changes the key's high byte, so even the first byte is read back differently.
    EXPECT_NE(UnscrambleText(scrambled, quint16(ScrambleKey ^ 0x0100)), QByteArray("geslo"));
}

struct BadFormCase {
    const char* name;
    friend void PrintTo(const BadFormCase& c, std::ostream* os) { *os << c.name; }
    QByteArray encoded;
};

class MalformedForm : public testing::TestWithParam<BadFormCase> {};

TEST_P(MalformedForm, IsRefused) {
    EXPECT_FALSE(DecodeText(GetParam().encoded).has_value());
}

// Forms of 1 or 5 characters leave a group of one character, which cannot hold a byte. '=' padding
// and characters outside the alphabet are refused too. "h/" and "hJ/" set bits in their last
// character beyond the one or two bytes such a group carries.
INSTANTIATE_TEST_SUITE_P(
    DecodeText, MalformedForm,
    testing::Values(BadFormCase{"OneCharacter", "h"}, BadFormCase{"FiveCharacters", "hJ2Yk"},
                    BadFormCase{"PaddingSign", "hB=="}, BadFormCase{"CharacterOutsideAlphabet", "h-"},
                    BadFormCase{"BitsBeyondOneByte", "h/"}, BadFormCase{"BitsBeyondTwoBytes", "hJ/"}),
    CaseName());

// ---- the session text ----

TEST(SessionGuid, IsOneGuidInBraces) {
    const QString guid = QString::fromUtf16(SessionGuid);
    // 38 characters are the 36 of a GUID's hyphenated text plus the two braces; QUuid::fromString
    // gives a null uuid for text it cannot read.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith(u'{') && guid.endsWith(u'}'));
    EXPECT_FALSE(QUuid::fromString(guid).isNull());
}

} // namespace
