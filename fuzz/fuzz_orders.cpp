// The test server's reader of the orders a client sends: two stored datasets, headers and lines.
// Option byte: bit 0 takes both parts as whole stored datasets; else each part is a body that
// gets its header. Two more bytes give the length of the headers' part.
#include "fuzz/FuzzSupport.h"
#include "testserver/OrderFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const quint8 options = in.byte();
    QByteArray headers = in.take(in.u16());
    QByteArray lines = in.rest();
    if (!(options & 1)) {
        headers = fuzz::storedDataset(headers);
        lines = fuzz::storedDataset(lines);
    }
    try {
        const auto orders = testserver::readSentOrders(var::Variant::byteArray(headers), var::Variant::byteArray(lines));
        for (const auto& o : orders)
            for (size_t i = 1; i < o.lines.size(); ++i)
                if (o.lines[i - 1].autoId && o.lines[i].autoId && *o.lines[i - 1].autoId > *o.lines[i].autoId)
                    fuzz::broken("an order's lines are not in AUTO_ID order");
    } catch (const data::DbError&) {
    }
    return 0;
}
