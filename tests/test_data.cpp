/*
 * Exercises the data layer against a fresh test database: Field and convertTo turning numbers into
 * integers, the named-parameter parser and script splitter, and Query binding and reading values
 * of every kind. It also covers transactions, reconnection, release of engine objects when
 * statements fail, and runAside running a call aside while the caller keeps turning. The DataLayer
 * fixture opens one Connection on its own TempDatabase. Each Query prepares on that connection,
 * binds parameters by name or index, then runs with execSQL or open; rows are read by field name
 * or by row and column.
 */
#include "TestDb.h"

#include "CaseName.h"
#include "Resident.h"
#include "platform/data/Aside.h"
#include "platform/data/FieldDef.h"
#include "platform/data/SqlParams.h"
#include "platform/data/SqlScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <optional>

using data::DbError;
using data::Query;

namespace {

class DataLayer : public ::testing::Test {
protected:
    // Declared before conn, so the database exists when conn is built from its params; members are
    // built in declaration order.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};

    // Opens sql and returns row 0, column 0 of its result; value takes the row first, as the
    // ordered reads below show.
    QVariant scalar(const QString& sql) {
        Query q(conn, sql);
        q.open();
        return q.value(0, 0);
    }
};

// ---- numbers read as integers: a value that does not fit is refused, never cut or made up

struct WholeCase {
    const char* name;
    QVariant value;
    std::optional<qint64> asInteger; // none: DbError
    std::optional<qint64> asInt64;   // none: DbError
};

class FieldAsWhole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(FieldAsWhole, GivesTheNumberOrRefusesIt) {
    // Field holds a name and a raw QVariant; the cases show asInteger keeps to 32 bits and asInt64
    // to 64.
    const data::Field f(QStringLiteral("PORT"), GetParam().value);
    if (GetParam().asInteger)
        EXPECT_EQ(f.asInteger(), *GetParam().asInteger);
    else
        EXPECT_THROW(f.asInteger(), DbError);
    if (GetParam().asInt64)
        EXPECT_EQ(f.asInt64(), *GetParam().asInt64);
    else
        EXPECT_THROW(f.asInt64(), DbError);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// 4294975507 is 2^32 + 8211, so cutting it to 32 bits would silently give 8211, the Integer case.
// -2147483649 is one below the 32-bit minimum. 3e9 passes the 32-bit maximum 2147483647 but fits
// 64 bits; 9.3e18 passes the 64-bit maximum of about 9.22e18. A null reads as 0 and 2.5 rounds to
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldAsWhole,
    ::testing::Values(WholeCase{"Null", QVariant(), 0, 0}, WholeCase{"Integer", 8211, 8211, 8211},
                      WholeCase{"LargeIntPast32Bits", qlonglong(4294975507), std::nullopt, 4294975507},
                      WholeCase{"LargeIntBelow32Bits", qlonglong(-2147483649), std::nullopt, -2147483649},
                      WholeCase{"TextPast32Bits", QStringLiteral("4294975507"), std::nullopt, 4294975507},
                      WholeCase{"DoubleHalfGoesAwayFromZero", 2.5, 3, 3},
                      WholeCase{"DoublePast32Bits", 3e9, std::nullopt, 3000000000},
                      WholeCase{"DoublePast64Bits", 9.3e18, std::nullopt, std::nullopt},
                      WholeCase{"DoubleHuge", 1e300, std::nullopt, std::nullopt},
                      WholeCase{"DoubleNaN", kNaN, std::nullopt, std::nullopt},
                      WholeCase{"DoubleInfinity", -std::numeric_limits<double>::infinity(), std::nullopt,
                                std::nullopt}),
    CaseName());

TEST(FieldAsWhole, TheMessageNamesTheNumberAndTheField) {
    try {
        data::Field(QStringLiteral("PORT"), qlonglong(4294975507)).asInteger();
        FAIL() << "converted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Število 4294975507 je zunaj obsega 32-bitnih celih števil (polje PORT)."));
    }
}

