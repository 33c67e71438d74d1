/*
 * Loads, reads and round-trips a data::MemTable to find faults a loader lets through.
 * checkLoadedTable fills an empty table through the caller's load and returns quietly if that
 * throws DbError. It then reads every row and field through each accessor, and checks that the
 * binary form and the XML form both load back to the same table. Failures go to broken with a
 * message, and describe renders fields and rows as hex so that odd names and values show exactly.
 */
#include "fuzz/TableWalk.h"
#include "fuzz/FuzzSupport.h"
#include "platform/data/DataSetXml.h"

namespace fuzz {
namespace {

// Fields and rows, as a failure shows them.
QString describe(const data::MemTable& t) {
    QStringList parts;
    // Each field is shown as its hex-encoded name, type number and size, so names with spaces or
    // control characters stay unambiguous.
    for (const data::FieldDef& f : t.fieldDefs())
        parts << QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(f.name.toUtf8().toHex()), QString::number(int(f.type)),
                                                QString::number(f.size));
    for (int r = 0; r < t.recordCount(); ++r)
        for (int i = 0; i < t.fieldCount(); ++i)
            parts << QStringLiteral("[%1,%2]=%3:%4:%5").arg(r).arg(i).arg(QString::fromLatin1(t.value(r, i).toString().toUtf8().toHex())).arg(t.value(r, i).typeId()).arg(t.value(r, i).isNull());
    return parts.join(QLatin1Char(' '));
}

} // namespace

void walkTable(data::MemTable& table) {
    // first, eof and next move the table's current record, so walkTable leaves the cursor of the
    // table it is given at the end.
    for (table.first(); !table.eof(); table.next())
        for (const data::FieldDef& f : table.fieldDefs()) {
            const data::Field v = table.fieldByName(f.name);
            v.asString();
            v.asDate();
            v.asDateTime();
            // A DbError from a numeric conversion counts as a refusal and is ignored, while
            // asString and the date accessors get no such catch.
            try { v.asInteger(); } catch (const data::DbError&) {}
            try { v.asInt64(); } catch (const data::DbError&) {}
            try { v.asFloat(); } catch (const data::DbError&) {}
        }
}

void checkBinaryRoundTrip(const data::MemTable& table) {
    const var::Variant saved = table.data();
    data::MemTable back;
    try {
        back.setData(saved);
    } catch (const data::DbError& e) {
        broken("a loaded table saves bytes that do not load", e.message());
    }
    // The reloaded table is compared with the first save's bytes, so a second save must reproduce
    // them exactly.
    if (back.data() != saved)
        broken("a table saves differently after a round trip");
}

void checkXmlRoundTrip(const data::MemTable& table) {
    QByteArray xml;
    try {
        xml = data::saveDataSetXml(table, QStringLiteral("T"));
    } catch (const data::DbError&) {
        return; // names that XML cannot carry apart: refused, not lost
    }
    data::MemTable back;
    try {
        back = data::loadDataSetXml(xml);
    } catch (const data::DbError& e) {
        broken("a table saves XML that does not load", e.message());
    }
    // Every value keeps its bits, but for the payload of a NaN, which the XML writes as "nan".
    if (data::saveDataSetXml(back, QStringLiteral("T")) != xml)
        broken("a table saves different XML after a round trip");
    // The binary comparison is skipped whenever a NaN was written, because only then may bits
    // differ.
    if (!xml.contains("value=\"nan\"") && back.data() != table.data())
        broken("a table changes over a round trip through XML",
               describe(table) + QStringLiteral(" -> ") + describe(back) + QStringLiteral("\n") +
                   QString::fromLatin1(table.data().bytes().toHex()) + QStringLiteral(" -> ") +
                   QString::fromLatin1(back.data().bytes().toHex()));
}

void checkLoadedTable(const std::function<void(data::MemTable&)>& load) {
    data::MemTable table;
    try {
        load(table);
    } catch (const data::DbError&) {
        return;
    }
    walkTable(table);
    checkBinaryRoundTrip(table);
    checkXmlRoundTrip(table);
}

} // namespace fuzz
