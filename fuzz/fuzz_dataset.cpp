// The binary dataset storage. Option byte: bit 0 takes the rest as a whole stored dataset; else
// the rest is a dataset's body and gets a header with its length and CRC-32, so that mutations
// reach the fields and rows. What loads must read, and save in both
// storages to what loads back to the same table.
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint8 options = in.byte();
    const QByteArray rest = in.rest();
    const QByteArray bytes = (options & 1) ? rest : fuzz::storedDataset(rest);
    fuzz::checkLoadedTable([&](data::MemTable& table) { table.setData(var::Variant::byteArray(bytes)); });
    return 0;
}
