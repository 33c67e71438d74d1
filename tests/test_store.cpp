/*
 * Tests the data module on real databases, each in a temporary program folder. DataModuleCreate
 * picks the database file from the program folder or from the first argument. It loads the engine
 * library from bin/ and throws a DbError naming whatever is missing. setDobavitelj loads one
 * supplier row into the module's properties. The file also covers GetNextGenID and the
 * warehouse-list literal built by SkladisceLiteral. DataModuleCreate must run before any query.
 */
#include "SupplierRow.h"
#include "TestDb.h"

#include "store/uDMMain.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A program folder of its own: bin/ links to the engine library beside the test program.
struct ProgramFolder {
    QTemporaryDir dir;
    // This member is declared after dir, so dir is built first and its path is ready when this
    // initialiser runs.
    QString path = dir.path() + QLatin1Char('/');
    ProgramFolder() {
        QDir(path).mkdir(QStringLiteral("bin"));
        // Links bin/ in the temporary folder to the engine library of the real program folder,
        // using its canonical path, so DataModuleCreate finds the engine library under bin/ there.
        QFile::link(QFileInfo(data::engineLibraryPath(testdb::programFolder())).canonicalFilePath(),
                    data::engineLibraryPath(path));
    }
    void makeDatabase(const QString& file) { schema::createDatabase(testdb::paramsFor(file)); }
};

int version(TdmMain& dm) {
    // A freshly created database holds 8 in this entry. qTemp is reused for the query and left
    // open.
    dm.qTemp.setSQL(QStringLiteral("SELECT PARAM_VALUE FROM PARAM WHERE PARAM_NAME = 'VERSION'"));
    dm.qTemp.open();
    return dm.qTemp.fieldByName(QStringLiteral("PARAM_VALUE")).asInteger();
}

TEST(DataModuleCreate, WithoutArgumentsOpensTheFileBesideTheProgram) {
    ProgramFolder prog;
    prog.makeDatabase(prog.path + QStringLiteral("DERIDU2D.FDB"));
    QTemporaryDir elsewhere;
    const QString old = QDir::currentPath();
    // The current directory is moved elsewhere while the module is created, which proves that the
    // default file is taken from the program folder and not the working directory.
    QDir::setCurrent(elsewhere.path());
    TdmMain dm;
    dm.DataModuleCreate(prog.path, {});
    QDir::setCurrent(old);
    EXPECT_EQ(dm.ADConnection.params().database, prog.path + QStringLiteral("DERIDU2D.FDB"));
    EXPECT_TRUE(dm.ADConnection.isOpen());
    EXPECT_EQ(dm.ADConnection.params().libraryPath, prog.path + QStringLiteral("bin/libfbclient.so.2"));
    EXPECT_EQ(version(dm), 8);
}

TEST(DataModuleCreate, FirstArgumentNamesTheFileRelativeToTheCurrentDirectory) {
    ProgramFolder prog;
    QTemporaryDir cwd;
    prog.makeDatabase(cwd.filePath(QStringLiteral("moja.fdb")));
    const QString old = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    TdmMain dm;
    // Only the first argument is used: it is opened relative to the current directory, and
    // ignored.fdb, which does not exist, causes no error.
    dm.DataModuleCreate(prog.path, {QStringLiteral("moja.fdb"), QStringLiteral("ignored.fdb")});
    EXPECT_EQ(dm.ADConnection.params().database, QStringLiteral("moja.fdb"));
    EXPECT_EQ(version(dm), 8);
    QDir::setCurrent(old);
}

