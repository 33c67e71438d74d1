#include "platform/text/Cp1250.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

TEST(Cp1250, SlovenianLettersRoundTrip) {
    const QString s = QString::fromUtf8("čšž ČŠŽ ćđ ĆĐ €");
    const QByteArray b = text::encodeCp1250(s);
    EXPECT_EQ(b, QByteArray("\xE8\x9A\x9E \xC8\x8A\x8E \xE6\xF0 \xC6\xD0 \x80"));
    EXPECT_EQ(text::decodeCp1250(b), s);
}

TEST(Cp1250, CharacterOutsideTheCodePageIsNamed) {
    try {
        text::encodeCp1250(QString::fromUtf8("ab€日"));
        // Reached only when encoding did not throw; the catch must find the refused code point
        // both as a value and in what() as U+ and hex.
        FAIL() << "expected CodePageError";
    } catch (const text::CodePageError& e) {
        EXPECT_EQ(e.character, U'日');
        EXPECT_NE(std::string(e.what()).find("U+65E5"), std::string::npos);
    }
}

TEST(Cp1250, UnassignedBytesDecodeToReplacement) {
    // A byte the page leaves unassigned decodes to U+FFFD instead of throwing.
    EXPECT_EQ(text::decodeCp1250(QByteArray("\x81", 1)), QString(QChar(0xFFFD)));
}

struct BestFitCase {
    const char* name;
    // Lets GoogleTest show a failing case by its name.
    friend void PrintTo(const BestFitCase& c, std::ostream* os) { *os << c.name; }
    QString typed;
    QByteArray expected;
};

class BestFit : public testing::TestWithParam<BestFitCase> {};

TEST_P(BestFit, ReplacesWhatTheCodePageLacks) {
    EXPECT_EQ(text::encodeCp1250BestFit(GetParam().typed), GetParam().expected);
}

// Best fit keeps what the page holds and drops accents it lacks. A letter typed with a combining
// mark becomes the page's precomposed letter. Look-alike letters, spaces, dashes and primes become
// ASCII. Each character it cannot fit becomes one '?': a surrogate pair counts as one character
// and a ligature is not split.
INSTANTIATE_TEST_SUITE_P(
    Cp1250, BestFit,
    testing::Values(
        BestFitCase{"InTheCodePage", QString::fromUtf8("čšž €„“"), QByteArray("\xE8\x9A\x9E \x80\x84\x93")},
        BestFitCase{"AccentTheCodePageLacks", QString::fromUtf8("ñÅǎ"), QByteArray("nAa")},
        BestFitCase{"LetterTypedWithCombiningMark", QString::fromUtf8("C\u030Ce\u0301"),
                    QByteArray("\xC8\xE9")},
        BestFitCase{"LoneCombiningMark", QString::fromUtf8("\u0301"), QByteArray("?")},
        BestFitCase{"LetterWithoutDecomposition", QString::fromUtf8("øØħı"), QByteArray("oOhi")},
        BestFitCase{"FullWidthLetter", QString::fromUtf8("Ａ"), QByteArray("A")},
        BestFitCase{"ThinSpace", QString::fromUtf8("1\u20092"), QByteArray("1 2")},
        BestFitCase{"MinusAndHyphens", QString::fromUtf8("\u2212\u2010\u2011"), QByteArray("---")},
        BestFitCase{"Primes", QString::fromUtf8("5\u2032 3\u2033"), QByteArray("5' 3\"")},
        BestFitCase{"NoFit", QString::fromUtf8("日本"), QByteArray("??")},
        BestFitCase{"LigatureIsOneCharacter", QString::fromUtf8("ﬁ"), QByteArray("?")},
        BestFitCase{"SurrogatePairIsOneCharacter", QString::fromUtf8("a😀b"), QByteArray("a?b")},
        BestFitCase{"LoneSurrogate", QString(QChar(0xD800)), QByteArray("?")},
        BestFitCase{"ZeroCharacter", QString(QChar(0)), QByteArray(1, '\0')}),
    CaseName());

TEST(Cp1250, BestFitAgreesWithExactForEveryCharacterOfTheCodePage) {
    // Every byte whose character is not U+FFFD must come back as that same byte, so best fit never
    // substitutes for a character the page holds exactly.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString ch = text::decodeCp1250(byte);
        if (ch == QString(QChar(0xFFFD)))
            continue;
        ASSERT_EQ(text::encodeCp1250BestFit(ch), byte) << "byte " << b;
    }
}

struct NearestCase {
    const char* name;
    friend void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }
    QString typed;
    QString expected;
};

class Nearest : public testing::TestWithParam<NearestCase> {};

// The result must also pass the exact encoder; comparing std::string values makes a failure print
// readable text.
TEST_P(Nearest, GivesTextTheCodePageHolds) {
    const QString got = text::nearestCp1250Text(GetParam().typed);
    EXPECT_EQ(got.toStdString(), GetParam().expected.toStdString());
    EXPECT_NO_THROW(text::encodeCp1250(got));
}

