// The XML storage of datasets. What loads must read, and save in both storages to what loads
// back to the same table.
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableWalk.h"
#include "platform/data/DataSetXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::checkLoadedTable([&](data::MemTable& table) { table = data::loadDataSetXml(bytes); });
    return 0;
}
