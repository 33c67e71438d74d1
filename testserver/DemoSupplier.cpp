#include "testserver/DemoSupplier.h"

#include "platform/data/Query.h"
#include "testserver/SupplierDatabase.h"

namespace testserver {

std::pair<int, bool> registerDemoSupplier(const data::ConnectionParams& clientDatabase, int port) {
    data::Connection c(clientDatabase);
    data::Query q(
        c, QStringLiteral("SELECT SIFRA FROM DOBAVITELJ WHERE HOST = :HOST AND PORT = :PORT ORDER BY SIFRA"));
    q.setParam(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    q.setParam(QStringLiteral("PORT"), port);
    q.open();
    // With several matching suppliers, ORDER BY makes the lowest code the one returned.
    if (!q.isEmpty())
        return {q.fieldByName(QStringLiteral("SIFRA")).asInteger(), false};

    // GEN_ID advances the generator by one and returns the new value, which becomes the code for
    // the insert.
    q.setSQL(QStringLiteral("SELECT GEN_ID(DOBAVITELJ_GEN, 1) AS SIFRA FROM RDB$DATABASE"));
    q.open();
    const int sifra = q.fieldByName(QStringLiteral("SIFRA")).asInteger();
    const DemoAccount& account = kDemoAccounts[0];
    q.setSQL(QStringLiteral(
        "INSERT INTO DOBAVITELJ (SIFRA, NAZIV, HOST, PORT, PARTNER, PRODAJALNA, AUSERNAME, APASSWORD, "
        "SKLADISCE, "
        "SKLADISCE_ZALOGA, SIFRIRANJE_OD, SIFRIRANJE_DO) "
        "VALUES (:SIFRA, :NAZIV, :HOST, :PORT, :PARTNER, 1, :AUSERNAME, :APASSWORD, 1, '1, 2', 1000, 9999)"));
    q.setParam(QStringLiteral("SIFRA"), sifra);
    q.setParam(QStringLiteral("NAZIV"), QStringLiteral("Testni dobavitelj (127.0.0.1:%1)").arg(port));
    q.setParam(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    q.setParam(QStringLiteral("PORT"), port);
    q.setParam(QStringLiteral("PARTNER"), account.partner);
    q.setParam(QStringLiteral("AUSERNAME"), QString::fromUtf8(account.user));
    q.setParam(QStringLiteral("APASSWORD"), QString::fromUtf8(account.password));
    q.execSQL();
    return {sifra, true};
}

} // namespace testserver