struct ConvertCase {
    const char* name;
    data::FieldType type;
    QVariant value;
    QVariant expected; // invalid: DbError
};

class ConvertToWhole : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertToWhole, GivesTheNumberOrRefusesIt) {
    const data::FieldDef f{QStringLiteral("N"), GetParam().type, 0};
    if (GetParam().expected.isValid())
        EXPECT_EQ(data::convertTo(f, GetParam().value), GetParam().expected);
    else
        EXPECT_THROW(data::convertTo(f, GetParam().value), DbError);
}

// Unlike Field::asInteger, which rounds 2.5 to 3, convertTo refuses a double with a fraction: 1e18
// is whole and within 64 bits so it becomes qint64, while 1.5 is refused. The largest quint64
// exceeds the largest qint64 and is refused, and NaN is refused even for Boolean.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertToWhole,
    ::testing::Values(
        ConvertCase{"WholeDouble", data::FieldType::LargeInt, 1e18, QVariant(qint64(1000000000000000000))},
        ConvertCase{"FractionalDouble", data::FieldType::LargeInt, 1.5, QVariant()},
        ConvertCase{"HugeDouble", data::FieldType::LargeInt, 1e300, QVariant()},
        ConvertCase{"NaN", data::FieldType::Integer, kNaN, QVariant()},
        ConvertCase{"NaNToBoolean", data::FieldType::Boolean, kNaN, QVariant()},
        ConvertCase{"DoublePast32Bits", data::FieldType::Integer, 4294975507.0, QVariant()},
        ConvertCase{"UnsignedPast64Bits", data::FieldType::LargeInt,
                    QVariant::fromValue(std::numeric_limits<quint64>::max()), QVariant()}),
    CaseName());

TEST(SqlParams, NamesAreFoundOutsideQuotesAndComments) {
    // Every :name outside quotes and comments becomes one ? and adds its name upper-cased, in
    // order, duplicates kept. ':X' in a string, "A:B" as a quoted name and the names in both
    // comment styles stay as written.
    const auto p = data::parseNamedParams(QStringLiteral(
        "SELECT ':X', \"A:B\" FROM T -- :C\n WHERE A = :sifra AND B = :SIFRA /* :D */ AND C=:Leto_2"));
    EXPECT_EQ(p.names, (QStringList{"SIFRA", "SIFRA", "LETO_2"}));
    EXPECT_EQ(p.sql, QStringLiteral("SELECT ':X', \"A:B\" FROM T -- :C\n WHERE A = ? AND B = ? /* :D */ AND C=?"));
}

TEST(SqlParams, StoredCodeIsLeftAlone) {
    // Text that creates stored code passes through untouched with no names, also when comments
    // come first, so :B and :y in the body are not taken as parameters.
    const QString trig = QStringLiteral("CREATE TRIGGER T FOR X AS begin new.A = :B; end");
    EXPECT_EQ(data::parseNamedParams(trig).sql, trig);
    EXPECT_TRUE(data::parseNamedParams(trig).names.isEmpty());
    const QString commented = QStringLiteral("-- makes P\n/* x */ CREATE PROCEDURE P AS begin x = :y; end");
    EXPECT_EQ(data::parseNamedParams(commented).sql, commented);
}

TEST(SqlScript, SplitsAtSemicolonsKeepingBodiesWhole) {
    // Expected pieces: the table; the insert with the comment that followed the first semicolon;
    // the whole trigger, whose inner semicolons sit inside begin and end; and the drop, which
    // needs no final semicolon. The ';' in quotes does not split, the lone ; gives no empty piece,
    // and each piece loses its semicolon and surrounding blanks.
    const QStringList s = data::splitSqlScript(QStringLiteral(
        "CREATE TABLE A (X INTEGER); -- a; comment\n"
        "INSERT INTO A VALUES (';');\n"
        "CREATE TRIGGER T FOR A AS\nbegin\n  if (new.X is null) then new.X = 1;\n"
        "  begin new.X = case when 1=1 then 2 end; end\nend;\n ; \nDROP TABLE A"));
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1], QStringLiteral("-- a; comment\nINSERT INTO A VALUES (';')"));
    EXPECT_TRUE(s[2].startsWith(QStringLiteral("CREATE TRIGGER")));
    EXPECT_TRUE(s[2].endsWith(QStringLiteral("end; end\nend")));
    EXPECT_EQ(s[3], QStringLiteral("DROP TABLE A"));
}

