// RTF of notes: the writer, the tolerant reader, and notes that are not RTF.
#include "platform/richtext/Rtf.h"

#include "tests/CaseName.h"
#include "tests/QStringPrinter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace richtext;

namespace {

// A run of text with its look, as a test compares it.
struct Run {
    // Sizes are given in points and kept as pixels at 96 pixels an inch, qRound(p * 4 / 3): 14
    // points gives 18.67, rounded to 19. The defaults of 0 points and an invalid colour stand for
    // the document's own defaults.
    Run(const char* t, bool b = false, bool i = false, bool u = false, qreal p = 0, QColor c = {})
        : text(QString::fromUtf8(t)), bold(b), italic(i), underline(u), pixels(qRound(p * 4 / 3)), colour(c) {}
    // Built from a fragment read out of a document; runsOf sets its size and colour afterwards.
    Run(const QString& t, bool b, bool i, bool u) : text(t), bold(b), italic(i), underline(u) {}
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int pixels = 0; // the pixels it shows in at 96 pixels an inch; 0: the document's default size
    QColor colour;    // invalid: the default colour

    // All six fields must match, so a run that differs only in size or colour fails the
    // comparison.
    bool operator==(const Run& o) const {
        return text == o.text && bold == o.bold && italic == o.italic && underline == o.underline &&
               pixels == o.pixels && colour == o.colour;
    }
    // Lets gtest print a failing run as its text, its look, its size in pixels and its colour
    // name.
    friend void PrintTo(const Run& r, std::ostream* os) {
        *os << '"' << r.text.toStdString() << '"' << (r.bold ? " bold" : "") << (r.italic ? " italic" : "")
            << (r.underline ? " underline" : "") << " " << r.pixels << "px "
            << (r.colour.isValid() ? r.colour.name().toStdString() : "default");
    }
};

using Paragraphs = std::vector<std::vector<Run>>;

// The pixels a run shows in at 96 pixels an inch, whether its size is set in points or pixels.
int pixelsOf(const QTextCharFormat& f) {
    // An explicit pixel size wins; otherwise the point size is converted, so 8.5 points gives
    // qRound(11.33) = 11.
    if (f.hasProperty(QTextFormat::FontPixelSize))
        return f.intProperty(QTextFormat::FontPixelSize);
    return qRound(f.fontPointSize() * 4 / 3);
}

// The runs of each paragraph; a size that shows as the default does counts as the default.
Paragraphs runsOf(const QTextDocument& document) {
    Paragraphs out;
    // With prepare's 10-point font this is qRound(13.33) = 13, so a run of 13 pixels reads as 0
    // and equals a Run built without a size.
    const int defaultPixels = qRound(document.defaultFont().pointSizeF() * 4 / 3);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        std::vector<Run> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Any weight above Medium counts as bold.
            Run r{it.fragment().text(), f.fontWeight() > QFont::Medium, f.fontItalic(), f.fontUnderline()};
            r.pixels = pixelsOf(f) == defaultPixels ? 0 : pixelsOf(f);
            // Only a colour the format sets counts; without one the colour stays invalid, meaning
            // the default.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                r.colour = f.foreground().color();
            runs.push_back(r);
        }
        out.push_back(runs);
    }
    return out;
}

// Gives the tests one known 10-point default, which the writer puts out as \fs20 because RTF
// counts sizes in half-points.
void prepare(QTextDocument& document) { document.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10)); }

// Applies each look to one format in order, so add(c, t, bold, italic) inserts bold italic text
// and add(c, t) inserts text in the default format.
void add(QTextCursor& c, const QString& text, auto&&... look) {
    QTextCharFormat f;
    (look(f), ...);
    c.insertText(text, f);
}
const auto bold = [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); };
const auto italic = [](QTextCharFormat& f) { f.setFontItalic(true); };
const auto underline = [](QTextCharFormat& f) { f.setFontUnderline(true); };
auto points(qreal p) {
    return [p](QTextCharFormat& f) { f.setFontPointSize(p); };
}
auto colour(QColor c) {
    return [c](QTextCharFormat& f) { f.setForeground(c); };
}

