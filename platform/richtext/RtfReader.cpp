#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CodePages.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <climits>
#include <vector>

namespace richtext {
namespace {

// Limits on what a note may make the reader build.
constexpr int kMaxDepth = 64;          // nested groups; deeper ones are skipped whole
constexpr int kMaxColours = 256;       // entries of the colour table
constexpr int kMaxWordLength = 32;     // letters of a control word; longer words are ignored
constexpr int kMaxParameterDigits = 9; // digits of a control word's number; more are ignored
constexpr int kMaxFonts = 1024;        // entries of the font table
// Line breaks in one paragraph: the text layout slows down far more than in step with a paragraph's
// lines (a note of 700,000 line breaks in paragraphs of 4096 lines took minutes to show, in
// paragraphs of 1024 lines under a second), so a further line break starts a new paragraph, which
// looks the same.
constexpr int kMaxLinesInParagraph = 1024;

// The code page of \'hh bytes when the note declares none: the one the database keeps text in.
constexpr int kDefaultCodePage = 1250;

enum class Destination { Text, ColourTable, FontTable, Skip };

struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // 0: the document's default size
    int colour = 0;     // 0: the default colour
    int fallbackLength = 1; // \uc: characters that stand in for a \u character
    int font = -1;          // \f: the font, -1 for the document's default font
    Destination destination = Destination::Text;
};

// Groups whose content is never text. Any group that starts with \* is skipped too.
const QSet<QString>& skippedDestinations() {
    static const QSet<QString> names = {
        QStringLiteral("stylesheet"),   QStringLiteral("info"),
        QStringLiteral("pict"),       QStringLiteral("object"),       QStringLiteral("header"),
        QStringLiteral("headerl"),    QStringLiteral("headerr"),      QStringLiteral("headerf"),
        QStringLiteral("footer"),     QStringLiteral("footerl"),      QStringLiteral("footerr"),
        QStringLiteral("footerf"),    QStringLiteral("footnote"),     QStringLiteral("fldinst"),
        QStringLiteral("listtable"),  QStringLiteral("listoverridetable"), QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),    QStringLiteral("generator"),    QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),  QStringLiteral("filetbl"),      QStringLiteral("pgdsctbl"),
        QStringLiteral("nonshppict"), QStringLiteral("shpinst"),      QStringLiteral("annotation"),
        QStringLiteral("atnid"),      QStringLiteral("atnauthor"),    QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),    QStringLiteral("xe"),           QStringLiteral("tc"),
        QStringLiteral("txe"),        QStringLiteral("rxe"),          QStringLiteral("comment"),
        QStringLiteral("title"),      QStringLiteral("subject"),      QStringLiteral("author"),
        QStringLiteral("operator"),   QStringLiteral("keywords"),     QStringLiteral("doccomm"),
        QStringLiteral("userprops"),  QStringLiteral("private"),      QStringLiteral("objdata"),
    };
    return names;
}

// Control words that stand for one character.
const QHash<QString, char16_t>& characterWords() {
    static const QHash<QString, char16_t> words = {
        {QStringLiteral("line"), QChar::LineSeparator}, {QStringLiteral("tab"), u'\t'},
        {QStringLiteral("cell"), u'\t'},                {QStringLiteral("emdash"), u'\u2014'},
        {QStringLiteral("endash"), u'\u2013'},          {QStringLiteral("lquote"), u'\u2018'},
        {QStringLiteral("rquote"), u'\u2019'},          {QStringLiteral("ldblquote"), u'\u201C'},
        {QStringLiteral("rdblquote"), u'\u201D'},       {QStringLiteral("bullet"), u'\u2022'},
        {QStringLiteral("emspace"), u'\u2003'},         {QStringLiteral("enspace"), u'\u2002'},
        {QStringLiteral("qmspace"), u'\u2005'},
    };
    return words;
}

