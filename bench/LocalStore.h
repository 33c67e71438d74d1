#pragma once
// The local store of a benchmark: a new client database in a temporary folder, the store module
// and its server link on it, and supplier 1 pointing at a test server on loopback (the first demo
// account, warehouses 1 and 2).

#include "schema/Schema.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"

#include <QTemporaryDir>

class BenchStore {
public:
    BenchStore(const QString& library, quint16 serverPort) {
        data::ConnectionParams p;
        p.libraryPath = library;
        p.database = dir.filePath(QStringLiteral("BENCH.FDB"));
        p.password = QStringLiteral("quillbark");
        schema::createDatabase(p);
        dm.ADConnection.setParams(p);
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