// Only code units up to 0x7E pass. Carriage return and line feed are below that anyway, and
// control characters below the space are not rejected.
bool isAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0x7E && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

// Checks the writer's exact output for a plain run followed by a bold one: a single \b switches
// bold on for the rest of the paragraph.
TEST(RtfWriter, WritesWhatARichTextEditorStores) {
    QTextDocument d;
    prepare(d);
    QTextCursor c(&d);
    add(c, QStringLiteral("Navadno "));
    add(c, QStringLiteral("krepko"), bold);
    EXPECT_EQ(toRtf(d), QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1060{\\fonttbl{\\f0\\fnil\\fcharset238 "
                                       "Tahoma;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 Navadno \\b krepko\\par\r\n}"));
}

TEST(RtfWriter, EmptyDocumentIsOneEmptyParagraph) {
    QTextDocument d;
    prepare(d);
    const QString rtf = toRtf(d);
    // Even an empty document ends with a closing \par, and reading it back gives one empty block,
    // not two.
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\fs20\\par\r\n}"))) << rtf.toStdString();
    QTextDocument back;
    setStoredText(back, rtf);
    EXPECT_EQ(back.toPlainText(), QString());
    EXPECT_EQ(back.blockCount(), 1);
}

// Mixes characters inside and outside the code page, characters beyond the basic plane, a tab, a
// line separator and a no-break space. Reading the output back must give the same runs and text,
// and writing it again must give the same RTF.
TEST(RtfWriter, SlovenianTextRoundTripsWithItsFormatting) {
    QTextDocument d;
    prepare(d);
    QTextCursor c(&d);
    add(c, QStringLiteral("Dobava v četrtek, "));
    add(c, QStringLiteral("nujno!"), bold);
    add(c, QStringLiteral(" Žal brez "));
    add(c, QStringLiteral("šumnikov ČŠŽ"), italic, underline);
    c.insertBlock();
    add(c, QStringLiteral("Rdeča opomba"), colour(QColor(255, 0, 0)), points(14));
    add(c, QStringLiteral(" in modra {zavita} \\ pot"), colour(QColor(0, 0, 200)), bold, italic);
    c.insertBlock();
    c.insertBlock(); // an empty paragraph between
    add(c, QStringLiteral("Cena: 12,50 € – ¼ kosa, 日本, 😀, \tzamik"), points(8.5));
    add(c, QString(QChar(QChar::LineSeparator)) + QStringLiteral("nova vrstica") + QChar(QChar::Nbsp) + "x");

    const QString rtf = toRtf(d);
    EXPECT_TRUE(isAscii(rtf)) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'e8etrtek"))) << "č in code page 1250";
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u188?"))) << "¼ is not in code page 1250";
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u26085?\\u26412?"))) << "日本";
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u-10179?\\u-8704?"))) << "a surrogate pair";

    QTextDocument back;
    prepare(back);
    setStoredText(back, rtf);
    EXPECT_EQ(runsOf(back), runsOf(d));
    EXPECT_EQ(back.toPlainText(), d.toPlainText());
    // Writing what was read must reproduce the RTF exactly, so the reader loses nothing that the
    // writer puts out.
    EXPECT_EQ(toRtf(back), rtf);
}