// Unlike best fit, the nearest text may grow: arrows become two or three ASCII characters, ½
// becomes 1/2 and the ligature becomes fi. é stays because the page holds it, è and û lose their
// accents, and £ becomes ?.
INSTANTIATE_TEST_SUITE_P(
    Cp1250, Nearest,
    testing::Values(
        NearestCase{"KeepsWhatTheCodePageHolds", QStringLiteral("Dobava v četrtek – 5 € „hitro“\r\n"),
                    QStringLiteral("Dobava v četrtek – 5 € „hitro“\r\n")},
        NearestCase{"Arrow", QStringLiteral("Dostava → zadaj"), QStringLiteral("Dostava -> zadaj")},
        NearestCase{"Arrows", QStringLiteral("a ← b ↔ c ⇒ d ⇐ e ⇔ f"), QStringLiteral("a <- b <-> c => d <= e <=> f")},
        NearestCase{"FractionAndLigature", QStringLiteral("½ kg, ﬁno"), QStringLiteral("1/2 kg, fino")},
        NearestCase{"AccentsTheCodePageLacks", QStringLiteral("Crème brûlée, £ 5"), QStringLiteral("Creme brulée, ? 5")},
        NearestCase{"LetterTypedWithCombiningMark", QStringLiteral("C\u030Ce"), QStringLiteral("Če")},
        NearestCase{"NoStandIn", QStringLiteral("日本 😀"), QStringLiteral("?? ?")},
        NearestCase{"LoneSurrogate", QString(QChar(0xD800)), QStringLiteral("?")},
        NearestCase{"LoneCombiningMark", QStringLiteral("\u0301"), QStringLiteral("?")}),
    CaseName());

// ---- text given as UTF-8 bytes

// What encodeCp1250 makes of a text, or the character it refuses.
struct Encoded {
    QByteArray bytes;
    std::optional<char32_t> refused;
    bool operator==(const Encoded&) const = default;
};

// Turns a CodePageError into a value, so the direct UTF-8 path and the path through QString
// compare with one ==, bytes and refusal alike.
template <class F> Encoded encoded(F&& encode) {
    try {
        return Encoded{encode(), std::nullopt};
    } catch (const text::CodePageError& e) {
        return Encoded{{}, e.character};
    }
}

Encoded fromUtf8(const QByteArray& utf8) {
    return encoded([&] { return text::encodeCp1250FromUtf8(utf8.constData(), utf8.size()); });
}

Encoded throughText(const QByteArray& utf8) {
    return encoded([&] { return text::encodeCp1250(QString::fromUtf8(utf8)); });
}

std::ostream& operator<<(std::ostream& os, const Encoded& e) {
    if (e.refused)
        return os << "refused U+" << std::hex << uint(*e.refused);
    return os << e.bytes.toHex().constData();
}

TEST(Cp1250, FromUtf8AgreesWithTheDecodedTextForEveryCharacterOfTheBasicPlane) {
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        // Surrogates written as if they were characters are bytes that UTF-8 does not allow.
        const char16_t unit = char16_t(cp);
        // For a surrogate the three bytes are built by hand. For 0xD800: 0xE0|0xD = 0xED,
        // 0x80|(0x360&0x3F) = 0xA0 and 0x80|0 = 0x80, the ED A0 80 of the EncodedSurrogate case.
        // The array is filled for every code point but used only for 0xD800 to 0xDFFF.
        const char surrogate[3] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        const QByteArray utf8 =
            cp >= 0xD800 && cp <= 0xDFFF ? QByteArray(surrogate, 3) : QString(QChar(unit)).toUtf8();
        ASSERT_EQ(fromUtf8("a" + utf8 + "z"), throughText("a" + utf8 + "z")) << "U+" << std::hex << uint(cp);
    }
}

struct Utf8Case {
    const char* name;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
    QByteArray utf8;
    Encoded expected;
};

class FromUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(FromUtf8, GivesWhatTheDecodedTextGives) {
    EXPECT_EQ(fromUtf8(GetParam().utf8), GetParam().expected);
    EXPECT_EQ(fromUtf8(GetParam().utf8), throughText(GetParam().utf8));
}

// Each form of malformed UTF-8 here is refused with U+FFFD as the character, as the reference path
// requires. A character beyond the basic plane is refused by its full code point, not by a
// surrogate half. A zero byte passes through as an ordinary character.
INSTANTIATE_TEST_SUITE_P(
    Cp1250, FromUtf8,
    testing::Values(
        Utf8Case{"Empty", QByteArray(), Encoded{QByteArray(), std::nullopt}},
        Utf8Case{"SlovenianLetters", QByteArray("\xC4\x8D\xC5\xA1\xC5\xBE \xE2\x82\xAC \xE2\x84\xA2"),
                 Encoded{QByteArray("\xE8\x9A\x9E \x80 \x99"), std::nullopt}},
        Utf8Case{"ZeroByte", QByteArray("a\0b", 3), Encoded{QByteArray("a\0b", 3), std::nullopt}},
        Utf8Case{"LetterTheCodePageLacks", QByteArray("ab\xC4\x80"), Encoded{{}, U'\u0100'}},
        Utf8Case{"CharacterBeyondTheBasicPlane", QByteArray("a\xF0\x9F\x98\x80"), Encoded{{}, U'\U0001F600'}},
        Utf8Case{"LoneContinuationByte", QByteArray("a\x80z"), Encoded{{}, U'\uFFFD'}},
        Utf8Case{"SequenceCutShort", QByteArray("a\xC4"), Encoded{{}, U'\uFFFD'}},
        Utf8Case{"OverlongZero", QByteArray("a\xC0\x80"), Encoded{{}, U'\uFFFD'}},
        Utf8Case{"EncodedSurrogate", QByteArray("\xED\xA0\x80"), Encoded{{}, U'\uFFFD'}}),
    CaseName());