TEST(DataModuleCreate, FailuresNameWhatIsMissingAndNothingIsCreated) {
    ProgramFolder prog;
    TdmMain dm;
    try {
        dm.DataModuleCreate(prog.path, {});
        // Reached only if DataModuleCreate returned instead of throwing.
        FAIL();
    } catch (const data::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DERIDU2D.FDB"))) << qPrintable(e.message());
    }
    // A missing database is reported, never created empty.
    EXPECT_FALSE(QFile::exists(prog.path + QStringLiteral("DERIDU2D.FDB")));

    QTemporaryDir noEngine;
    TdmMain dm2;
    try {
        dm2.DataModuleCreate(noEngine.path() + QLatin1Char('/'), {});
        FAIL();
    } catch (const data::DbError& e) {
        // Without bin/ the error names the full engine library path that was expected.
        EXPECT_TRUE(e.message().contains(noEngine.path() + QStringLiteral("/bin/libfbclient.so.2")))
            << qPrintable(e.message());
    }
}

class CurrentSupplier : public ::testing::Test {
protected:
    ProgramFolder prog;
    TdmMain dm;
    void SetUp() override {
        prog.makeDatabase(prog.path + QStringLiteral("DERIDU2D.FDB"));
        dm.DataModuleCreate(prog.path, {});
        // Supplier 1 has warehouse 5 and a padded list. Supplier 2 has warehouse 12 and a NULL
        // list. Supplier 3 has a NULL warehouse and an empty list. Both free-column values carry
        // leading blanks.
        auto add = [&](int s, const QVariant& sk, const QVariant& sz) {
            testdb::SupplierRow{.sifra = s,
                                .host = QStringLiteral("host%1").arg(s),
                                .port = 200 + s,
                                .sifriranjeOd = 10 * s,
                                .sifriranjeDo = 10 * s + 9,
                                .skladisce = sk,
                                .partner = 1000 + s,
                                .ausername = QStringLiteral("uporabnik"),
                                .apassword = QStringLiteral("geslo"),
                                .skladisceZaloga = sz,
                                .prostoC1 = QStringLiteral("  KOLONA "),
                                .prostoC1Color = QStringLiteral("  clNavy")}
                .insert(dm.ADConnection);
        };
        add(1, 5, QStringLiteral("  4 , 5  "));
        add(2, 12, QVariant());
        add(3, QVariant(), QString());
    }
};

TEST_F(CurrentSupplier, LoadsEveryPropertyFromTheRow) {
    dm.setDobavitelj(1);
    EXPECT_EQ(dm.Dobavitelj(), 1);
    EXPECT_EQ(dm.Host(), QStringLiteral("host1"));
    EXPECT_EQ(dm.Port(), 201);
    EXPECT_EQ(dm.Partner(), 1001);
    EXPECT_EQ(dm.SifriranjeOD(), 10);
    EXPECT_EQ(dm.SifriranjeDO(), 19);
    EXPECT_EQ(dm.Skladisce(), 5);
    // "  4 , 5  " splits into 4 and 5. Each is wrapped in doubled apostrophes and joined with a
    // comma. The column value is trimmed, while the colour keeps its leading blanks, and qTemp is
    // closed once loading ends.
    EXPECT_EQ(dm.Skladisce_zaloga(), QStringLiteral("''4'',''5''"));
    EXPECT_EQ(dm.Prosto_C1(), QStringLiteral("KOLONA"));
    EXPECT_EQ(dm.Prosto_C1_Color(), QStringLiteral("  clNavy"));  // leading blanks stay
    EXPECT_EQ(dm.Username(), QStringLiteral("uporabnik"));
    EXPECT_EQ(dm.Password(), QStringLiteral("geslo"));
    EXPECT_FALSE(dm.qTemp.isOpen());
}

TEST_F(CurrentSupplier, EmptyWarehouseListFallsBackToTheWarehouse) {
    dm.setDobavitelj(2);
    // A NULL or empty list falls back to the warehouse. A NULL warehouse reads as 0, giving ''0''.
    EXPECT_EQ(dm.Skladisce_zaloga(), QStringLiteral("''12''"));
    dm.setDobavitelj(3);
    EXPECT_EQ(dm.Skladisce(), 0);
    EXPECT_EQ(dm.Skladisce_zaloga(), QStringLiteral("''0''"));
}

