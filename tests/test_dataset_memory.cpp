/*
 * Tests a DataSet that holds its rows in memory rather than reading them from the database. The
 * fixture gives it one integer field, kCode, and links it through a DataSource as master of an
 * orders dataset, so each posted value decides which orders rows are selected. The tests check
 * several behaviours. Saving to a stream gives the same bytes a MemTable of that field and row
 * would give, and loading that stream reopens the dataset. Edits, refresh, filters and deletes
 * never reach the database. Foreign streams are refused without changing the held row. Only an
 * open memory dataset can be saved.
 */
#include "CaseName.h"
#include "TestDb.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"

#include <gtest/gtest.h>

using data::DataSet;
using data::DataSetState;
using data::DbError;
using data::FieldType;

namespace {

// One name serves as the memory field, the orders column and the orders query parameter, so
// setMasterSource can pair master and detail by it.
const QString kCode = QStringLiteral("SIFRA_DOBAVITELJ");

// A memory table of one integer field (the current supplier's code), the master of a supplier's
// orders in the database.
class MemoryTable : public ::testing::Test {
protected:
    testdb::TempDatabase db;
    // Declared after db because members are built in declaration order and the connection needs
    // db's params; current and orders in turn need conn.
    data::Connection conn{db.params()};
    DataSet current{conn};
    // The master side of the orders link; it points at current.
    data::DataSource currentSource{&current};
    DataSet orders{conn};
    // Receives "open" for afterOpen, the field's name for fieldChanged and "reset" for rowsReset,
    // in the order they arrive.
    QStringList events;

    void SetUp() override {
        // Supplier 1 gets orders 11 and 12 and supplier 2 gets order 21, so each picked code
        // selects a different, known set of detail rows.
        for (const auto& [id, supplier] : {std::pair{11, 1}, {12, 1}, {21, 2}})
            exec(QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, STATUS) VALUES (%1, %2, 0)")
                     .arg(id)
                     .arg(supplier));
        // With memory fields and no query, current holds its own rows; isMemory is checked true
        // after open.
        current.setMemoryFields({{kCode, FieldType::Integer}});
        // DESC makes supplier 1's keys come back as 12, 11; the last argument names the key fields
        // that writes locate rows by.
        orders.setQuery(QStringLiteral("SELECT * FROM ZJ_NAR_KUPCI WHERE SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ "
                                       "ORDER BY ID_ZJ_NAR_KUPCI DESC"),
                        QStringLiteral("ZJ_NAR_KUPCI"), {"ID_ZJ_NAR_KUPCI", "SIFRA_DOBAVITELJ"});
        // Master and detail field lists both hold kCode, so orders reads its parameter from
        // current's kCode; with no current row it opens empty.
        orders.setMasterSource(&currentSource, {kCode}, {kCode});
        QObject::connect(&current, &DataSet::afterOpen, [this] { events << QStringLiteral("open"); });
        QObject::connect(&current, &DataSet::fieldChanged, [this](const QString& f) { events << f; });
        QObject::connect(&current, &DataSet::rowsReset, [this] { events << QStringLiteral("reset"); });
    }
    void exec(const QString& sql) {
        data::Query q(conn, sql);
        q.execSQL();
    }
    // Reads ID_ZJ_NAR_KUPCI of every orders row by row index, in the query's DESC order.
    QList<int> orderKeys() const {
        QList<int> keys;
        for (int r = 0; r < orders.recordCount(); ++r)
            keys << orders.value(r, orders.fieldIndex(QStringLiteral("ID_ZJ_NAR_KUPCI"))).toInt();
        return keys;
    }
    // Counts rows in the table itself, bypassing both datasets, to show that memory edits never
    // reach it.
    int storedOrders() {
        data::Query q(conn, QStringLiteral("SELECT COUNT(*) FROM ZJ_NAR_KUPCI"));
        q.open();
        return q.value(0, 0).toInt();
    }
    // Edits the row if there is one, else appends it, so repeated picks keep a single row; the
    // post is what lets orders follow the new value.
    void pick(int code) {
        if (current.hasCurrentRow())
            current.edit();
        else
            current.append();
        current.setFieldValue(kCode, code);
        current.post();
    }
};

