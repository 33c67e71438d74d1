#pragma once
// The local store of a benchmark: a new client database in a temporary folder, the store module
// and its server link on it, and supplier 1 pointing at a test server on loopback (the first demo
// account, warehouses 1 and 2).

#include "bench/BenchDatabase.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "tests/SupplierRow.h"

#include <QTemporaryDir>

class BenchStore {
public:
    explicit BenchStore(quint16 serverPort) {
        dm.ADConnection.setParams(newBenchDatabase(dir));
        dm.setSync(&sync);
        testdb::SupplierRow supplier = testdb::SupplierRow::ordering(1, serverPort);
        supplier.skladisceZaloga = QStringLiteral("1,2");
        supplier.sifriranjeOd = 1;
        supplier.sifriranjeDo = 99999;
        supplier.insert(dm.ADConnection);
    }

    QTemporaryDir dir;
    TdmMain dm;
    TdmSync sync{&dm};
};
