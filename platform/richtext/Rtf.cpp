/*
 * Converts a QTextDocument to RTF, and turns stored text, RTF or plain, into a document, lines or
 * one line of plain text. Writer walks each block's fragments and writes only the control words
 * whose RunFormat property changed. The m_spaceDue flag, shared by control words, escapes and
 * literals, decides whether a space must separate a control word from the next letter. The body is
 * written before the header, because writing it fills the colour table the header needs.
 */
#include "platform/richtext/Rtf.h"

#include "platform/richtext/RtfReader.h"
#include "platform/text/Cp1250.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <optional>

namespace richtext {
namespace {

// The look of a run of text as RTF states it.
struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // font size in half points
    int colour = 0;     // index into the colour table; 0 is the default colour
};

// Rounds to whole half points, e.g. 10.5 points gives 21; a size of zero or below gives 0, which
// callers take as no size.
int halfPointsOf(qreal points) { return points > 0 ? int(std::lround(points * 2)) : 0; }

// The size of a font in half points: from its points, else from its pixels; 0 when it has neither.
int halfPointsOf(const QFont& font) {
    if (font.pointSizeF() > 0)
        return halfPointsOf(font.pointSizeF());
    return font.pixelSize() > 0 ? halfPointsOfPixels(font.pixelSize()) : 0;
}

class Writer {
public:
    explicit Writer(const QTextDocument& document) : m_document(document) {
        m_defaultHalfPoints = halfPointsOf(document.defaultFont());
        if (m_defaultHalfPoints == 0)
            m_defaultHalfPoints = 20;
    }

    QString write() {
        QString body;
        // The body goes into its own buffer first: formatOf adds colours to m_colours as fragments
        // are read, so \colortbl can only be written afterwards.
        std::swap(m_out, body);
        // Starts from the state the header sets (\pard\f0 and \fs of the default size, no bold,
        // italic, underline or colour), so only differences from it are written.
        RunFormat current{false, false, false, m_defaultHalfPoints, 0};
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                change(current, formatOf(fragment.charFormat()));
                text(fragment.text());
            }
            // Every block ends in \par, the last one too; the CRLF after it ends the control word,
            // so the next letter needs no space.
            word("par");
            m_out += QLatin1String("\r\n");
            m_spaceDue = false;
        }
        std::swap(m_out, body);

        // \ansicpg1250 declares the code page of the \'hh bytes that text() writes through
        // cp1250ByteOf; the font family is escaped like body text.
        m_out += QLatin1String("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1060{\\fonttbl{\\f0\\fnil\\fcharset238 ");
        QString family = m_document.defaultFont().family();
        if (family.isEmpty())
            family = QStringLiteral("Tahoma");
        text(family);
        m_out += QLatin1String(";}}\r\n");
        if (!m_colours.isEmpty()) {
            m_out += QLatin1String("{\\colortbl ;");
            for (const QColor& c : std::as_const(m_colours))
                m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
            m_out += QLatin1String("}\r\n");
        }
        m_out += QStringLiteral("\\viewkind4\\uc1\\pard\\f0\\fs%1").arg(m_defaultHalfPoints);
        m_spaceDue = true;
        // The body's first literal was written with no space before it, so one is added here
        // unless the body opens with a control word or escape.
        if (!body.startsWith(QLatin1Char('\\')))
            m_out += QLatin1Char(' ');
        m_out += body;
        m_out += QLatin1Char('}');
        return m_out;
    }