TEST_F(DataLayer, ParametersOfEveryTypeRoundTrip) {
    Query ins(conn, QStringLiteral(
        "INSERT INTO DOBAVITELJ (SIFRA, HOST, PORT, PARTNER_RABAT, CAS_ZADNJE_OSVEZITVE, NAZIV) "
        "VALUES (:SIFRA, :HOST, :PORT, :RABAT, :CAS, :NAZIV)"));
    // Has milliseconds, so the timestamp round trip is checked to the millisecond.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    ins.setParam("SIFRA", 7);
    ins.setParam("HOST", QStringLiteral("strežnik.si"));
    ins.setParam("PORT", qint64(211));
    ins.setParam("RABAT", 12.5);
    ins.setParam("CAS", when);
    // Text into NAZIV that is read back below with asInteger, so a text field holding digits reads
    // as its number.
    ins.setParam("NAZIV", "12");
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);

    Query q(conn, QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = :S"));
    q.setParam("S", "7");  // text given for an integer parameter is converted by the engine
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("HOST").asString(), QStringLiteral("strežnik.si"));
    EXPECT_EQ(q.fieldByName("PORT").asInteger(), 211);
    EXPECT_DOUBLE_EQ(q.fieldByName("PARTNER_RABAT").asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName("CAS_ZADNJE_OSVEZITVE").asDateTime(), when);
    EXPECT_EQ(q.fieldByName("NAZIV").asInteger(), 12);
}

TEST_F(DataLayer, NullReadsAsZeroOrEmptyAndCharLosesTrailingBlanks) {
    Query(conn, QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, HOST, PROSTO_C1) VALUES (1, NULL, '  x  ')")).execSQL();
    Query q(conn, QStringLiteral("SELECT HOST, PORT, PARTNER_RABAT, PROSTO_C1, CAS_ZADNJE_OSVEZITVE FROM DOBAVITELJ"));
    q.open();
    EXPECT_TRUE(q.fieldByName("HOST").isNull());
    EXPECT_EQ(q.fieldByName("HOST").asString(), QString());
    EXPECT_EQ(q.fieldByName("PORT").asInteger(), 0);
    EXPECT_EQ(q.fieldByName("PARTNER_RABAT").asFloat(), 0.0);
    EXPECT_FALSE(q.fieldByName("CAS_ZADNJE_OSVEZITVE").asDateTime().isValid());
    // Only trailing blanks go: '  x  ' reads as '  x'.
    EXPECT_EQ(q.fieldByName("PROSTO_C1").asString(), QStringLiteral("  x"));
}

TEST_F(DataLayer, NullParameterStoresNull) {
    Query ins(conn, QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, PORT) VALUES (2, :PORT)"));
    ins.execSQL();  // parameters start as NULL
    EXPECT_TRUE(scalar(QStringLiteral("SELECT PORT FROM DOBAVITELJ WHERE SIFRA = 2")).isNull());
}

TEST_F(DataLayer, SlovenianTextAndBlobsRoundTrip) {
    const QString s = QString::fromUtf8("čšž ČŠŽ — ");
    // 12 characters, CR LF included, repeated 5000 times give 60,000, which must come back
    // character for character.
    const QString note = QString(QString::fromUtf8("Opomba čšž\r\n")).repeated(5000);  // spans many segments
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (SIFRA_DOBAVITELJ, BESEDILO, PARAMETRI_PRERACUNA) "
                                   "VALUES (1, :B, :P)"));
    ins.setParam("B", note);
    ins.setParam("P", s);
    ins.execSQL();
    Query q(conn, QStringLiteral("SELECT BESEDILO, PARAMETRI_PRERACUNA FROM ZJ_NAR_KUPCI"));
    q.open();
    EXPECT_EQ(q.fieldByName("BESEDILO").asString(), note);
    // The trailing blank of s is lost on the way, so the read is compared with s.trimmed(); s has
    // no leading blank for trimmed to remove.
    EXPECT_EQ(q.fieldByName("PARAMETRI_PRERACUNA").asString(), s.trimmed());
}

