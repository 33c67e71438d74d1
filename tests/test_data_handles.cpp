// The engine's objects are owned: each is ended when its owner goes, once, and a query that
// outlives its connection is caught.

#include "TestDb.h"

#include "platform/data/EngineRef.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

using namespace Firebird;
using data::Connection;
using data::DbError;
using data::Query;

namespace {

class Handles : public ::testing::Test {
protected:
    testdb::TempDatabase db;
    Connection conn{db.params()};

    IMaster* master() { return conn.client().master(); }

    data::TransactionHandle startTransaction() {
        IAttachment* att = conn.attachment();
        return data::TransactionHandle(master(), conn.client().call([&](ThrowStatusWrapper* st) {
            return att->startTransaction(st, 0, nullptr);
        }));
    }
    void insertGroup(ITransaction* t, const char* code) {
        const QByteArray sql =
            QByteArray("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, '") + code + "', 'x')";
        IAttachment* att = conn.attachment();
        conn.client().call([&](ThrowStatusWrapper* st) {
            att->execute(st, t, 0, sql.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        });
    }
    QString groups() {
        Query q(conn, QStringLiteral("SELECT LIST(SIFRA) FROM (SELECT SIFRA FROM ZJ_GRUPA ORDER BY SIFRA)"));
        q.open();
        return q.value(0, 0).toString();
    }
    // Drops a table on the connection's own attachment: refused while a prepared statement uses it.
    void dropTable(const QString& table) {
        Query drop(conn, QStringLiteral("DROP TABLE ") + table);
        drop.execSQL();
    }
};

// The messages of a scope, kept instead of printed.
class CapturedMessages {
public:
    CapturedMessages() { m_previous = qInstallMessageHandler(&CapturedMessages::keep); }
    ~CapturedMessages() { qInstallMessageHandler(m_previous); }
    static QStringList& critical() {
        static QStringList all;
        return all;
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg)
            critical() << message;
    }
    QtMessageHandler m_previous;
};

// ---- handles: ended when their owner goes, once, whichever owner that is by then

TEST_F(Handles, ATransactionThatGoesWithoutCommitRollsBackAndACommittedOneStays) {
    {
        data::TransactionHandle t = startTransaction();
        insertGroup(t.get(), "A");
    }
    {
        data::TransactionHandle t = startTransaction();
        insertGroup(t.get(), "B");
        conn.client().call([&](ThrowStatusWrapper* st) { t->commit(st); });
        t.consumed();
    }
    EXPECT_EQ(groups(), QStringLiteral("B"));
}

TEST_F(Handles, AMovedTransactionIsEndedOnceByItsLastOwner) {
    auto first = std::make_unique<data::TransactionHandle>(startTransaction());
    insertGroup(first->get(), "A");
    data::TransactionHandle second = std::move(*first);
    EXPECT_FALSE(*first);
    first.reset(); // owns nothing: the transaction goes on
    insertGroup(second.get(), "B");
    data::TransactionHandle third = startTransaction();
    insertGroup(third.get(), "C");
    third = std::move(second); // the transaction of C is rolled back; A and B's now belongs to third
    conn.client().call([&](ThrowStatusWrapper* st) { third->commit(st); });
    third.consumed();
    EXPECT_EQ(groups(), QStringLiteral("A,B"));
}

TEST_F(Handles, AnAttachmentIsDetachedWhenItsOwnerGoes) {
    // Dropping the database needs the only attachment to it.
    data::FbClient& fb = conn.client();
    auto attach = [&] {
        const QByteArray path = QFile::encodeName(db.path);
        const unsigned char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
        return data::AttachmentHandle(fb.master(), fb.call([&](ThrowStatusWrapper* st) {
            return fb.provider()->attachDatabase(st, path.constData(), sizeof dpb, dpb);
        }));
    };
    data::AttachmentHandle dropper = attach();
    {
        data::AttachmentHandle other = attach();
        EXPECT_THROW(fb.call([&](ThrowStatusWrapper* st) { dropper->dropDatabase(st); }), DbError);
    }
    fb.call([&](ThrowStatusWrapper* st) { dropper->dropDatabase(st); });
    dropper.consumed();
    EXPECT_FALSE(QFile::exists(db.path));
}

// A prepared statement keeps the tables it uses from being dropped: its query gives it back.
TEST_F(Handles, AQueryGivesItsStatementBackWhenUnpreparedOrWhenItGoes) {
    for (const char* table : {"T_A", "T_B"})
        Query(conn, QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(QLatin1String(table))).execSQL();
    Query a(conn, QStringLiteral("SELECT X FROM T_A"));
    a.open();
    EXPECT_THROW(dropTable(QStringLiteral("T_A")), DbError);
    a.unprepare();
    EXPECT_NO_THROW(dropTable(QStringLiteral("T_A")));
    {
        Query b(conn, QStringLiteral("SELECT X FROM T_B"));
        b.open();
        EXPECT_THROW(dropTable(QStringLiteral("T_B")), DbError);
    }
    EXPECT_NO_THROW(dropTable(QStringLiteral("T_B")));
}

// ---- queries registered with their connection

TEST_F(Handles, QueriesThatEndInAnyOrderLeaveTheirConnectionNothingToDrop) {
    CapturedMessages messages;
    CapturedMessages::critical().clear();
    {
        Connection c(db.params());
        auto a = std::make_unique<Query>(c, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        auto b = std::make_unique<Query>(c, QStringLiteral("SELECT 2 FROM RDB$DATABASE"));
        auto d = std::make_unique<Query>(c, QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
        a->open();
        b->open();
        d->open();
        b.reset();
        c.close(); // drops the statements of a and d only
        d->open();
        EXPECT_EQ(d->value(0, 0).toInt(), 3);
        a.reset();
        d.reset();
    }
    EXPECT_TRUE(CapturedMessages::critical().isEmpty()) << qPrintable(CapturedMessages::critical().join('\n'));
}

// A query that outlives its connection would reach a connection that is gone: a debug build stops
// there; a release build says so, names the query and leaves the query safe to end.
TEST_F(Handles, AQueryThatOutlivesItsConnectionIsCaught) {
    auto c = std::make_unique<Connection>(db.params());
    auto q = std::make_unique<Query>(*c, QStringLiteral("SELECT COUNT(*) FROM ZJ_GRUPA"));
    q->open();
    CapturedMessages messages;
    CapturedMessages::critical().clear();
    EXPECT_DEBUG_DEATH(c.reset(), "outlived its connection");
#ifdef NDEBUG
    ASSERT_EQ(CapturedMessages::critical().size(), 1);
    EXPECT_TRUE(CapturedMessages::critical().front().contains(QStringLiteral("SELECT COUNT(*) FROM ZJ_GRUPA")))
        << qPrintable(CapturedMessages::critical().front());
    EXPECT_EQ(q->fieldByName("COUNT").asInteger(), 0); // its rows are its own
    q.reset();
#endif
}

} // namespace
