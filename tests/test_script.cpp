// The script runner: sub-scripts run from the root in order, a validation pass that runs nothing,
// drops of missing objects passed over, and any other failure stopping the script.

#include "TestDb.h"

#include "platform/data/Script.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

namespace {

using data::Script;
using data::SubScript;
using testsupport::PrintTo;

// Each test gets its own temporary database and a connection to it. tableExists counts matching
// rows in the engine's RDB$RELATIONS, so a name must be given exactly as the engine stores it.
class ScriptTest : public ::testing::Test {
protected:
    testdb::TempDatabase db;
    data::Connection conn{db.params()};

    bool tableExists(const char* name) {
        data::Query q(conn,
                      QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"));
        q.setParam(QStringLiteral("N"), QString::fromLatin1(name));
        q.open();
        return q.value(0, 0).toInt() == 1;
    }
};

TEST_F(ScriptTest, RunsTheRootAndThenTheSubScriptsItCallsInOrder) {
    // Root lists Second before First, and Second calls Leaf. The expected order S1, L1, F1, F2
    // shows that each sub-script runs its own statements and then its callees, depth first, in
    // listed order, with no sorting by name. Root's CREATE must come first for the inserts to have
    // a table.
    Script script(conn, {
                            {QStringLiteral("Root"),
                             QStringLiteral("CREATE TABLE T_LOG (SEQ INTEGER, TXT VARCHAR(10))"),
                             {QStringLiteral("Second"), QStringLiteral("First")}},
                            {QStringLiteral("First"),
                             QStringLiteral("INSERT INTO T_LOG VALUES (GEN_ID(DOBAVITELJ_GEN, 1), 'F1');\n"
                                            "INSERT INTO T_LOG VALUES (GEN_ID(DOBAVITELJ_GEN, 1), 'F2');"),
                             {}},
                            {QStringLiteral("Second"),
                             QStringLiteral("INSERT INTO T_LOG VALUES (GEN_ID(DOBAVITELJ_GEN, 1), 'S1')"),
                             {QStringLiteral("Leaf")}},
                            {QStringLiteral("Leaf"),
                             QStringLiteral("INSERT INTO T_LOG VALUES (GEN_ID(DOBAVITELJ_GEN, 1), 'L1')"),
                             {}},
                        });
    // validate counts statements across every reachable sub-script: Root 1, First 2, Second 1,
    // Leaf 1, so 5.
    EXPECT_EQ(script.validate().size(), 5);
    script.execute();
    data::Query q(conn, QStringLiteral("SELECT TXT FROM T_LOG ORDER BY SEQ"));
    QStringList order;
    for (q.open(); !q.eof(); q.next())
        order << q.fieldByName(QStringLiteral("TXT")).asString();
    EXPECT_EQ(order, (QStringList{"S1", "L1", "F1", "F2"}));
}

TEST_F(ScriptTest, ValidationReadsEveryStatementAndRunsNone) {
    // Root has no text of its own, only its call of A.
    Script script(conn, {
                            {QStringLiteral("Root"), {}, {QStringLiteral("A")}},
                            {QStringLiteral("A"),
                             QStringLiteral("CREATE TABLE T_A (X INTEGER);\n"
                                            "CREATE TRIGGER T_A_BI FOR T_A BEFORE INSERT AS\n"
                                            "begin\n  if (new.X is null) then new.X = 1;\nend;\n"
                                            "DROP TABLE NOT_THERE;"),
                             {}},
                        });
    // The trigger body holds semicolons of its own yet stays one statement, so there are three in
    // all. The closing ';' is cut, which leaves the trigger ending in "end". The drop of a missing
    // table is counted like any other statement.
    const QStringList statements = script.validate();
    ASSERT_EQ(statements.size(), 3);
    EXPECT_TRUE(statements[1].startsWith(QStringLiteral("CREATE TRIGGER")));
    EXPECT_TRUE(statements[1].endsWith(QStringLiteral("end")));
    // T_A absent shows validation ran nothing, not even the first CREATE.
    EXPECT_FALSE(tableExists("T_A"));
}

struct BrokenCase {
    std::string name;
    std::vector<SubScript> subScripts;
};

class BrokenScript : public ScriptTest, public ::testing::WithParamInterface<BrokenCase> {};

// A missing callee, a sub-script calling its caller, and an absent Root are all found before any
// statement runs. Both validate and execute throw, and Root's own CREATE of T_FIRST never happens.
TEST_P(BrokenScript, IsRefusedBeforeAnythingRuns) {
    Script script(conn, GetParam().subScripts);
    EXPECT_THROW(script.validate(), data::DbError);
    EXPECT_THROW(script.execute(), data::DbError);
    EXPECT_FALSE(tableExists("T_FIRST"));
}

const QString kFirst = QStringLiteral("CREATE TABLE T_FIRST (X INTEGER)");

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScript,
    ::testing::Values(BrokenCase{"CallOfAMissingSubScript",
                                 {{QStringLiteral("Root"), kFirst, {QStringLiteral("Missing")}}}},
                      BrokenCase{"SubScriptCallingItsCaller",
                                 {{QStringLiteral("Root"), kFirst, {QStringLiteral("A")}},
                                  {QStringLiteral("A"), {}, {QStringLiteral("Root")}}}},
                      BrokenCase{"NoRoot", {}}),
    testsupport::CaseName());

struct StatementCase {
    std::string name;
    QString sql;
};

// Drops of objects a version-8 database does not have.
class DropOfMissingObject : public ScriptTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(DropOfMissingObject, IsPassedOver) {
    // The drop is followed by a CREATE in the same sub-script, so T_AFTER existing shows the
    // script went on past the drop.
    Script script(conn, {{QStringLiteral("Root"),
                          GetParam().sql + QStringLiteral(";\nCREATE TABLE T_AFTER (X INTEGER);"),
                          {}}});
    EXPECT_NO_THROW(script.execute());
    EXPECT_TRUE(tableExists("T_AFTER"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropOfMissingObject,
    ::testing::Values(
        StatementCase{"Constraint",
                      "alter table ZJ_NAR_KUPCI_KNJ drop constraint FK_ZJ_NAR_KUPC_ZJ_NAR_KUPC"},
        StatementCase{"Index", "drop index I_OLD"},
        StatementCase{"Procedure", "drop procedure GET_NEXT_NAROCILO_SIFRA"},
        StatementCase{"Column", "ALTER TABLE DOBAVITELJ drop SIFRIRANJE_NASLEDNJA_ST"},
        StatementCase{"SeveralColumns", "ALTER TABLE DOBAVITELJ drop leto, drop SIFRIRANJE_NASLEDNJA_ST"},
        StatementCase{"Table", "DROP TABLE T_OLD"},
        StatementCase{"TableOfAConstraint", "ALTER TABLE T_OLD DROP CONSTRAINT PK_T_OLD"},
        StatementCase{"Trigger", "drop trigger T_OLD_BI"},
        StatementCase{"Generator", "DROP GENERATOR G_OLD"}),
    testsupport::CaseName());

// Failures that stop the script: the statements before stay done, the ones after do not run.
class FailingStatement : public ScriptTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(FailingStatement, StopsTheScriptWithTheEnginesMessage) {
    const QString sql = GetParam().sql;
    // A runs T_BEFORE's CREATE and then the failing statement. B comes after A in Root's calls, so
    // T_AFTER shows whether anything ran past the failure.
    Script script(conn,
                  {{QStringLiteral("Root"), {}, {QStringLiteral("A"), QStringLiteral("B")}},
                   {QStringLiteral("A"), QStringLiteral("CREATE TABLE T_BEFORE (X INTEGER);\n") + sql, {}},
                   {QStringLiteral("B"), QStringLiteral("CREATE TABLE T_AFTER (X INTEGER)"), {}}});
    QString message;
    try {
        script.execute();
        // Reached only if execute does not throw; message then stays empty.
        ADD_FAILURE() << "the script did not stop";
    } catch (const data::DbError& e) {
        message = e.message();
    }
    EXPECT_TRUE(tableExists("T_BEFORE"));
    EXPECT_FALSE(tableExists("T_AFTER"));

    // The same statement run alone fails with the same message.
    data::Query q(conn, sql);
    try {
        q.execSQL();
        ADD_FAILURE() << "the statement did not fail alone";
    } catch (const data::DbError& e) {
        EXPECT_EQ(message, e.message());
    }
}

// A column drop that shares its ALTER with an add fails the script, although a plain drop of a
// missing column is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStatement,
    ::testing::Values(
        StatementCase{"RenameOfAMissingColumn", "alter TABLE DOBAVITELJ alter STEVILKA_ to STEVILKA"},
        StatementCase{"DropOfAColumnAnIndexUses", "ALTER TABLE ZJ_NAR_KUPCI_KNJ drop ID_ZJ_NAR_KUPCI"},
        StatementCase{"DropOfAMissingColumnBesideAnAdd", "ALTER TABLE DOBAVITELJ drop LETO, add X INTEGER"},
        StatementCase{"UpdateOfAMissingColumn", "update ZJ_NAR_KUPCI set STEVILKA_ = STEVILKA"},
        StatementCase{"KeyViolation", "INSERT INTO PARAM (PARAM_NAME, PARAM_VALUE) VALUES ('VERSION', 9)"}),
    testsupport::CaseName());

} // namespace
