/*
 * Reads the protocol document at the path PROTOCOL_DOCUMENT names and pulls its marked worked
 * examples apart. documentExamples keys each fenced block by its marker's name, and bytesOf and
 * wordsOf turn a block body into bytes or words. Failures are non-fatal expectations, so a caller
 * still gets a value: empty text, a map without the duplicate, or the bytes read so far.
 */
#include "ProtocolDocument.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace protocoldoc {

// A file that will not open fails the test and gives empty text, so documentExamples then finds no
// examples.
QString documentText() {
    QFile file(QStringLiteral(PROTOCOL_DOCUMENT));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << PROTOCOL_DOCUMENT;
    return QString::fromUtf8(file.readAll());
}

std::map<QString, Block> documentExamples() {
    const QString text = documentText();
    // The lazy body ends at the first closing fence, and DotMatchesEverything lets it span lines.
    // A name holds only lowercase letters, digits and hyphens.
    static const QRegularExpression marked(
        QStringLiteral("<!-- worked example: ([a-z0-9-]+) -->\\s*\\n```(hex|text|sql)\\n(.*?)```"),
        QRegularExpression::DotMatchesEverythingOption);
    std::map<QString, Block> out;
    for (auto it = marked.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // emplace keeps the first block under a name; a later block with the same name is dropped
        // and fails the test.
        EXPECT_TRUE(out.emplace(m.captured(1), Block{m.captured(2), m.captured(3)}).second)
            << "example named twice: " << m.captured(1).toStdString();
    }
    return out;
}

QByteArray bytesOf(const QString& body) {
    QByteArray out;
    for (QString line : body.split(QLatin1Char('\n'))) {
        // Everything from the first "#" on a line is dropped, so "0a ff # size" gives the bytes
        // 0x0A and 0xFF.
        line = line.section(QLatin1Char('#'), 0, 0);
        for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint byte = token.toUInt(&ok, 16);
            // A one-digit token such as "f" parses, but it still fails the two-character check.
            EXPECT_TRUE(ok && token.size() == 2) << "not a hex byte: " << token.toStdString();
            out.append(char(byte));
        }
    }
    return out;
}

QStringList wordsOf(const QString& body) {
    // Any run of whitespace splits, line breaks included. An empty body gives an empty list.
    return body.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

std::vector<remote::ParamInfo> executeFuncParams() {
    using remote::ParamDirection;
    using remote::ParamKind;
    return {{"APartnerSifra", ParamKind::Int32, ParamDirection::In},
            {"AUser", ParamKind::WideString, ParamDirection::In},
            {"APassword", ParamKind::WideString, ParamDirection::In},
            {"AFunc", ParamKind::WideString, ParamDirection::In},
            {"AParams", ParamKind::Variant, ParamDirection::In},
            {"Rez", ParamKind::WideString, ParamDirection::InOut},
            {"ASession", ParamKind::WideString, ParamDirection::In},
            {"ReturnValue", ParamKind::Variant, ParamDirection::Return}};
}

} // namespace protocoldoc