bool isUnderlineOn(const QString& word) {
    static const QSet<QString> words = {
        QStringLiteral("uld"),      QStringLiteral("uldash"),     QStringLiteral("uldashd"),
        QStringLiteral("uldashdd"), QStringLiteral("uldb"),       QStringLiteral("ulhwave"),
        QStringLiteral("ulldash"),  QStringLiteral("ulth"),       QStringLiteral("ulthd"),
        QStringLiteral("ulthdash"), QStringLiteral("ulthdashd"),  QStringLiteral("ulthdashdd"),
        QStringLiteral("ulthldash"), QStringLiteral("ululdbwave"), QStringLiteral("ulw"),
        QStringLiteral("ulwave"),
    };
    return words.contains(word);
}

bool isLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int hexValue(QChar c) {
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - u'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - u'A' + 10;
    return -1;
}

class Reader {
public:
    // Reads into a document.
    Reader(QTextDocument& document, const QString& in) : m_in(in), m_cursor(&document) {}
    // Reads only the text, as the document's plain text would be: paragraphs end with LF, line
    // breaks are U+2028, no-break spaces are spaces.
    Reader(QString& text, const QString& in) : m_in(in), m_text(&text) {}

    void read() {
        if (!m_text)
            m_cursor.beginEditBlock();
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        while (i < n && !m_finished) {
            const QChar c = m_in.at(i);
            if (c == QLatin1Char('{')) {
                ++i;
                openGroup();
            } else if (c == QLatin1Char('}')) {
                ++i;
                closeGroup();
            } else if (c == QLatin1Char('\\')) {
                i = control(i);
            } else {
                ++i;
                if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                    resolveStar();
                    character(c, true);
                }
            }
        }
        flush();
        // A rich-text editor closes its last paragraph with \par too: that mark makes no paragraph.
        if (m_text) {
            if (m_lastBlockFromPar)
                m_text->chop(1);
            return;
        }
        if (m_lastBlockFromPar && m_cursor.block().length() == 1)
            m_cursor.deletePreviousChar();
        m_cursor.endEditBlock();
    }