TEST_F(CurrentSupplier, UnknownCodeRightAfterStartLeavesEmptyValues) {
    // An unknown code is still stored as the current supplier, but every other property is empty
    // or 0.
    dm.setDobavitelj(99);
    EXPECT_EQ(dm.Dobavitelj(), 99);
    EXPECT_EQ(dm.Host(), QString());
    EXPECT_EQ(dm.Username(), QString());
    EXPECT_EQ(dm.Password(), QString());
    EXPECT_EQ(dm.Skladisce_zaloga(), QString());
    EXPECT_EQ(dm.Prosto_C1(), QString());
    EXPECT_EQ(dm.Prosto_C1_Color(), QString());
    EXPECT_EQ(dm.Port(), 0);
    EXPECT_EQ(dm.Partner(), 0);
    EXPECT_EQ(dm.Skladisce(), 0);
}

TEST_F(CurrentSupplier, UnknownCodeKeepsNothingOfThePreviousSupplierAndAKnownOneReplacesAll) {
    // Loading an unknown code after a known one clears every property instead of keeping the old
    // ones, and a later known code fills them all again.
    dm.setDobavitelj(2);
    dm.setDobavitelj(99);
    EXPECT_EQ(dm.Dobavitelj(), 99);
    EXPECT_EQ(dm.Host(), QString());
    EXPECT_EQ(dm.Port(), 0);
    EXPECT_EQ(dm.Partner(), 0);
    EXPECT_EQ(dm.Username(), QString());
    EXPECT_EQ(dm.Password(), QString());
    EXPECT_EQ(dm.Skladisce_zaloga(), QString());
    dm.setDobavitelj(1);
    EXPECT_EQ(dm.Host(), QStringLiteral("host1"));
    EXPECT_EQ(dm.Skladisce_zaloga(), QStringLiteral("''4'',''5''"));
}

TEST_F(CurrentSupplier, GetNextGenIdGivesConsecutiveValuesOrMinusOne) {
    const int a = dm.GetNextGenID(QStringLiteral("DOBAVITELJ_GEN"));
    const int b = dm.GetNextGenID(QStringLiteral("DOBAVITELJ_GEN"));
    EXPECT_GT(a, 0);
    // Each call advances the generator by one. A missing generator gives −1, and the first value
    // of ZJ_NAR_KUPCI_KNJ_GEN on a fresh database is 1.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(dm.GetNextGenID(QStringLiteral("NI_GENERATORJA")), -1);
    EXPECT_EQ(dm.GetNextGenID(QStringLiteral("ZJ_NAR_KUPCI_KNJ_GEN")), 1);
}

struct LiteralCase {
    const char* name;
    const char* list;
    int skladisce;
    const char* literal;
};

class WarehouseLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(WarehouseLiteral, Builds) {
    const LiteralCase& c = GetParam();
    // Items are split on commas, and spaces are removed even inside an item ("1 2" gives 12), but
    // a tab inside an item stays. Empty items become ''''. A list that is empty or only blanks,
    // tabs included, falls back to the warehouse. An apostrophe is doubled: "1'" gives ''1''''.
    EXPECT_EQ(SkladisceLiteral(QString::fromUtf8(c.list), c.skladisce), QString::fromUtf8(c.literal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WarehouseLiteral,
    ::testing::Values(LiteralCase{"TwoCodes", "1, 2", 9, "''1'',''2''"}, LiteralCase{"Padded", "  7  ", 9, "''7''"},
                      LiteralCase{"InnerBlank", "1 2", 9, "''12''"},
                      LiteralCase{"EmptyItem", "1,,2", 9, "''1'','''',''2''"},
                      LiteralCase{"TrailingComma", "3,", 9, "''3'',''''"}, LiteralCase{"Empty", "", 5, "''5''"},
                      LiteralCase{"OnlyBlanks", " \t ", 0, "''0''"},
                      LiteralCase{"TabStays", "1,\t2", 0, "''1'',''\t2''"},
                      LiteralCase{"Apostrophe", "1'", 0, "''1''''"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
