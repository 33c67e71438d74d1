/*
 * Each signal that controls follow is tied to a lambda that appends a short tag to events, so a
 * test compares the order of signals as a string list. openSuppliers opens the dataset and then
 * clears events, so only the test's own steps are recorded. Helpers write rows straight through
 * Query and read them back with stored, outside the dataset, so what the dataset wrote can be
 * checked in the database. Orders adds a second dataset over the order table, built from a query,
 * and counts how often it opens.
 */
#pragma once
// The world of the dataset tests: a temporary database, a dataset over it whose signals for
// controls are written down as they come, and the orders of one supplier in every status.

#include "SupplierRow.h"
#include "TestDb.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <gtest/gtest.h>

namespace datasettest {

using data::DataSet;
using data::DataSetState;
using data::DbError;
using data::FieldType;
using data::Query;

// The fields openSuppliers opens on DOBAVITELJ; postNew fills the first of them.
const QStringList kSupplierFields{"SIFRA", "HOST", "PORT", "NAZIV", "ZALOGA_NASTAVITEV", "PARTNER_RABAT"};

class DataSetTest : public ::testing::Test {
protected:
    // Member order matters: db exists before conn takes its parameters, and conn exists before ds
    // is built on it; they are destroyed in the reverse order.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet ds{conn};
    QStringList events;

    void SetUp() override {
        QObject::connect(&ds, &DataSet::stateChanged, [this] { events << QStringLiteral("state"); });
        QObject::connect(&ds, &DataSet::newRecord, [this] { events << QStringLiteral("new"); });
        QObject::connect(&ds, &DataSet::rowsReset, [this] { events << QStringLiteral("reset"); });
        QObject::connect(&ds, &DataSet::currentChanged, [this] { events << QStringLiteral("current"); });
        // Row signals put the row number into the tag, so a change to row 2 is recorded as "row2".
        QObject::connect(&ds, &DataSet::rowChanged, [this](int r) { events << QStringLiteral("row%1").arg(r); });
        QObject::connect(&ds, &DataSet::rowInserted, [this](int r) { events << QStringLiteral("inserted%1").arg(r); });
        QObject::connect(&ds, &DataSet::rowRemoved, [this](int r) { events << QStringLiteral("removed%1").arg(r); });
    }

    void exec(const QString& sql) {
        Query q(conn, sql);
        q.execSQL();
    }
    void addSupplier(int sifra, const QString& naziv) {
        testdb::SupplierRow{.sifra = sifra,
                            .host = QStringLiteral("h%1").arg(sifra),
                            .naziv = naziv,
                            .casZadnjeOsvezitve = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))}
            .insert(conn);
    }
    // The stored row of a supplier, column by column; empty when there is none.
    QVariantList stored(int sifra, const QStringList& columns) {
        // The columns are joined by commas into the select list, and the number is written
        // straight into the WHERE clause.
        Query q(conn, QStringLiteral("SELECT %1 FROM DOBAVITELJ WHERE SIFRA = %2").arg(columns.join(','), QString::number(sifra)));
        q.open();
        QVariantList out;
        // Only the first row is read; no matching row leaves the list empty.
        if (!q.isEmpty())
            for (int c = 0; c < columns.size(); ++c)
                out << q.value(0, c);
        return out;
    }
    void openSuppliers() {
        ds.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
        ds.open();
        // The signals of opening itself are dropped, so a test sees only what follows.
        events.clear();
    }
};

// Fills the new row's key and stores it.
inline void postNew(DataSet& ds, int sifra) {
    // The key is set on the current record, the new one, before posting it.
    ds.setFieldValue(QStringLiteral("SIFRA"), sifra);
    ds.post();
}

// Orders of supplier 1 in every status (0, 1, 10, 20, 30, NULL: keys 1 to 6), newest first.
class Orders : public DataSetTest {
protected:
    DataSet orders{conn};
    int opened = 0;

    void SetUp() override {
        DataSetTest::SetUp();
        addSupplier(1, QStringLiteral("Prvi"));
        int id = 1;
        // NULL goes into the SQL unquoted, as a real NULL; keys follow the list, so status 0 gets
        // key 1 and NULL gets key 6.
        for (const char* status : {"0", "1", "10", "20", "30", "NULL"})
            exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (%1, 1, %2)")
                     .arg(id++)
                     .arg(QLatin1String(status)));
        // Descending key order makes keys() return 6, 5, 4, 3, 2, 1 on a fresh open.
        orders.setQuery(QStringLiteral("select * from ZJ_NAR_KUPCI order by ID_ZJ_NAR_KUPCI desc"),
                        QStringLiteral("ZJ_NAR_KUPCI"), {"ID_ZJ_NAR_KUPCI", "SIFRA_DOBAVITELJ"});
        // opened grows by one on each open, so a test can tell whether a step reopened the query.
        QObject::connect(&orders, &DataSet::afterOpen, [this] { ++opened; });
    }
    QList<int> keys() const {
        QList<int> out;
        for (int r = 0; r < orders.recordCount(); ++r)
            out << orders.value(r, orders.fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"))).toInt();
        return out;
    }
};

} // namespace datasettest