TEST_F(DataLayer, CharacterOutsideWin1250IsRefusedClearly) {
    Query ins(conn, QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, NAZIV) VALUES (3, :N)"));
    ins.setParam("N", QString::fromUtf8("Dobavitelj 日本"));
    try {
        ins.execSQL();
        FAIL() << "expected DbError";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("WIN1250"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("日"))) << qPrintable(e.message());
    }
    // A count of zero shows the refused insert left no row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOBAVITELJ")).toInt(), 0);
}

TEST_F(DataLayer, GeneratorAndTriggerGiveKeys) {
    // GEN_ID with step 1 advances the generator and returns the new value g1, so the trigger's
    // next two draws must be g1 + 1 and g1 + 2.
    const qint64 g1 = scalar(QStringLiteral("SELECT GEN_ID(ZJ_NAR_KUPCI_GEN, 1) FROM RDB$DATABASE")).toLongLong();
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ) VALUES (:ID, 1)"));
    ins.setParam("ID", QVariant());
    ins.execSQL();
    ins.setParam("ID", 0);
    ins.execSQL();
    ins.setParam("ID", -1);
    ins.execSQL();
    // Ordering by key puts the -1 row first. NULL and then 0 drew from the generator in insert
    // order, while -1 was kept as given; in the second row STEVILKA and LETO stay NULL.
    Query q(conn, QStringLiteral("SELECT ID_ZJ_NAR_KUPCI, STEVILKA, LETO FROM ZJ_NAR_KUPCI ORDER BY ID_ZJ_NAR_KUPCI"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.value(0, 0).toLongLong(), -1);
    EXPECT_EQ(q.value(1, 0).toLongLong(), g1 + 1);
    EXPECT_EQ(q.value(2, 0).toLongLong(), g1 + 2);
    EXPECT_TRUE(q.value(1, 1).isNull());
    EXPECT_TRUE(q.value(1, 2).isNull());
}

TEST_F(DataLayer, EngineErrorsCarryTheEnginesMessage) {
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA_DOBAVITELJ, SIFRA) VALUES (1, 'A')"));
    ins.execSQL();
    try {
        // Running the same insert again repeats the key of the first, so the engine's refusal must
        // come through with the constraint's name in the message.
        ins.execSQL();
        FAIL() << "expected a key violation";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PK_ZJ_ARTIKEL"))) << qPrintable(e.message());
    }
    Query bad(conn, QStringLiteral("SELECT NI_STOLPCA FROM DOBAVITELJ"));
    EXPECT_THROW(bad.open(), DbError);
    EXPECT_THROW(bad.setParam("X", 1), DbError);
}

TEST_F(DataLayer, ExplicitTransactionRollsBackAndAutoCommitPersists) {
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, :S, 'x')"));
    {
        data::Transaction t(conn);
        ins.setParam("S", "A");
        ins.execSQL();
    }  // not committed: rolled back
    ins.setParam("S", "B");
    ins.execSQL();  // commits by itself
    {
        data::Transaction t(conn);
        ins.setParam("S", "C");
        ins.execSQL();
        t.commit();
    }
    // A new connection sees only what was committed: A rolled back, while B and C stayed.
    conn.close();
    data::Connection other(db.params());
    Query q(other, QStringLiteral("SELECT SIFRA FROM ZJ_GRUPA ORDER BY SIFRA"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.value(0, 0).toString(), QStringLiteral("B"));
    EXPECT_EQ(q.value(1, 0).toString(), QStringLiteral("C"));
}

