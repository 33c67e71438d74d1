#pragma once
// The local store of a benchmark: a new client database in a temporary folder, the store module
// and its server link on it, and supplier 1 pointing at a test server on loopback (the first demo
// account, warehouses 1 and 2).

#include "bench/BenchDatabase.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"

#include <QTemporaryDir>

class BenchStore {
public:
    explicit BenchStore(quint16 serverPort) {
        dm.ADConnection.setParams(newBenchDatabase(dir));
        dm.setSync(&sync);
        data::Query(dm.ADConnection,
                    QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, PARTNER, AUSERNAME, APASSWORD, SKLADISCE, "
                                   "SKLADISCE_ZALOGA, SIFRIRANJE_OD, SIFRIRANJE_DO) VALUES (1, '127.0.0.1', %1, 17, "
                                   "'trgovina', 'geslo123', 1, '1,2', 1, 99999)")
                        .arg(serverPort))
            .execSQL();
    }

    QTemporaryDir dir;
    TdmMain dm;
    TdmSync sync{&dm};
};
