#pragma once
// The local store against a client database of its own and the supplier test server: supplier 1
// points at the server with the first demo account (warehouses 1 and 2), supplier 2 at a port where
// nothing listens. Progress is recorded as a list of events.

#include "StoreSql.h"
#include "SupplierRow.h"
#include "SupplierServerFixture.h"

#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"

class RecordedProgress : public Progress {
public:
    QStringList events;
    QStringList labels;
    bool barVisible = false;
    int steps = 0;
    void showLabel(const QString& text) override {
        labels << text;
        events << QStringLiteral("label ") + text;
    }
    void setBarVisible(bool visible) override {
        barVisible = visible;
        events << (visible ? QStringLiteral("bar shown") : QStringLiteral("bar hidden"));
    }
    void setBarRange(int minimum, int maximum) override { events << QStringLiteral("range %1-%2").arg(minimum).arg(maximum); }
    void stepBar() override { ++steps; }
    void processEvents() override {}
};

class StoreTest : public SupplierServerTest {
protected:
    testdb::TempDatabase db;
    TdmMain dm;
    TdmSync sync{&dm};
    RecordedProgress progress;
    quint16 deadPort = remotetest::closedPort();

    void SetUp() override {
        SupplierServerTest::SetUp();
        dm.ADConnection.setParams(db.params());
        dm.ADConnection.open();
        dm.setSync(&sync);
        addSupplier(1, port(), kPartner, "trgovina", "geslo123");
        addSupplier(2, deadPort, 18, "novak", QString::fromUtf8("čebela7"));
    }

    void addSupplier(int sifra, int port, int partner, const QString& user, const QString& password) {
        testdb::SupplierRow row = testdb::SupplierRow::ordering(sifra, port);
        row.partner = partner;
        row.ausername = user;
        row.apassword = password;
        row.insert(dm.ADConnection);
    }

    void exec(const QString& sql) { testsql::exec(dm.ADConnection, sql); }

    QVariant scalar(const QString& sql) { return testsql::scalar(dm.ADConnection, sql); }
    int count(const QString& table, int supplier) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SIFRA_DOBAVITELJ = %2").arg(table).arg(supplier)).toInt();
    }
};

// The result texts of the two store operations that give theirs through an out-parameter, for tables
// of operations that each give a result text.
inline QString openLinesResult(TdmMain& dm, int supplier) {
    QString rez;
    dm.GetOdprtePostavke(supplier, rez);
    return rez;
}
inline QString pictureResult(TdmMain& dm, int supplier, const QString& code) {
    QString rez;
    dm.GetImage(supplier, code, rez);
    return rez;
}