// The editor's font is set in pixels, so the writer has to convert. 11 pixels are 8.25 points,
// written as \fs16, and 19 pixels are 14.25 points, written as \fs28.
TEST(RtfWriter, AnEditorsPixelFontKeepsItsSizeThroughTheStoredNote) {
    QFont editorFont(QStringLiteral("Tahoma"));
    editorFont.setPixelSize(11);
    QTextDocument d;
    d.setDefaultFont(editorFont);
    QTextCursor c(&d);
    add(c, QStringLiteral("Navadno "));
    QTextCharFormat big;
    big.setProperty(QTextFormat::FontPixelSize, 19);
    c.insertText(QStringLiteral("veliko"), big);
    const QString rtf = toRtf(d);
    EXPECT_TRUE(rtf.contains(QLatin1String("\\pard\\f0\\fs16 Navadno \\fs28 veliko"))) << rtf.toStdString();

    QTextDocument back;
    back.setDefaultFont(editorFont);
    setStoredText(back, rtf);
    QTextCursor at(&back);
    at.setPosition(3);
    // Position 3 falls in the plain run and position 10 in the large one, and each must show at
    // the pixels it had before writing.
    EXPECT_EQ(pixelsOf(at.charFormat()), 11) << "the editor's own size";
    at.setPosition(10);
    EXPECT_EQ(pixelsOf(at.charFormat()), 19);
    EXPECT_EQ(toRtf(back), rtf) << "written again, the same sizes";
}

// name labels the case when gtest prints it.
struct SizeCase {
    const char* name;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
    const char* size; // the control word
    int pixels;       // what it shows in
};

class WrittenSize : public testing::TestWithParam<SizeCase> {};

// Notes written by other editors and by older versions show at the size they were written in, as
// a screen of 96 pixels an inch shows it, and keep that size when written again.
TEST_P(WrittenSize, ShowsAsWrittenAndIsWrittenBackTheSame) {
    // %1 is replaced by the size control word, placed after \f0 so that it applies to the word
    // Besedilo.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\pard\\f0%1 Besedilo\\par}")
                            .arg(QLatin1String(GetParam().size));
    QTextDocument d;
    prepare(d);
    setStoredText(d, rtf);
    QTextCursor at(&d);
    at.setPosition(2);
    EXPECT_EQ(pixelsOf(at.charFormat()), GetParam().pixels);
    // The same control word must be written back, so \fs17 stays \fs17 and is not moved to a whole
    // point.
    EXPECT_TRUE(toRtf(d).contains(QLatin1String(GetParam().size) + QLatin1String(" Besedilo"))) << toRtf(d).toStdString();
}

// \fsN gives N half-points, shown at qRound(N / 2 * 4 / 3) pixels: \fs24 is 12 points, or 16
// pixels, and \fs2 is 1 point, or qRound(1.33) = 1 pixel.
INSTANTIATE_TEST_SUITE_P(Rtf, WrittenSize,
                         testing::Values(SizeCase{"OlderVersionsEightPoints", "\\fs16", 11},
                                         SizeCase{"EightAndAHalfPoints", "\\fs17", 11},
                                         SizeCase{"TenPoints", "\\fs20", 13},
                                         SizeCase{"TwelvePoints", "\\fs24", 16},
                                         SizeCase{"SmallestSize", "\\fs2", 1}),
                         CaseName());