private:
    RunFormat formatOf(const QTextCharFormat& f) {
        RunFormat r;
        r.bold = f.fontWeight() > QFont::Medium;
        r.italic = f.fontItalic();
        r.underline = f.fontUnderline();
        if (f.hasProperty(QTextFormat::FontPixelSize)) {
            // A size read from RTF keeps the half points it was written with.
            const int pixels = f.intProperty(QTextFormat::FontPixelSize);
            const int written = f.intProperty(kHalfPointsProperty);
            // Example: a written 24 is kept when 24 half points convert back to the fragment's
            // pixel size; if the size has changed since, the pixels are converted afresh.
            r.halfPoints = written > 0 && pixelsOfHalfPoints(written) == pixels ? written : halfPointsOfPixels(pixels);
        } else {
            r.halfPoints = halfPointsOf(f.fontPointSize());
        }
        if (r.halfPoints <= 0)
            r.halfPoints = m_defaultHalfPoints;
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
            const QColor c = f.foreground().color().toRgb();
            qsizetype i = m_colours.indexOf(c);
            if (i < 0) {
                m_colours.append(c);
                i = m_colours.size() - 1;
            }
            // Colour table entry 0 is the default colour, so the first distinct colour becomes
            // \cf1 and the second \cf2, and a repeated colour reuses its index.
            r.colour = int(i) + 1;
        }
        return r;
    }

    // Only properties that differ write a control word, e.g. going from bold to plain at the same
    // size writes just \b0.
    void change(RunFormat& current, const RunFormat& next) {
        if (next.bold != current.bold)
            word(next.bold ? "b" : "b0");
        if (next.italic != current.italic)
            word(next.italic ? "i" : "i0");
        if (next.underline != current.underline)
            word(next.underline ? "ul" : "ulnone");
        if (next.halfPoints != current.halfPoints)
            word("fs", next.halfPoints);
        if (next.colour != current.colour)
            word("cf", next.colour);
        current = next;
    }

    void word(const char* name, std::optional<int> parameter = std::nullopt) {
        m_out += QLatin1Char('\\');
        m_out += QLatin1String(name);
        if (parameter)
            m_out += QString::number(*parameter);
        // Example: \b followed by the letter x is written as \b x, since without the space the x
        // would become part of the control word.
        m_spaceDue = true;
    }

    void literal(QChar c) {
        if (m_spaceDue)
            m_out += QLatin1Char(' ');
        m_spaceDue = false;
        m_out += c;
    }

    void symbol(const QString& s) {
        m_out += s;
        m_spaceDue = false;
    }

    void text(const QString& s) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}')
                symbol(QLatin1Char('\\') + c);
            else if (u == u'\t')
                word("tab");
            else if (u == QChar::LineSeparator || u == u'\n')
                word("line");
            else if (u == QChar::Nbsp)
                symbol(QStringLiteral("\\~"));
            else if (u < 0x20 || u == QChar::ObjectReplacementCharacter)
                continue;
            else if (u < 0x7F)
                literal(c);
            else if (const auto b = text::cp1250ByteOf(u); b && !c.isSurrogate())
                symbol(QStringLiteral("\\'%1").arg(uint(static_cast<unsigned char>(*b)), 2, 16, QLatin1Char('0')));
            else
                symbol(QStringLiteral("\\u%1?").arg(int(qint16(u))));
        }
    }

    const QTextDocument& m_document;
    int m_defaultHalfPoints = 20;
    QList<QColor> m_colours; // the colour table after its default entry
    QString m_out;
    bool m_spaceDue = false; // a control word was written: literal text needs a space first
};

} // namespace

QString toRtf(const QTextDocument& document) { return Writer(document).write(); }

bool isRtf(const QString& text) {
    // Leading whitespace is skipped, so text with spaces or a newline before {\rtf still counts as
    // RTF.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

void setStoredText(QTextDocument& document, const QString& stored) {
    if (isRtf(stored)) {
        readRtf(document, stored);
        return;
    }
    QString plain = stored;
    // CRLF is replaced before a lone CR; otherwise each CRLF would become two line breaks.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Undo is switched off for the load and then set back to its former setting, so the loaded
    // text is not recorded as an undoable edit.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(plain);
    document.setUndoRedoEnabled(undo);
}

QStringList plainLines(const QTextDocument& document) {
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{2028}]"));
    return document.toPlainText().split(breaks);
}

QString plainTextOf(const QString& stored) {
    // The text as a document shows it, without building one: for plain text the marks a document
    // turns into line breaks or spaces are turned so here too.
    QString text;
    if (isRtf(stored)) {
        text = readRtfText(stored);
    } else {
        text = stored;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    QString out;
    // Leaves room for an eighth more characters, as each break grows from one character to the two
    // of CRLF.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1)
            out += QLatin1String("\r\n");
        else if (u == QChar::Nbsp)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QString oneLineTextOf(const QString& stored) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    QStringList parts;
    // Example: "  a\r\n\r\n b " gives "a b": lines are trimmed, empty ones dropped, and the rest
    // joined by single spaces.
    for (const QString& line : plainTextOf(stored).split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace richtext
