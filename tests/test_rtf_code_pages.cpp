// Notes from other editors: the code pages that RTF declares for its \'hh bytes, and the text of
// fields, read from files that word processors wrote and from small hand-made notes.
#include "platform/richtext/Rtf.h"

#include "tests/CaseName.h"
#include "tests/QStringPrinter.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>

using namespace richtext;

namespace {

// Loads the stored text into a fresh QTextDocument and returns what plainLines gives for it, so
// each reading starts from an empty document and nothing carries over between cases.
QStringList linesOf(const QString& stored) {
    QTextDocument d;
    setStoredText(d, stored);
    return plainLines(d);
}

// A stored note as the database gives it: RTF is ASCII, each byte one character.
QString fixture(const char* name) {
    QFile f(QStringLiteral(NOTE_FIXTURES "/%1").arg(QLatin1String(name)));
    // A fixture that cannot be opened is reported by name, but the test goes on: readAll then
    // gives an empty array, and the line checks that follow fail instead of crashing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    // fromLatin1 maps each byte to the code point of the same value, so raw high bytes reach the
    // RTF reader unchanged, and it alone decides their characters by the declared code page.
    return QString::fromLatin1(f.readAll());
}

struct FixtureCase {
    const char* name;
    friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    // Only these leading lines are compared; a fixture may hold more lines after them.
    QStringList firstLines;
};

class WordProcessorNote : public testing::TestWithParam<FixtureCase> {};

// The note reads right, and after it is written again as this program stores notes (any edit does
// that) it still does.
TEST_P(WordProcessorNote, ReadsRightAndStaysRightWhenStoredAgain) {
    const QString stored = fixture(GetParam().file);
    const QStringList lines = linesOf(stored);
    // Guards the mid() below: a reading with fewer lines than expected fails here instead of
    // comparing against a shorter list.
    ASSERT_GE(lines.size(), GetParam().firstLines.size());
    EXPECT_EQ(lines.mid(0, GetParam().firstLines.size()), GetParam().firstLines);

    QTextDocument d;
    setStoredText(d, stored);
    // Writes the document back with toRtf and reads that again; every line must match the first
    // reading, so a code page or field result lost on writing shows up here.
    EXPECT_EQ(linesOf(toRtf(d)), lines);
}

// Each list serves two fixtures of the same note written by different programs, so both must give
// the same first lines.
const QStringList latin = {QStringLiteral("Crème brûlée, ½ kg, £ 5"), QStringLiteral("Več na spletni strani.")};
const QStringList slovenian = {QStringLiteral("Dostava v četrtek, Šmarje → Žalec"), QStringLiteral("Вода 5 l")};

INSTANTIATE_TEST_SUITE_P(Rtf, WordProcessorNote,
                         testing::Values(FixtureCase{"AbiWordWesternCodePageAndFieldResult", "abiword-latin.rtf", latin},
                                         FixtureCase{"AbiWordUnicode", "abiword-slovenian.rtf", slovenian},
                                         FixtureCase{"LibreOfficeWestern", "libreoffice-latin.rtf", latin},
                                         FixtureCase{"LibreOfficeUnicode", "libreoffice-slovenian.rtf", slovenian}),
                         CaseName());

// A stored note and its text as read, its lines joined by "|".
struct StoredText {
    const char* name;
    friend void PrintTo(const StoredText& c, std::ostream* os) { *os << c.name; }
    QString stored;
    QString text;
};

// The declared code page, not the bytes, picks the characters: the same \'e8 reads as è or as č
// depending on what is in force at that point.
class DeclaredCodePage : public testing::TestWithParam<StoredText> {};

// Joining with '|' lets one string check both the text and where the lines break.
TEST_P(DeclaredCodePage, DecidesWhatTheBytesAre) { EXPECT_EQ(linesOf(GetParam().stored).join(u'|'), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Rtf, DeclaredCodePage,
    testing::Values(
        StoredText{"NoneDeclaredIsTheDatabasesCodePage", "{\\rtf1 \\'e8\\'9a\\'9e}", "čšž"},
        StoredText{"DocumentCodePage", "{\\rtf1\\ansi\\ansicpg1252 Cr\\'e8me \\'bd \\'a3}", "Crème ½ £"},
        StoredText{"WesternFontInACentralEuropeanDocument",
                     "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0 br\\'fbl\\'e9e}",
                     "brûlée"},
        StoredText{"CentralEuropeanFontInAWesternDocument",
                     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset238 Tahoma;}}"
                     "\\f0 \\'e8 {\\f1 \\'e8}\\'e8}",
                     "è čè"},
        StoredText{"CyrillicFont", "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f2\\fcharset204 Arial;}}\\f2 \\'c2\\'ee\\'e4\\'e0}",
                     "Вода"},
        StoredText{"DefaultFontGivesTheCodePage",
                     "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset238 A;}{\\f1\\fcharset161 B;}}\\'e1\\'e2}", "αβ"},
        StoredText{"FontCodePageOverCharacterSet",
                     "{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1251 A;}{\\f1\\cpg1251\\fcharset0 B;}}\\f0\\'c2{\\f1\\'c2}}", "ВВ"},
        StoredText{"FontTableWithoutGroups",
                     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss\\fcharset238 Arial;\\f1\\fcharset0 B;}\\f0\\'e8\\f1\\'e8}",
                     "čè"},
        StoredText{"DoubleByteCodePage", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'93\\'fa\\'96\\'7b!}", "日本!"},
        StoredText{"DoubleByteLeadByteAlone", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 a\\'93 b}", "a b"},
        StoredText{"UnknownCodePageKeepsTheDefault", "{\\rtf1\\ansi\\ansicpg99999 \\'e8}", "č"},
        StoredText{"UnknownCharacterSet", "{\\rtf1\\ansicpg1252{\\fonttbl{\\f0\\fcharset99 A;}}\\f0\\'e8}", "è"},
        StoredText{"StandInAfterUnicodeIsNotDecoded", "{\\rtf1\\ansicpg1252\\uc1 Ve\\u269\\'3f na}", "Več na"},
        StoredText{"FontNamesAreNoText", "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset238 Tahoma{\\*\\falt T};}}a}", "a"}),
    CaseName());

class Field : public testing::TestWithParam<StoredText> {};

TEST_P(Field, ShowsItsResultAndNothingElseOptional) { EXPECT_EQ(linesOf(GetParam().stored).join(u'|'), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Rtf, Field,
    testing::Values(
        StoredText{"OptionalResult",
                  "{\\rtf1 Ve\\uc0\\u269  na {\\field{\\*\\fldinst {HYPERLINK \"https://x\"}}{\\*\\fldrslt{spletni strani}}}.}",
                  "Več na spletni strani."},
        StoredText{"PlainResult", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt klik}} tu}", "klik tu"},
        StoredText{"OtherOptionalGroupsSkipped", "{\\rtf1 a{\\*\\generator X;}{\\*\\unknown b{c}}d}", "ad"},
        StoredText{"StarBeforeText", "{\\rtf1 a{\\*b}c}", "ac"},
        StoredText{"StarBeforeGroup", "{\\rtf1 a{\\*{b}x}c}", "ac"},
        StoredText{"StarAlone", "{\\rtf1 a{\\*}b\\*}", "ab"}),
    CaseName());

} // namespace
