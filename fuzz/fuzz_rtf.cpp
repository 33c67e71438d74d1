// The RTF reader of notes, at the sizes a note may reach (up to a few MiB). The first byte is an
// option: bit 0 repeats the rest of the input (after a two-byte count) until the note is up to
// 4 MiB long, bit 1 puts "{\rtf1 " in front of it. The note is one byte a character, as stored.
// What the reader makes is never longer than its input, its text read alone is the text of the
// document it builds, and the document written back as RTF reads to the same lines. Notes over
// 256 KiB are read without a document (see kDocumentLimit).
#include "fuzz/FuzzSupport.h"
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

namespace {

constexpr qsizetype kMaxNote = 4 * 1024 * 1024;
constexpr qsizetype kDocumentLimit = 256 * 1024;

QString hexOf(const QString& s) { return QString::fromLatin1(s.toUtf8().left(200).toHex()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const quint8 option = input.byte();
    QByteArray note = (option & 2) ? QByteArray("{\\rtf1 ") : QByteArray();
    if (option & 1) {
        const quint16 count = input.u16();
        const QByteArray unit = input.rest();
        if (!unit.isEmpty()) {
            const qsizetype times = qMin<qsizetype>(qsizetype(count), (kMaxNote - note.size()) / unit.size());
            note.reserve(note.size() + unit.size() * times);
            for (qsizetype k = 0; k < times; ++k)
                note += unit;
        }
    } else {
        note += input.rest();
    }
    const QString stored = QString::fromLatin1(note);

    // A document of millions of paragraphs takes the text engine itself seconds to build (more
    // under the sanitizers): beyond 256 KiB only the reader's own work is checked, without one.
    if (stored.size() > kDocumentLimit) {
        if (richtext::isRtf(stored) && richtext::plainTextOf(stored).size() > stored.size())
            fuzz::broken("the text read is longer than the RTF");
        return 0;
    }
    QTextDocument document;
    richtext::setStoredText(document, stored);
    const QStringList lines = richtext::plainLines(document);
    if (richtext::plainTextOf(stored) != lines.join(QLatin1String("\r\n")))
        fuzz::broken("the text read alone differs from the document's",
                     hexOf(richtext::plainTextOf(stored)) + QStringLiteral(" -> ") + hexOf(lines.join(u'|')));
    if (!richtext::isRtf(stored))
        return 0;
    if (document.toPlainText().size() > stored.size())
        fuzz::broken("the text read is longer than the RTF");
    QTextDocument back;
    richtext::setStoredText(back, richtext::toRtf(document));
    if (richtext::plainLines(back) != lines)
        fuzz::broken("a note changes its text when written back as RTF",
                     hexOf(lines.join(u'|')) + QStringLiteral(" -> ") + hexOf(richtext::plainLines(back).join(u'|')));
    return 0;
}
