// The RTF reader of notes. The input is the stored text, one byte a character. What it makes is
// never longer than its input, and the document written back as RTF reads to the same lines.
#include "fuzz/FuzzSupport.h"
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString stored = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    richtext::setStoredText(document, stored);
    if (!richtext::isRtf(stored))
        return 0;
    if (document.toPlainText().size() > stored.size())
        fuzz::broken("the text read is longer than the RTF");
    const QStringList lines = richtext::plainLines(document);
    QTextDocument back;
    richtext::setStoredText(back, richtext::toRtf(document));
    if (richtext::plainLines(back) != lines)
        fuzz::broken("a note changes its text when written back as RTF",
                     QString::fromLatin1(lines.join(QLatin1Char('|')).toUtf8().toHex()) + QStringLiteral(" -> ") +
                         QString::fromLatin1(richtext::plainLines(back).join(QLatin1Char('|')).toUtf8().toHex()));
    return 0;
}
