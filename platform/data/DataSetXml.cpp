/*
 * Writes a MemTable as XML and reads it back. saveDataSetXml checks the field names, then writes a
 * versioned root holding one Table with its Fields and Rows, where each non-NULL value is a Value
 * element naming its field and carrying the text in a value attribute or Base64 in a base64
 * attribute. loadDataSetXml walks the elements with a stream reader, matching field names without
 * regard to case, refuses input that does not fit through notOurs, and collects the field
 * definitions and rows before building the MemTable.
 */
#include "platform/data/DataSetXml.h"

#include "platform/data/ReadBudget.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace data {
namespace {

const QString kRoot = QStringLiteral("ADBS");
const QString kVersion = QStringLiteral("1");

// The names of the field types in the file, by the type's number.
const char* const kTypeNames[] = {"", "String", "Integer", "LargeInt", "Float", "Boolean",
                                  "Date", "Time", "DateTime", "Blob", "Memo"};

QString typeName(FieldType type) { return QString::fromLatin1(kTypeNames[int(type)]); }

// Matches exactly, case included, against the names from String through Memo, so the empty name of
// entry 0 is never accepted.
FieldType typeFromName(const QString& name) {
    for (int i = int(FieldType::String); i <= int(FieldType::Memo); ++i)
        if (name == QLatin1String(kTypeNames[i]))
            return FieldType(i);
    throw DbError(QStringLiteral("Neznan tip polja '%1'.").arg(name));
}

// Characters that XML 1.0 can carry.
bool xmlSafe(const QString& s) {
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // XML 1.0 forbids control characters other than tab, line feed and carriage return, and
        // the code points U+FFFE and U+FFFF.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

QString textOf(FieldType type, const QVariant& v) {
    switch (type) {
    case FieldType::Float: {
        // Qt writes a negative zero as "0"; its sign is kept as the value is.
        const double d = v.toDouble();
        // Seventeen significant digits let any finite double read back as the same value, e.g. 0.1
        // is written as 0.10000000000000001.
        return d == 0 && std::signbit(d) ? QStringLiteral("-0") : QString::number(d, 'g', 17);
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Dates use the ISO form YYYY-MM-DD and times HH:mm:ss.zzz, milliseconds included.
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return v.toTime().toString(Qt::ISODateWithMs);
    case FieldType::DateTime: {
        // The wall-clock reading, without a zone.
        const QDateTime dt = v.toDateTime();
        // Joining date and time by hand leaves out any offset or Z that QDateTime's own ISO text
        // could add.
        return dt.date().toString(Qt::ISODate) + QLatin1Char('T') + dt.time().toString(Qt::ISODateWithMs);
    }
    default:
        return v.toString();
    }
}

// Every rejection of the input ends here, as a DbError with the reason appended.
[[noreturn]] void notOurs(const QString& why) {
    throw DbError(QStringLiteral("Podatki niso zapis podatkovnega niza v obliki XML: %1").arg(why));
}

} // namespace

QByteArray saveDataSetXml(const MemTable& table, const QString& name) {
    // A value names its field, so every name must be one that XML holds and that no other field's
    // name matches, regardless of case, as loading compares them.
    const std::vector<FieldDef>& defs = table.fieldDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const QString& n = defs[i].name;
        // The error names the field by its position counted from 1.
        if (n.isEmpty() || !xmlSafe(n) || table.fieldIndex(n) != int(i))
            throw DbError(QStringLiteral("Tabele ni mogoče zapisati v XML: ime polja %1 je prazno, ima znake, ki jih "
                                         "XML ne hrani, ali se ujema z imenom drugega polja.")
                              .arg(i + 1));
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), kVersion);
    w.writeStartElement(QStringLiteral("Table"));
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(QStringLiteral("Fields"));
    const std::vector<FieldDef>& fields = table.fieldDefs();
    for (const FieldDef& f : fields) {
        w.writeEmptyElement(QStringLiteral("Field"));
        w.writeAttribute(QStringLiteral("name"), f.name);
        w.writeAttribute(QStringLiteral("type"), typeName(f.type));
        // A size of 0 is left out; loading reads an absent size as 0 through toInt.
        if (f.size > 0)
            w.writeAttribute(QStringLiteral("size"), QString::number(f.size));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Rows"));
    for (int r = 0; r < table.recordCount(); ++r) {
        w.writeStartElement(QStringLiteral("Row"));
        for (int i = 0; i < table.fieldCount(); ++i) {
            const QVariant& v = table.value(r, i);
            // NULL values are left out; a loaded row starts all NULL, so each reads back as NULL.
            if (v.isNull())
                continue;
            const FieldDef& f = fields[size_t(i)];
            w.writeEmptyElement(QStringLiteral("Value"));
            w.writeAttribute(QStringLiteral("field"), f.name);
            // Values go into attributes, where line ends and blanks survive the parser; bytes, and
            // text with characters XML cannot hold, go as Base64.
            const QString text = textOf(f.type, v);
            // Blob bytes always go as Base64; the loader decodes Base64 into bytes or UTF-8 text
            // by the field's type, so either reads back the same.
            if (f.type == FieldType::Blob)
                w.writeAttribute(QStringLiteral("base64"), QString::fromLatin1(v.toByteArray().toBase64()));
            else if (!xmlSafe(text))
                w.writeAttribute(QStringLiteral("base64"), QString::fromLatin1(text.toUtf8().toBase64()));
            else
                w.writeAttribute(QStringLiteral("value"), text);
        }
        w.writeEndElement();
    }
    // Closes Rows, Table and the root element in turn.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

MemTable loadDataSetXml(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    std::vector<FieldDef> fields;
    std::vector<QVariantList> rows;
    // The budget is sized by the input and charged as fields, rows and values are read.
    ReadBudget budget(xml.size());
    bool root = false, table = false;
    QVariantList* row = nullptr;
    bool rowFilled = false;
    // Rows share this list of NULLs until they get a value.
    QVariantList nullRow;
    auto fieldIndex = [&](const QString& name) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    while (!r.atEnd()) {
        r.readNext();
        // The end of a Row clears row, so a Value between rows is refused.
        if (r.isEndElement() && r.name() == QLatin1String("Row"))
            row = nullptr;
        if (!r.isStartElement())
            continue;
        // Start elements other than the root, Table, Field, Row and Value fall through the chain
        // below and are ignored.
        const auto a = r.attributes();
        const auto name = r.name();
        if (!root) {
            if (name != kRoot)
                notOurs(QStringLiteral("korenski element je %1").arg(name));
            root = true;
        } else if (name == QLatin1String("Table")) {
            if (table)
                notOurs(QStringLiteral("več kot ena tabela"));
            table = true;
        } else if (name == QLatin1String("Field")) {
            FieldDef f;
            f.name = a.value(QStringLiteral("name")).toString();
            f.type = typeFromName(a.value(QStringLiteral("type")).toString());
            f.size = a.value(QStringLiteral("size")).toInt();
            // Values name their field, so two fields of one name cannot both be read.
            if (f.name.isEmpty() || !rows.empty() || fieldIndex(f.name) >= 0)
                notOurs(QStringLiteral("neveljavna definicija polja"));
            budget.field(f.name.size());
            fields.push_back(f);
        } else if (name == QLatin1String("Row")) {
            // The binary storage, and every dataset, needs at least one field to hold a row.
            if (fields.empty())
                notOurs(QStringLiteral("vrstica tabele brez polj"));
            // As fields cannot be added after a row, nullRow is sized once, at the first row.
            if (nullRow.size() != qsizetype(fields.size()))
                nullRow = QVariantList(qsizetype(fields.size()));
            budget.row();
            rows.push_back(nullRow);
            // row is taken again after each push_back, so growing rows never leaves it pointing at
            // freed memory.
            row = &rows.back();
            rowFilled = false;
        } else if (name == QLatin1String("Value")) {
            const int i = fieldIndex(a.value(QStringLiteral("field")).toString());
            if (!row || i < 0)
                notOurs(QStringLiteral("vrednost zunaj vrstice ali neznanega polja"));
            const FieldDef& f = fields[size_t(i)];
            // Qt lists share their data when copied, so the first value written into a row gives
            // it a copy of its own at full width; that width is charged once per row that has any
            // value.
            if (!rowFilled) {
                budget.filled(qsizetype(fields.size()));
                rowFilled = true;
            }
            QVariant v;
            if (a.hasAttribute(QStringLiteral("base64"))) {
                const QByteArray bytes = QByteArray::fromBase64(a.value(QStringLiteral("base64")).toLatin1());
                v = f.type == FieldType::Blob ? QVariant(bytes) : QVariant(QString::fromUtf8(bytes));
            } else {
                v = a.value(QStringLiteral("value")).toString();
            }
            // The text is turned into the field's type before it is charged and stored.
            const QVariant value = convertTo(f, v);
            if (value.typeId() == QMetaType::QString)
                budget.text(value.toString().size());
            else if (value.typeId() == QMetaType::QByteArray)
                budget.bytes(value.toByteArray().size());
            (*row)[i] = value;
        }
    }
    // Errors the reader met are reported here, after the loop.
    if (r.hasError())
        notOurs(r.errorString());
    if (!table)
        notOurs(QStringLiteral("ni tabele"));
    // The MemTable is built only after the whole input has been read and checked.
    MemTable t;
    for (const FieldDef& f : fields)
        t.addField(f.name, f.type, f.size);
    for (QVariantList& values : rows)
        t.appendRow(std::move(values));
    return t;
}

} // namespace data
