// Times a large order note in a note editor as the program shows it: a rich-text editor of the
// basket's size with the forms' font, on the offscreen platform, beside the text engine itself
// (QTextEdit::setPlainText of the same lines):
//   - showing the note: read into a document that the editor takes, until it is on screen;
//   - the plain copy the window makes on each change: the text without formatting, fitted to the
//     database's code page;
//   - writing the note as RTF, which each change of the note does.
//
//   bench_note [MiB]     (default 4) for four notes: line breaks (\line), paragraphs (\par), a plain
//   note of CR LF lines from a supplier's server, and words in one paragraph.

#include "platform/richtext/Rtf.h"
#include "platform/text/Cp1250.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

QString repeated(const QString& unit, qsizetype bytes) {
    QString s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes)
        s += unit;
    return s;
}

QFont editorFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

// The time until text put into a shown editor by fill is on screen (the rest of a long note is
// laid out later, a part at a time).
template <class Fill> double shown(Fill fill) {
    QElapsedTimer t;
    t.start();
    fill();
    QCoreApplication::processEvents();
    return ms(t);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const qsizetype bytes = qsizetype(argc > 1 ? atof(argv[1]) : 4.0) * 1024 * 1024;
    struct Note {
        const char* name;
        QString stored;
    };
    const Note notes[] = {
        {"line breaks", QStringLiteral("{\\rtf1 ") + repeated(QStringLiteral("\\line "), bytes) + QLatin1Char('}')},
        {"paragraphs", QStringLiteral("{\\rtf1 ") + repeated(QStringLiteral("\\par "), bytes) + QLatin1Char('}')},
        {"plain CR LF", repeated(QStringLiteral("\r\n"), bytes)},
        {"words", QStringLiteral("{\\rtf1 ") + repeated(QStringLiteral("dobava "), bytes) + QLatin1Char('}')},
    };
    std::printf("%-12s %10s %12s %10s %10s %14s\n", "note", "lines", "shown ms", "plain ms", "rtf ms",
                "engine ms");
    for (const Note& note : notes) {
        QTextEdit editor;
        editor.setFont(editorFont());
        editor.resize(398, 146);
        editor.show();
        QCoreApplication::processEvents();
        // As the note editors load a note: into a new document that the editor then takes.
        const double show = shown([&] {
            auto* document = new QTextDocument(&editor);
            document->setDefaultFont(editor.document()->defaultFont());
            richtext::setStoredText(*document, note.stored);
            editor.setDocument(document);
        });

        QElapsedTimer t;
        t.start();
        const QString plain = text::nearestCp1250Text(richtext::plainTextOf(note.stored));
        const double plainMs = ms(t);
        t.restart();
        const QString rtf = richtext::toRtf(*editor.document());
        const double rtfMs = ms(t);

        QTextEdit engine;
        engine.setFont(editorFont());
        engine.resize(398, 146);
        engine.show();
        QCoreApplication::processEvents();
        const QString lines = QString(plain).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const double engineMs = shown([&] { engine.setPlainText(lines); });
        std::printf("%-12s %10lld %12.0f %10.0f %10.0f %14.0f\n", note.name, qlonglong(plain.count(u'\n') + 1), show,
                    plainMs, rtfMs, engineMs);
    }
    return 0;
}