TEST_F(MemoryTable, OfOneIntegerIsSavedAndLoadedWholeInTheDatasetStorage) {
    current.open();
    EXPECT_TRUE(current.isMemory());
    EXPECT_FALSE(current.hasCurrentRow());
    pick(7);
    EXPECT_EQ(current.state(), DataSetState::Browse);
    EXPECT_EQ(current.recordCount(), 1);

    io::MemoryStream saved;
    // Ties the dataset's stream format to MemTable::saveToStream: a change in either breaks the
    // equality below.
    current.saveToStream(saved);
    // The same bytes as the storage's own table of that field and row.
    data::MemTable table;
    table.addField(kCode, FieldType::Integer);
    table.appendRow({7});
    io::MemoryStream expected;
    table.saveToStream(expected);
    EXPECT_EQ(saved.data(), expected.data());

    DataSet loaded(conn);
    QStringList loadedEvents;
    QObject::connect(&loaded, &DataSet::afterOpen, [&] { loadedEvents << QStringLiteral("open"); });
    QObject::connect(&loaded, &DataSet::fieldChanged, [&](const QString& f) { loadedEvents << f; });
    io::MemoryStream in(saved.data());
    // The load consumes every byte and opens loaded on row 0 with the saved field definition.
    loaded.loadFromStream(in);
    EXPECT_EQ(in.position(), in.size());
    EXPECT_TRUE(loaded.isMemory());
    ASSERT_EQ(loaded.fieldCount(), 1);
    EXPECT_EQ(loaded.fieldDef(0), (data::FieldDef{kCode, FieldType::Integer}));
    ASSERT_EQ(loaded.recordCount(), 1);
    EXPECT_EQ(loaded.recNo(), 0);
    EXPECT_EQ(loaded.fieldByName(kCode).value(), 7);
    EXPECT_EQ(loadedEvents, QStringList{"open"}); // an opening, no field change

    // A table without a row saves and loads as one too.
    current.deleteRecord();
    io::MemoryStream empty;
    current.saveToStream(empty);
    // The first load read a stream built from the bytes, which starts at 0; this one was just
    // written, so it must be rewound first.
    empty.seek(0);
    loaded.loadFromStream(empty);
    EXPECT_EQ(loaded.fieldCount(), 1);
    // The field definition survives with zero rows.
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(MemoryTable, AsMasterItsValueSelectsTheDetailsRows) {
    current.open();
    orders.open();
    EXPECT_TRUE(orders.isEmpty()); // no row yet: no supplier
    pick(2);
    EXPECT_EQ(orderKeys(), QList<int>{21});
    pick(1);
    // Supplier 1 has two orders, newest key first because of DESC.
    EXPECT_EQ(orderKeys(), (QList<int>{12, 11}));
    // A new order takes the current code from the link.
    orders.insertAt(0);
    EXPECT_EQ(orders.fieldByName(kCode).value(), 1);
    // Cancel drops the inserted row so it is never posted.
    orders.cancel();

    // Loading the table re-selects the details once.
    data::MemTable table;
    table.addField(kCode, FieldType::Integer);
    table.appendRow({2});
    io::MemoryStream stream;
    table.saveToStream(stream);
    stream.seek(0);
    events.clear();
    current.loadFromStream(stream);
    EXPECT_EQ(orderKeys(), QList<int>{21});
    // Reset comes before open and no kCode entry appears: loading reports no field change, though
    // orders still follows the loaded 2.
    EXPECT_EQ(events, (QStringList{"reset", "open"}));
}

TEST_F(MemoryTable, ChangesOnlyTheRowsItHolds) {
    current.open();
    pick(1);
    current.edit();
    current.setFieldValue(kCode, 5);
    // Cancel restores the posted 1, not the edited 5.
    current.cancel();
    EXPECT_EQ(current.fieldByName(kCode).value(), 1);
    // Reading again, or a filter, keeps the rows held.
    current.refresh();
    current.setFilter(QStringLiteral("SIFRA_DOBAVITELJ > 3"));
    current.setFiltered(true);
    // The value 1 does not pass this filter, yet the row is still counted.
    EXPECT_EQ(current.recordCount(), 1);
    current.deleteRecord();
    EXPECT_TRUE(current.isEmpty());
    // Deleting the only row leaves the dataset open and in Browse.
    EXPECT_EQ(current.state(), DataSetState::Browse);
    EXPECT_EQ(storedOrders(), 3); // the database never saw it
    // A value of another type is refused like any field's.
    current.append();
    EXPECT_THROW(current.setFieldValue(kCode, QStringLiteral("ena")), DbError);
}

// Each case builds its bad stream from the bytes of a valid save, so it can damage a real stream
// rather than invent one.
struct ForeignStream {
    const char* name;
    std::function<QByteArray(const QByteArray& saved)> bytes;
};

class MemoryTableRefuses : public MemoryTable, public ::testing::WithParamInterface<ForeignStream> {};

TEST_P(MemoryTableRefuses, AStreamThatIsNoTableAndChangesNothing) {
    current.open();
    pick(4);
    io::MemoryStream saved;
    current.saveToStream(saved);
    io::MemoryStream in(GetParam().bytes(saved.data()));
    EXPECT_THROW(current.loadFromStream(in), DbError);
    // After the refusal the position is 0, and current still holds its one row with 4: a load that
    // fails changes nothing.
    EXPECT_EQ(in.position(), 0);
    EXPECT_TRUE(current.isActive());
    ASSERT_EQ(current.recordCount(), 1);
    EXPECT_EQ(current.fieldByName(kCode).value(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryTableRefuses,
    ::testing::Values(ForeignStream{"Empty", [](const QByteArray&) { return QByteArray(); }},
                      ForeignStream{"Truncated", [](const QByteArray& b) { return b.left(b.size() - 1); }},
                      ForeignStream{"DamagedByte",
                                    [](const QByteArray& b) {
                                        QByteArray d = b;
                                        // XORs the second-to-last byte with 0x5A; the length is
                                        // unchanged, so the refusal cannot rest on size alone.
                                        d[d.size() - 2] = char(d[d.size() - 2] ^ 0x5A);
                                        return d;
                                    }},
                      ForeignStream{"Text", [](const QByteArray&) { return QByteArray("SIFRA_DOBAVITELJ=4\r\n"); }}),
    CaseName());

// current is refused while closed, orders because it holds database rows; neither attempt writes a
// byte to the stream.
TEST_F(MemoryTable, OnlyAnOpenMemoryTableIsSaved) {
    io::MemoryStream stream;
    EXPECT_THROW(current.saveToStream(stream), DbError); // closed
    orders.open();
    EXPECT_THROW(orders.saveToStream(stream), DbError); // rows of the database
    EXPECT_EQ(stream.size(), 0);
}

} // namespace
