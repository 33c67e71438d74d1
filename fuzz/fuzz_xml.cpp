// The XML storage of datasets. What loads must read, save in both storages and load back.
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableWalk.h"
#include "platform/data/DataSetXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    data::MemTable table;
    try {
        table = data::loadDataSetXml(bytes);
    } catch (const data::DbError&) {
        return 0;
    }
    fuzz::walkTable(table);
    fuzz::checkBinaryRoundTrip(table);
    const QByteArray saved = data::saveDataSetXml(table, QStringLiteral("T"));
    try {
        if (data::saveDataSetXml(data::loadDataSetXml(saved), QStringLiteral("T")) != saved)
            fuzz::broken("a table saves different XML after a round trip");
    } catch (const data::DbError& e) {
        fuzz::broken("a loaded table saves XML that does not load", e.message());
    }
    return 0;
}