TEST_F(DataLayer, ConnectionReopensOnDemandAndQueriesPrepareAgain) {
    Query q(conn, QStringLiteral("SELECT PARAM_VALUE FROM PARAM WHERE PARAM_NAME = :N"));
    q.setParam("N", "VERSION");
    q.open();
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    // This open must bring the connection back by itself and prepare q again, with its bound N
    // still in place.
    q.open();
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(q.fieldByName("PARAM_VALUE").asInteger(), 8);
}

TEST(DataLayerOpen, MissingLibraryAndMissingFileAreReported) {
    QTemporaryDir dir;
    // A path in an empty temporary directory, so the file cannot exist; the error must name it.
    data::ConnectionParams p = testdb::paramsFor(dir.filePath("NI.FDB"));
    data::Connection c(p);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NI.FDB"))) << qPrintable(e.message());
    }
}

} // namespace

namespace {

TEST_F(DataLayer, SeparateTransactionKeepsOtherStatementsOutOfIt) {
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, :S, 'x')"));
    {
        // ins runs inside t only when t is passed to execSQL. B commits by itself, so after t
        // rolls back B stays and A goes, and the list reads B,C.
        data::SeparateTransaction t(conn);
        ins.setParam("S", "A");
        ins.execSQL(t);
        ins.setParam("S", "B");
        ins.execSQL();  // not part of t: commits by itself
    }  // t rolls back
    {
        data::SeparateTransaction t(conn);
        ins.setParam("S", "C");
        ins.execSQL(t);
        t.commit();
    }
    Query q(conn, QStringLiteral("SELECT LIST(SIFRA) FROM (SELECT SIFRA FROM ZJ_GRUPA ORDER BY SIFRA)"));
    q.open();
    EXPECT_EQ(q.value(0, 0).toString(), QStringLiteral("B,C"));
}

// ---- engine objects: every one is released, also when a statement fails

struct FailingCase {
    const char* name;
    const char* sql;
    QVariant param; // the value of :P, when the text has it
};

class FailingStatement : public DataLayer, public ::testing::WithParamInterface<FailingCase> {};

// A leak of the statement's metadata, its input message, a cursor or a blob per failure adds up to
// many megabytes over these runs; what the runs need besides comes back after each one.
TEST_P(FailingStatement, LeavesNoEngineObjectBehind) {
    Query q(conn, QString::fromUtf8(GetParam().sql));
    if (GetParam().param.isValid())
        q.setParam(QStringLiteral("P"), GetParam().param);
    // ASSERT inside the lambda returns only from the lambda, so a failing open stops that loop but
    // not the test.
    auto fail = [&](int times) {
        for (int i = 0; i < times; ++i)
            ASSERT_THROW(q.open(), DbError);
    };
    // The first 600 failures warm up, so what every run needs is in use before residentKiB is
    // read. The next 6000 may then add under 1536 KiB, about 0.26 KiB per failure.
    fail(600);
    const long before = residentKiB();
    fail(6000);
    EXPECT_LT(residentKiB() - before, 1536);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStatement,
    ::testing::Values(
        // A character that WIN1250 lacks: binding the parameter fails.
        FailingCase{"ParameterTheCodePageLacks", "SELECT CAST(:P AS VARCHAR(10)) FROM RDB$DATABASE",
                    QString::fromUtf8("ж")},
        // The first row fails to convert while the cursor is open.
        FailingCase{"RowThatFailsWhileFetching", "SELECT CAST(RDB$RELATION_NAME AS INTEGER) FROM RDB$RELATIONS", {}},
        // A text BLOB parameter that the code page cannot hold: writing the input message fails.
        FailingCase{"BlobParameterTheCodePageLacks", "UPDATE ZJ_NAR_KUPCI SET BESEDILO = :P WHERE 1 = 0",
                    QString::fromUtf8("ж")}),
    CaseName());

// ---- a statement that returns rows and writes keeps what it wrote when it runs by itself (plain
// selects run in a read-only transaction of their own)

