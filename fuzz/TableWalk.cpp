#include "fuzz/TableWalk.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

void walkTable(data::MemTable& table) {
    for (table.first(); !table.eof(); table.next())
        for (const data::FieldDef& f : table.fieldDefs()) {
            const data::Field v = table.fieldByName(f.name);
            v.asString();
            v.asDate();
            v.asDateTime();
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
    if (back.data() != saved)
        broken("a table saves differently after a round trip");
}

} // namespace fuzz