TEST(RtfReader, ReadsTheFormattingOfARichTextEditor) {
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1060{\\fonttbl{\\f0\\fswiss\\fcharset238 Tahoma;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs20 Navadno \\b krepko\\b0  "
        "\\i po\\'9aevno\\i0  \\ul pod\\'e8rtano\\ulnone  \\cf1\\fs28 rde\\'e8e\\cf0\\fs20\\par\r\n"
        "\\plain Druga vrstica\\par\r\n}\r\n");
    QTextDocument d;
    prepare(d);
    setStoredText(d, rtf);
    const Paragraphs expected = {
        {{"Navadno "}, {"krepko", true}, {" "}, {"poševno", false, true}, {" "}, {"podčrtano", false, false, true},
         {" "}, {"rdeče", false, false, false, 14, QColor(255, 0, 0)}},
        {{"Druga vrstica"}},
    };
    // The runs at \fs20 match the 10-point default and so compare as size 0, while \fs28 gives 14
    // points, which is 19 pixels.
    EXPECT_EQ(runsOf(d), expected);
}

struct ReadCase {
    const char* name;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
    QString stored;
    QStringList lines;
};

class Reading : public testing::TestWithParam<ReadCase> {};

// Each case is read twice, into a document and as text alone, and both must give the same lines;
// the text alone joins them with CRLF.
TEST_P(Reading, GivesTheTextAndNoCode) {
    QTextDocument d;
    prepare(d);
    setStoredText(d, GetParam().stored);
    EXPECT_EQ(plainLines(d), GetParam().lines);
    EXPECT_EQ(plainTextOf(GetParam().stored), GetParam().lines.join(QLatin1String("\r\n"))) << "read without a document";
}

// Ten thousand nested groups around x, then y at the top level: x is expected to be dropped and
// only y kept.
const QString deep = QStringLiteral("{\\rtf1 ") + QString(10000, QLatin1Char('{')) + QStringLiteral("x") +
                     QString(10000, QLatin1Char('}')) + QStringLiteral("y}");

// A note that does not start as RTF is read as plain text with any line ending. Anything after the
// closing brace, unknown groups, pictures and binary data give no text, and broken input is read
// as far as it goes.
INSTANTIATE_TEST_SUITE_P(
    Rtf, Reading,
    testing::Values(
        ReadCase{"PlainNoteFromTheServer", "Potrjeno, dobava v februarju.", {"Potrjeno, dobava v februarju."}},
        ReadCase{"PlainNoteWithLines", "Prva\r\nDruga\nTretja\rČetrta", {"Prva", "Druga", "Tretja", "Četrta"}},
        ReadCase{"PlainNoteThatLooksLikeCode", "\\b ni RTF {x}", {"\\b ni RTF {x}"}},
        // Found by fuzzing: the text read alone kept the no-break spaces that a document shows as
        // spaces.
        ReadCase{"PlainNoteWithNoBreakSpacesAndSeparators", QStringLiteral("{ns a\u00A0b\u2028c\u2029d"),
                 {"{ns a b", "c", "d"}},
        ReadCase{"Empty", "", {""}},
        ReadCase{"LeadingWhiteSpace", "  \r\n{\\rtf1 a}", {"a"}},
        ReadCase{"UnknownGroupsSkipped",
                 "{\\rtf1{\\*\\generator Msftedit;}{\\stylesheet{\\s0 Normal;}}{\\info{\\author Janez}}"
                 "{\\*\\unknownthing {nested} text}Besedilo\\par}",
                 {"Besedilo"}},
        ReadCase{"PictureSkipped", "{\\rtf1 A{\\pict\\wmetafile8 0a0b0c{\\*\\blipuid 1f}}B}", {"AB"}},
        ReadCase{"FieldShowsItsResult",
                 "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt klik}}}", {"klik"}},
        ReadCase{"EscapedSymbols", "{\\rtf1 \\{x\\}\\\\ a\\-b}", {"{x}\\ ab"}},
        ReadCase{"CodePageBytes", "{\\rtf1 \\'e8\\'9a\\'9e\\'c8\\'8a\\'8e \\'80}", {"čšžČŠŽ €"}},
        ReadCase{"BrokenHexByte", "{\\rtf1 a\\'zzb\\'e}", {"azzbe"}},
        ReadCase{"UnicodeWithStandIns", "{\\rtf1\\uc1 \\u269?\\u-10179?\\u-8704? x\\uc2\\u382\\'9ez y}",
                 {"č😀 xž y"}},
        ReadCase{"UnicodeWithoutStandIns", "{\\rtf1\\uc0\\u269 a}", {"ča"}},
        ReadCase{"LoneSurrogate", "{\\rtf1 a\\u-10179?b}", {QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + "b"}},
        // The document's marks of objects and frames are no text: the first came back lost
        // when the note was written again (found by fuzzing the reader).
        ReadCase{"ObjectAndFrameMarks", "{\\rtf1 a\\u-4?b\\u-560?c\\u-559?d}",
                 {QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd")}},
        ReadCase{"ClosingParMakesNoParagraph", "{\\rtf1 a\\par b\\par\r\n}", {"a", "b"}},
        ReadCase{"EmptyLastParagraphKept", "{\\rtf1 a\\par\\par }", {"a", ""}},
        ReadCase{"LineBreaksAndTabs", "{\\rtf1 a\\tab b\\line c\\~d\\emdash e}", {"a\tb", "c d—e"}},
        ReadCase{"TextAfterTheDocumentIgnored", "{\\rtf1 a}\\b garbage", {"a"}},
        ReadCase{"UnclosedGroups", "{\\rtf1 a{\\b b", {"ab"}},
        ReadCase{"StrayClosingBrace", "{\\rtf1 a}}b", {"a"}},
        ReadCase{"DeepNestingSkipped", deep, {"y"}},
        ReadCase{"HugeNumbers", "{\\rtf1\\fs99999999999999999 a\\cf99999999999 b\\uc99999999999 c}", {"abc"}},
        ReadCase{"LongControlWord", QStringLiteral("{\\rtf1 a\\") + QString(5000, QLatin1Char('x')) + " b}", {"ab"}},
        ReadCase{"BinaryDataSkipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", {"ab"}},
        ReadCase{"ColourOutsideTheTable", "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf7 a}", {"a"}},
        ReadCase{"BackslashAtTheEnd", "{\\rtf1 a\\", {"a"}}),
    CaseName());

// The text layout slows down far beyond the number of lines in one paragraph: a paragraph takes
// at most 1024 line breaks, and the next one starts a new paragraph, which looks the same.
TEST(RtfReader, ManyLineBreaksAreSpreadOverParagraphsAndAllKept) {
    // The counts sit on both sides of 1024: the last break that fits in one paragraph, the first
    // that starts another, and many paragraphs.
    for (const int breaks : {1023, 1024, 1025, 3000}) {
        QString rtf = QStringLiteral("{\\rtf1 a");
        for (int k = 0; k < breaks; ++k)
            rtf += QStringLiteral("\\line ");
        rtf += QStringLiteral("}");
        QTextDocument d;
        setStoredText(d, rtf);
        EXPECT_EQ(plainLines(d).size(), breaks + 1) << breaks;
        // A paragraph holds up to 1024 breaks and the break between two paragraphs uses one more,
        // so n paragraphs hold 1025n - 1. Thus 3000 breaks need 3 blocks, and 3000 / 1025 + 1 = 3.
        EXPECT_EQ(d.blockCount(), breaks / 1025 + 1) << breaks;
        // The text read alone keeps one CRLF per break, however the document split them into
        // paragraphs.
        EXPECT_EQ(plainTextOf(rtf).count(QLatin1String("\r\n")), breaks) << breaks;
        QTextDocument back;
        setStoredText(back, toRtf(d));
        EXPECT_EQ(plainLines(back), plainLines(d)) << breaks;
    }
}

// A note of 4 MiB: unit repeated behind "{\rtf1 " (notes that took the reader more than 10 s when
// fuzzed under the sanitizers).
QString largeNote(const QString& unit) {
    // Appends only whole units while the note stays within 4 * 1024 * 1024 characters; reserving
    // once keeps the repeated appends from reallocating.
    QString note = QStringLiteral("{\\rtf1 ");
    note.reserve(4 * 1024 * 1024 + unit.size());
    while (note.size() + unit.size() <= 4 * 1024 * 1024)
        note += unit;
    return note;
}

TEST(RtfReader, NotesOfMegabytesOfBreaks) {
    const QString paragraphs = largeNote(QStringLiteral("\\par \\par \\par \\par \\par \\par \\par \\par \\par "
                                                        "\\%ar \\par \\par \\par "));
    // With p paragraph marks the text has p - 1 line ends, because the last mark closes its
    // paragraph without starting another.
    const QString text = plainTextOf(paragraphs);
    EXPECT_EQ(text.count(QLatin1String("\r\n")), paragraphs.count(QLatin1String("\\par")) - 1)
        << "the closing mark of the last paragraph makes none";
    // The text may never be longer than the note it came from.
    EXPECT_LE(text.size(), paragraphs.size());

    const QString lines = largeNote(QStringLiteral("\\e \\line \\line \\line \\line \\line \\line \\line "));
    QTextDocument d;
    setStoredText(d, lines);
    // Every \line adds one line, whichever paragraph it falls in, and the text read alone matches
    // the document's lines.
    EXPECT_EQ(plainLines(d).size(), lines.count(QLatin1String("\\line")) + 1);
    EXPECT_EQ(plainTextOf(lines), plainLines(d).join(QLatin1String("\r\n")));
}

TEST(RtfReader, ColourOutsideTheTableIsTheDefault) {
    QTextDocument d;
    prepare(d);
    setStoredText(d, QStringLiteral("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf7 a\\cf1 b}"));
    // \cf7 names no entry of the one-colour table, so a keeps the default colour, while \cf1 picks
    // the table's colour.
    const Paragraphs expected = {{{"a"}, {"b", false, false, false, 0, QColor(1, 2, 3)}}};
    EXPECT_EQ(runsOf(d), expected);
}

TEST(RtfReader, ReplacesWhatTheDocumentHeld) {
    QTextDocument d;
    prepare(d);
    d.setPlainText(QStringLiteral("staro\nbesedilo"));
    setStoredText(d, QStringLiteral("{\\rtf1 novo}"));
    EXPECT_EQ(d.toPlainText(), QStringLiteral("novo"));
    // Reading replaces the whole content and leaves nothing to undo.
    EXPECT_FALSE(d.isUndoAvailable());
}

TEST(RtfReader, TextIsNeverLongerThanTheInput) {
    // Every character of the text comes from at least one character of the input.
    const QString rtf = QStringLiteral("{\\rtf1 ") + QString(2000, QLatin1Char('{')) +
                        QStringLiteral("\\par\\tab\\u269?\\'e8\\~") + QString(2000, QLatin1Char('}')) + "}";
    QTextDocument d;
    setStoredText(d, rtf);
    // characterCount also counts the final paragraph mark, yet even with two thousand nested
    // groups it must stay within the input's length.
    EXPECT_LE(d.characterCount(), rtf.size());
}

// Paragraphs are joined with CRLF and formatting is dropped; plain text passes through unchanged,
// and an empty note gives an empty string.
TEST(PlainText, OfAStoredNote) {
    EXPECT_EQ(plainTextOf(QStringLiteral("{\\rtf1 Prva \\b vrstica\\b0\\par Druga\\par}")),
              QStringLiteral("Prva vrstica\r\nDruga"));
    EXPECT_EQ(plainTextOf(QStringLiteral("Navadno besedilo\r\nz vrsticami")),
              QStringLiteral("Navadno besedilo\r\nz vrsticami"));
    EXPECT_EQ(plainTextOf(QString()), QString());
}

} // namespace

namespace {

struct OneLineCase {
    const char* name;
    friend void PrintTo(const OneLineCase& c, std::ostream* os) { *os << c.name; }
    QString stored;
    QString expected;
};

class OneLine : public testing::TestWithParam<OneLineCase> {};

// The note must fit on one line: in the Rtf case the empty paragraph and the extra space become a
// single space, and a trailing break adds nothing.
TEST_P(OneLine, ShowsTheNoteForAListOfOrders) { EXPECT_EQ(oneLineTextOf(GetParam().stored), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    PlainText, OneLine,
    testing::Values(
        OneLineCase{"Rtf", QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Tahoma;}}\\pard Dobava v "
                                          "\\b \\'e8etrtek\\b0\\par\\par  do 10h \\par}"),
                    QStringLiteral("Dobava v četrtek do 10h")},
        OneLineCase{"ServersPlainText", QStringLiteral("Potrjeno.\r\nDobava 3. 5.\r\n"),
                    QStringLiteral("Potrjeno. Dobava 3. 5.")},
        OneLineCase{"Empty", QString(), QString()},
        OneLineCase{"UnknownGroupsAreNotShown",
                    QStringLiteral("{\\rtf1{\\*\\generator Pisalo 1.0;}{\\info{\\author X}}Besedilo\\par}"),
                    QStringLiteral("Besedilo")}),
    CaseName());

} // namespace