struct WritingSelectCase {
    const char* name;
    const char* sql;
    const char* setup = nullptr; // stored code the statement calls
};

class WritingSelect : public DataLayer, public ::testing::WithParamInterface<WritingSelectCase> {};

TEST_P(WritingSelect, KeepsWhatItWrote) {
    // The row starts as 'prej'. The statement under test sets it to 'potem' and returns one row,
    // and a separate read must then see 'potem'.
    Query(conn, QStringLiteral("INSERT INTO DOBAVITELJ (SIFRA, NAZIV) VALUES (1, 'prej')")).execSQL();
    if (GetParam().setup)
        Query(conn, QString::fromLatin1(GetParam().setup)).execSQL();
    Query q(conn, QString::fromLatin1(GetParam().sql));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(NAZIV) FROM DOBAVITELJ WHERE SIFRA = 1")).toString(),
              QStringLiteral("potem"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WritingSelect,
    ::testing::Values(
        WritingSelectCase{"BlockThatSuspends",
                          "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN UPDATE DOBAVITELJ SET NAZIV = 'potem' WHERE "
                          "SIFRA = 1; N = 1; SUSPEND; END"},
        WritingSelectCase{"SelectFromAProcedureThatWrites", "SELECT N FROM P_PISE",
                          "CREATE PROCEDURE P_PISE RETURNS (N INTEGER) AS BEGIN UPDATE DOBAVITELJ SET NAZIV = "
                          "'potem' WHERE SIFRA = 1; N = 1; SUSPEND; END"},
        WritingSelectCase{"UpdateReturning",
                          "UPDATE DOBAVITELJ SET NAZIV = 'potem' WHERE SIFRA = 1 RETURNING SIFRA"}),
    CaseName());

TEST_F(DataLayer, GeneratorAdvancesInASelectOfItsOwn) {
    Query(conn, QStringLiteral("CREATE SEQUENCE G_BRANJE")).execSQL();
    // Each scalar runs its own select, and the second must return one more than the first, so each
    // select's advance stays.
    const qint64 first = scalar(QStringLiteral("SELECT GEN_ID(G_BRANJE, 1) FROM RDB$DATABASE")).toLongLong();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(G_BRANJE, 1) FROM RDB$DATABASE")).toLongLong(), first + 1);
}

// ---- one prepared statement, many executions: each takes its own values

TEST_F(DataLayer, OnePreparedStatementTakesValuesOfChangingKindsAndLengths) {
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (:D, :S, :N)"));
    // Names match without regard to case, so 'd' finds :D; an unknown name gives -1.
    const int d = ins.paramIndex(QStringLiteral("d")), s = ins.paramIndex(QStringLiteral("S")),
              n = ins.paramIndex(QStringLiteral("N"));
    ASSERT_EQ(ins.paramIndex(QStringLiteral("X")), -1);
    // The 32-character name gets 8 dots to make 40; one character more is refused below as too
    // long for NAZIV.
    const QString longName = QString::fromUtf8("Žično pletivo in mreže za ograje").leftJustified(40, u'.');
    struct Row {
        QVariant d, s, n;
    };
    const Row rows[] = {
        {1, QStringLiteral("A"), QStringLiteral("kratko")},
        {1, QStringLiteral("B"), longName},                       // longer than any text before
        {qint64(1), 5, QVariant()},                              // a number for a text, NULL for a text
        {QStringLiteral("2"), QStringLiteral("C"), qint64(125)}, // text for an integer, a number for a text
        {true, QStringLiteral("Č"), QStringLiteral("zadnje")},   // a truth value for an integer
    };
    for (const Row& r : rows) {
        ins.setParam(d, r.d);
        ins.setParam(s, r.s);
        ins.setParam(n, r.n);
        ins.execSQL();
        EXPECT_EQ(ins.rowsAffected(), 1);
    }
    // A text the column cannot hold is the engine's error; the next row goes in as given.
    ins.setParam(s, QStringLiteral("D"));
    ins.setParam(n, longName + QStringLiteral("!"));
    EXPECT_THROW(ins.execSQL(), DbError);
    // Only N changes: S keeps D, and D keeps true from the last row, which goes in as 1, giving
    // 1/D/e.
    ins.setParam(QStringLiteral("N"), QStringLiteral("e"));
    ins.execSQL();

    Query q(conn, QStringLiteral("SELECT SIFRA_DOBAVITELJ, SIFRA, NAZIV FROM ZJ_GRUPA ORDER BY SIFRA"));
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << QStringLiteral("%1/%2/%3")
                   .arg(q.fieldByName("SIFRA_DOBAVITELJ").asInteger())
                   .arg(q.fieldByName("SIFRA").asString(),
                        q.fieldByName("NAZIV").isNull() ? QStringLiteral("NULL") : q.fieldByName("NAZIV").asString());
    // Ordering by SIFRA puts 5 before the letters and Č after D. 5 and 125 went in as numbers and
    // read back as text, and the text 2 went into the integer column as 2.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1/5/NULL"), QStringLiteral("1/A/kratko"), QStringLiteral("1/B/") + longName,
                                QStringLiteral("2/C/125"), QStringLiteral("1/D/e"),
                                QString::fromUtf8("1/Č/zadnje")}));
}