private:
    bool skipping() const { return m_overflow > 0 || m_state.destination == Destination::Skip; }

    void openGroup() {
        resolveStar();
        m_fallbackLeft = 0;
        m_lead = 0;
        if (m_overflow > 0 || int(m_stack.size()) >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
    }

    void closeGroup() {
        m_starPending = false;
        m_fallbackLeft = 0;
        m_lead = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.empty())
            return; // a stray brace
        if (m_state.destination == Destination::Text)
            flush();
        m_state = m_stack.back();
        m_stack.pop_back();
        if (m_stack.empty())
            m_finished = true; // the document's own group is closed: the rest is not RTF
    }

    // Reads the control word or symbol at i (a backslash); returns the index after it.
    qsizetype control(qsizetype i) {
        const qsizetype n = m_in.size();
        if (i + 1 >= n)
            return n;
        const QChar d = m_in.at(i + 1);
        if (isLetter(d)) {
            qsizetype j = i + 1;
            while (j < n && isLetter(m_in.at(j)))
                ++j;
            const QString word = m_in.mid(i + 1, j - i - 1);
            bool hasParameter = false;
            bool negative = false;
            qint64 parameter = 0;
            if (j < n && m_in.at(j) == QLatin1Char('-') && j + 1 < n && isDigit(m_in.at(j + 1))) {
                negative = true;
                ++j;
            }
            int digits = 0;
            while (j < n && isDigit(m_in.at(j))) {
                if (digits++ < kMaxParameterDigits)
                    parameter = parameter * 10 + (m_in.at(j).unicode() - u'0');
                hasParameter = true;
                ++j;
            }
            if (negative)
                parameter = -parameter;
            if (j < n && m_in.at(j) == QLatin1Char(' '))
                ++j;
            if (word.size() <= kMaxWordLength)
                j = controlWord(word, hasParameter, parameter, j);
            return j;
        }
        if (d != QLatin1Char('*'))
            resolveStar();
        switch (d.unicode()) {
        case u'\'': {
            const int hi = i + 2 < n ? hexValue(m_in.at(i + 2)) : -1;
            const int lo = i + 3 < n ? hexValue(m_in.at(i + 3)) : -1;
            if (hi < 0 || lo < 0)
                return qMin(n, i + 2);
            byte(static_cast<unsigned char>(hi * 16 + lo));
            return i + 4;
        }
        case u'*':
            // A destination this reader may not know: skipped unless the word that follows names
            // one whose text shows.
            m_starPending = true;
            return i + 2;
        case u'\\':
        case u'{':
        case u'}':
            character(d, true);
            break;
        case u'~':
            character(QChar(QChar::Nbsp), true);
            break;
        case u'_':
            character(QChar(0x2011), true);
            break;
        case u'\r':
        case u'\n':
            paragraph();
            break;
        default: // \- (optional hyphen), \: and the rest show nothing
            break;
        }
        return i + 2;
    }

    // Applies a control word; j is the index after it. Returns where reading goes on.
    qsizetype controlWord(const QString& word, bool hasParameter, qint64 parameter, qsizetype j) {
        if (word == QLatin1String("bin")) { // binary data: skipped whatever the group
            resolveStar();
            return qMin(m_in.size(), j + qMax<qint64>(0, parameter));
        }
        if (m_starPending) {
            m_starPending = false;
            // A field's result is the text it shows, also when written as an optional destination.
            if (word != QLatin1String("fldrslt"))
                m_state.destination = Destination::Skip;
            return j;
        }
        if (skipping())
            return j;
        if (word == QLatin1String("fonttbl")) {
            m_state.destination = Destination::FontTable;
            return j;
        }
        if (m_state.destination == Destination::FontTable) {
            fontTableWord(word, parameter);
            return j;
        }
        if (word == QLatin1String("ansicpg")) {
            if (CodePage::get(int(parameter)).isValid())
                m_ansiCodePage = int(parameter);
            return j;
        }
        if (word == QLatin1String("deff")) {
            m_defaultFont = int(qBound<qint64>(qint64(-1), parameter, qint64(INT_MAX)));
            return j;
        }
        if (word == QLatin1String("colortbl")) {
            m_state.destination = Destination::ColourTable;
            m_colours.clear();
            m_entry = QColor();
            m_entryStarted = false;
            return j;
        }
        if (skippedDestinations().contains(word)) {
            m_state.destination = Destination::Skip;
            return j;
        }
        if (m_state.destination == Destination::ColourTable) {
            const int component = int(qBound<qint64>(qint64(0), parameter, qint64(255)));
            if (!m_entryStarted) {
                m_entry = QColor(0, 0, 0);
                m_entryStarted = true;
            }
            if (word == QLatin1String("red"))
                m_entry.setRed(component);
            else if (word == QLatin1String("green"))
                m_entry.setGreen(component);
            else if (word == QLatin1String("blue"))
                m_entry.setBlue(component);
            return j;
        }
        const bool on = !hasParameter || parameter != 0;
        if (word == QLatin1String("par") || word == QLatin1String("sect") || word == QLatin1String("page") ||
            word == QLatin1String("row")) {
            paragraph();
        } else if (auto it = characterWords().constFind(word); it != characterWords().cend()) {
            character(QChar(*it), false);
        } else if (word == QLatin1String("u")) {
            qint64 code = parameter;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                character(QChar(char16_t(code)), false);
            m_fallbackLeft = m_state.fallbackLength;
        } else if (word == QLatin1String("uc")) {
            m_state.fallbackLength = int(qBound<qint64>(qint64(0), parameter, qint64(8)));
        } else if (word == QLatin1String("b")) {
            setFormat(m_state.bold, on);
        } else if (word == QLatin1String("i")) {
            setFormat(m_state.italic, on);
        } else if (word == QLatin1String("ul")) {
            setFormat(m_state.underline, on);
        } else if (word == QLatin1String("ulnone")) {
            setFormat(m_state.underline, false);
        } else if (isUnderlineOn(word)) {
            setFormat(m_state.underline, on);
        } else if (word == QLatin1String("fs")) {
            const qint64 size = hasParameter ? parameter : 24;
            if (size >= 2 && size <= 3276)
                setFormat(m_state.halfPoints, int(size));
        } else if (word == QLatin1String("f")) {
            m_state.font = int(qBound<qint64>(qint64(-1), parameter, qint64(INT_MAX)));
        } else if (word == QLatin1String("cf")) {
            const int index = int(qBound<qint64>(qint64(0), parameter, qint64(kMaxColours)));
            setFormat(m_state.colour, index);
        } else if (word == QLatin1String("plain")) {
            setFormat(m_state.bold, false);
            setFormat(m_state.italic, false);
            setFormat(m_state.underline, false);
            setFormat(m_state.halfPoints, 0);
        }
        return j;
    }

    // A word of the font table: \f starts an entry, \fcharset and \cpg give its code page.
    void fontTableWord(const QString& word, qint64 parameter) {
        if (word == QLatin1String("f")) {
            m_tableFont = int(qBound<qint64>(qint64(-1), parameter, qint64(INT_MAX)));
            return;
        }
        int codePage = 0;
        if (word == QLatin1String("fcharset"))
            codePage = codePageOfCharset(int(qBound<qint64>(qint64(0), parameter, qint64(255))));
        else if (word == QLatin1String("cpg") && CodePage::get(int(parameter)).isValid())
            codePage = int(parameter);
        if (codePage == 0 || m_tableFont < 0)
            return;
        // \cpg, when an entry has it, is more exact than the character set before or after it.
        if (word == QLatin1String("cpg") || !m_fontHasCpg.contains(m_tableFont)) {
            if (m_fontCodePages.size() < kMaxFonts || m_fontCodePages.contains(m_tableFont))
                m_fontCodePages.insert(m_tableFont, codePage);
            if (word == QLatin1String("cpg") && m_fontHasCpg.size() < kMaxFonts)
                m_fontHasCpg.insert(m_tableFont);
        }
    }

    // The code page of \'hh bytes here: the current font's, else the document's.
    int codePage() const {
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        if (auto it = m_fontCodePages.constFind(font); it != m_fontCodePages.cend())
            return *it;
        return m_ansiCodePage;
    }

    // A \'hh byte of the text: a character in the current code page, or half of one in a
    // double-byte code page.
    void byte(unsigned char b) {
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            m_lead = 0;
            return;
        }
        const CodePage& page = CodePage::get(codePage());
        if (m_lead != 0) {
            const unsigned char lead = m_lead;
            m_lead = 0;
            character(page.character(lead, b), false);
        } else if (page.isLeadByte(b)) {
            m_lead = b;
        } else {
            character(page.isValid() ? page.character(b) : QChar(QChar::ReplacementCharacter), false);
        }
    }

    // A \* not followed by a control word: the group is skipped.
    void resolveStar() {
        if (!m_starPending)
            return;
        m_starPending = false;
        m_state.destination = Destination::Skip;
    }

    template <class T> void setFormat(T& property, T value) {
        if (property == value)
            return;
        if (m_state.destination == Destination::Text)
            flush();
        property = value;
    }

    // One character of the text. A character that may stand in for a preceding \u character
    // (fromText) is dropped while such stand-ins are due.
    void character(QChar c, bool fromText) {
        m_lead = 0;
        if (fromText && m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        if (m_overflow > 0)
            return;
        if (m_state.destination == Destination::ColourTable) {
            if (c == QLatin1Char(';') && m_colours.size() < kMaxColours) {
                m_colours.append(m_entryStarted ? m_entry : QColor());
                m_entry = QColor();
                m_entryStarted = false;
            }
            return;
        }
        if (m_state.destination != Destination::Text || m_stack.empty())
            return; // not text, or outside the document's group
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return;
        if (c == QChar::LineSeparator && ++m_linesInParagraph > kMaxLinesInParagraph) {
            paragraph();
            m_lastBlockFromPar = false; // a line break, not the closing mark of the last paragraph
            return;
        }
        m_pending += c;
    }

    void paragraph() {
        if (skipping() || m_state.destination != Destination::Text || m_stack.empty())
            return;
        flush();
        if (m_text)
            *m_text += QLatin1Char('\n');
        else
            m_cursor.insertBlock();
        m_lastBlockFromPar = true;
        m_linesInParagraph = 0;
    }

    // The look of the text from here on.
    QTextCharFormat format() const {
        QTextCharFormat f;
        if (m_state.bold)
            f.setFontWeight(QFont::Bold);
        if (m_state.italic)
            f.setFontItalic(true);
        if (m_state.underline)
            f.setFontUnderline(true);
        if (m_state.halfPoints > 0) {
            f.setProperty(QTextFormat::FontPixelSize, pixelsOfHalfPoints(m_state.halfPoints));
            f.setProperty(kHalfPointsProperty, m_state.halfPoints);
        }
        // Entry 0 of the table is the default colour; \cf1 names the first entry after it.
        if (m_state.colour > 0 && m_state.colour < m_colours.size() && m_colours.at(m_state.colour).isValid())
            f.setForeground(m_colours.at(m_state.colour));
        return f;
    }

    void flush() {
        if (m_pending.isEmpty())
            return;
        // A surrogate without its partner becomes the replacement character, and so do the
        // characters that the document keeps for objects and frames, which are not text.
        for (qsizetype k = 0; k < m_pending.size(); ++k) {
            const QChar c = m_pending.at(k);
            if (c.isHighSurrogate() && k + 1 < m_pending.size() && m_pending.at(k + 1).isLowSurrogate())
                ++k;
            else if (c.isSurrogate() || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
                     c.unicode() == 0xFDD1)
                m_pending[k] = QChar(QChar::ReplacementCharacter);
        }
        if (m_text) {
            for (QChar& c : m_pending)
                if (c == QChar::Nbsp)
                    c = QLatin1Char(' ');
                else if (c == QChar::ParagraphSeparator)
                    c = QLatin1Char('\n');
            *m_text += m_pending;
        } else {
            m_cursor.insertText(m_pending, format());
        }
        m_pending.clear();
        m_lastBlockFromPar = false;
    }

    const QString& m_in;
    QTextCursor m_cursor;
    QString* m_text = nullptr; // when set, the text is read into it and m_cursor is not used
    int m_linesInParagraph = 0;
    State m_state;
    std::vector<State> m_stack;
    int m_overflow = 0;     // groups opened beyond kMaxDepth and not yet closed
    bool m_finished = false;
    int m_fallbackLeft = 0; // stand-in characters of a \u character still to drop
    QString m_pending;      // text not yet inserted, all in the current format
    bool m_lastBlockFromPar = false;
    QList<QColor> m_colours; // the colour table as written, its default entry first
    QHash<int, int> m_fontCodePages; // font number to the code page its character set names
    QSet<int> m_fontHasCpg;          // fonts whose code page \cpg gave
    int m_tableFont = -1;            // the font table's entry being read
    int m_defaultFont = -1;          // \deff
    int m_ansiCodePage = kDefaultCodePage;
    unsigned char m_lead = 0;        // the first byte of a double-byte character, 0 when none
    bool m_starPending = false;      // \* was read: the next control word decides
    QColor m_entry;
    bool m_entryStarted = false;
};

} // namespace

QString readRtfText(const QString& rtf) {
    QString text;
    Reader(text, rtf).read();
    return text;
}

void readRtf(QTextDocument& document, const QString& rtf) {
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    Reader(document, rtf).read();
    document.setUndoRedoEnabled(undo);
}

} // namespace richtext
