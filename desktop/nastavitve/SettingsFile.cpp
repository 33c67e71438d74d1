/*
 * Converts supplier settings files between bytes and the line-wrapped Base64 text they are stored
 * in, and reads the table such a file holds. readTable relies on decode and falls back to the
 * binary storage; importedValue then reads values from that table's first row, which readTable
 * guarantees to exist. withExtension gives the path such a file is written to.
 */
#include "desktop/nastavitve/SettingsFile.h"

#include "platform/data/DataSetXml.h"

namespace settingsfile {
namespace {

constexpr qsizetype kLineLength = 76;

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

} // namespace

QByteArray encode(const QByteArray& bytes) {
    const QByteArray base64 = bytes.toBase64();
    QByteArray out;
    // Room for two extra bytes per full line: 152 Base64 characters give 152 / 76 = 2 line ends,
    // so 156 bytes.
    out.reserve(base64.size() + base64.size() / kLineLength * 2);
    for (qsizetype pos = 0; pos < base64.size(); pos += kLineLength) {
        out += base64.mid(pos, kLineLength);
        // A line end follows every full 76-character chunk. With 100 characters only the first
        // chunk gets one (76 ≤ 100, then 152 > 100); with 152 characters the last chunk gets one
        // too.
        if (pos + kLineLength <= base64.size())
            out += "\r\n";
    }
    return out;
}

std::optional<QByteArray> decode(const QByteArray& text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (inAlphabet(c))
            kept += c;
    // With AbortOnBase64DecodingErrors, a kept text that is not valid Base64 yields no result
    // instead of partly decoded bytes.
    auto result = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<data::MemTable> readTable(const QByteArray& fileBytes) {
    data::MemTable table;
    try {
        const std::optional<QByteArray> xml = decode(fileBytes);
        if (!xml)
            throw data::DbError(QStringLiteral("Datoteka ni v zapisu Base64."));
        table = data::loadDataSetXml(*xml);
    } catch (const std::exception&) {
        try {
            io::MemoryStream stream(fileBytes);
            table.loadFromStream(stream);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // A table without a row counts as a failure.
    if (table.isEmpty())
        return std::nullopt;
    return table;
}

QVariant importedValue(const data::MemTable& table, const QString& name, bool integer) {
    const int i = table.fieldIndex(name);
    if (i < 0)
        throw data::DbError(QStringLiteral("Datoteka nima polja %1.").arg(name));
    // The value is wrapped in a Field so that its NULL check and conversions apply; asInteger is
    // where a failed conversion throws.
    const data::Field field(name, table.value(0, i));
    if (field.isNull())
        throw data::DbError(QStringLiteral("Polje %1 v datoteki nima vrednosti.").arg(name));
    return integer ? QVariant(field.asInteger()) : QVariant(field.asString());
}

QString withExtension(const QString& path) {
    const QString extension = QStringLiteral(".set");
    // The test ignores case, so "a.SET" is returned unchanged.
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

} // namespace settingsfile