TEST_F(DataLayer, RowsStayReadableAfterTheConnectionCloses) {
    const QString note = QString::fromUtf8("Opomba čšž");
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (SIFRA_DOBAVITELJ, BESEDILO, DATUM) VALUES (1, :B, :D)"));
    ins.setParam("B", note);
    ins.setParam("D", QDate(2026, 12, 12));
    ins.execSQL();
    Query q(conn, QStringLiteral("SELECT SIFRA_DOBAVITELJ, BESEDILO, DATUM FROM ZJ_NAR_KUPCI"));
    q.open();
    conn.close(); // the statement is given back; its rows are the query's own
    EXPECT_EQ(q.fieldByName("SIFRA_DOBAVITELJ").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("BESEDILO").asString(), note);
    EXPECT_EQ(q.fieldByName("DATUM").asDate(), QDate(2026, 12, 12));
}

// ---- a long engine call aside while the event loop turns

TEST_F(DataLayer, ACommitAsideEndsBeforeRunAsideReturnsAndTheCallerTurnsMeanwhile) {
    Query ins(conn, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA_DOBAVITELJ, SIFRA, NAZIV) VALUES (1, :S, 'x')"));
    // t holds 200 uncommitted inserts, so the commit in the work has something to write.
    data::SeparateTransaction t(conn);
    for (int i = 0; i < 200; ++i) {
        ins.setParam(QStringLiteral("S"), QString::number(i));
        ins.execSQL(t);
    }
    int turns = 0;
    // The work sleeps 60 ms before committing, so the turn callback gets to run while it waits.
    // The count of 200 read right after shows the commit ended before runAside returned.
    data::runAside(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a call that takes a while
            t.commit();
        },
        [&] { ++turns; }, 5);
    EXPECT_GT(turns, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZJ_GRUPA")).toInt(), 200);
}

TEST(RunAside, WhatTheWorkThrowsReachesTheCallerAfterItEnded) {
    bool ended = false;
    EXPECT_THROW(data::runAside(
                     [&] {
                         ended = true;
                         throw DbError(QStringLiteral("napaka"));
                     },
                     [] {}),
                 DbError);
    EXPECT_TRUE(ended);
    // A turn that throws stops the turns; the work still ends before the throw comes back.
    int turns = 0;
    bool workEnded = false;
    EXPECT_THROW(data::runAside(
                     [&] {
                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                         workEnded = true;
                     },
                     [&] {
                         ++turns;
                         throw std::runtime_error("turn");
                     },
                     1),
                 std::runtime_error);
    EXPECT_TRUE(workEnded);
    // Exactly one turn: none runs after the one that threw.
    EXPECT_EQ(turns, 1);
}

} // namespace
