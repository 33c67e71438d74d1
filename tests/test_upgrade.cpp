// The schema upgrade: from every older version to version 8 against real database files, its log,
// its failures, and its window as the main window shows it.

#include "OldVersions.h"
#include "SchemaSnapshot.h"
#include "qt_test_support.h"

#include "desktop/uMain.h"
#include "store/uDMMain.h"
#include "store/uUpgradeDatabase.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

const QStringList kLogFromVersion1 = {
    QStringLiteral("Nadgrajujem bazo iz verzije 1 na verzijo 2!"),
    QStringLiteral("Nadgradnja bazo iz verzije 1 na verzijo 2 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 2 na verzijo 3!"),
    QStringLiteral("Nadgradnja bazo iz verzije 2 na verzijo 3 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 3 na verzijo 4!"),
    QStringLiteral("Nadgradnja bazo iz verzije 3 na verzijo 4 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 4 na verzijo 5!"),
    QStringLiteral("Nadgradnja bazo iz verzije 4 na verzijo 5 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 5 na verzijo 6!"),
    QStringLiteral("Nadgradnja bazo iz verzije 5 na verzijo 6 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 6 na verzijo 7!"),
    QStringLiteral("Nadgradnja bazo iz verzije 6 na verzijo 7 uspešna!"),
    QStringLiteral("Nadgrajujem bazo iz verzije 7 na verzijo 8!"),
    QStringLiteral("Nadgradnja bazo iz verzije 7 na verzijo 8 uspešna!"),
};

// The lines a text shows in the log.
QStringList lines(const QString& text) {
    return text.isEmpty() ? QStringList()
                          : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

QStringList logOf(const TfrmUpgradeDatabase& frm) {
    return lines(frm.Memo1->toPlainText());
}

// The schema of a new version-8 database, made once.
const QStringList& newDatabaseSchema() {
    static const QStringList schema = [] {
        testdb::TempDatabase fresh;
        data::Connection c(fresh.params());
        return testdb::schemaSnapshot(c);
    }();
    return schema;
}

// Compares a database's schema with a new version-8 database's, line by line.
void expectSchemaOfANewDatabase(data::Connection& c) {
    const QStringList actual = testdb::schemaSnapshot(c);
    for (const QString& line : newDatabaseSchema())
        EXPECT_TRUE(actual.contains(line)) << "missing: " << line.toStdString();
    for (const QString& line : actual)
        EXPECT_TRUE(newDatabaseSchema().contains(line)) << "unexpected: " << line.toStdString();
}

class UpgradeTest : public ::testing::Test {
protected:
    std::unique_ptr<testdb::TempDatabase> db;
    TdmMain dm;

    void use(std::unique_ptr<testdb::TempDatabase> database) {
        db = std::move(database);
        dm.ADConnection.setParams(db->params());
    }

    // Runs the upgrade in a window of its own, with a short pause; the window stays for inspection.
    QString upgrade(TfrmUpgradeDatabase& frm) {
        frm.PauseMs = 1;
        return frm.Upgrade();
    }

    std::unique_ptr<data::Query> query(const QString& sql) {
        auto q = std::make_unique<data::Query>(dm.ADConnection, sql);
        q->open();
        return q;
    }

    QVariant storedVersion() {
        data::Query q(dm.ADConnection,
                      QStringLiteral("SELECT PARAM_VALUE FROM PARAM WHERE PARAM_NAME = 'VERSION'"));
        q.open();
        return q.isEmpty() ? QVariant(QStringLiteral("no row")) : q.value(0, 0);
    }

    // The engine's message for a statement that fails.
    QString messageOf(const QString& sql) {
        try {
            data::Query(dm.ADConnection, sql).execSQL();
        } catch (const data::DbError& e) {
            return e.message();
        }
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return {};
    }
};

struct VersionCase {
    std::string name;
    int version;
};

class UpgradeFromVersion : public UpgradeTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpgradeFromVersion, ReachesTheSchemaOfANewDatabaseLoggingEachStep) {
    const int v = GetParam().version;
    use(testdb::databaseAtVersion(v));
    TfrmUpgradeDatabase frm(dm);
    EXPECT_EQ(upgrade(frm), QStringLiteral("OK"));
    // Two lines per step, each naming the version before the step and the step's target.
    EXPECT_EQ(logOf(frm), kLogFromVersion1.mid(2 * (v - 1)));
    EXPECT_EQ(storedVersion(), QVariant(8));
    expectSchemaOfANewDatabase(dm.ADConnection);
    EXPECT_FALSE(frm.PanelButton->isVisibleTo(&frm));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeFromVersion,
                         ::testing::Values(VersionCase{"Version1", 1}, VersionCase{"Version2", 2},
                                           VersionCase{"Version4", 4}, VersionCase{"Version5", 5},
                                           VersionCase{"Version7", 7}, VersionCase{"Version8", 8}),
                         testsupport::CaseName());

TEST_F(UpgradeTest, OrdersOfVersion1KeepTheirLinesAndOnlySentOnesKeepTheirNumbers) {
    use(testdb::databaseAtVersion(1));
    TfrmUpgradeDatabase frm(dm);
    ASSERT_EQ(upgrade(frm), QStringLiteral("OK"));

    // Each header of the fixture has its own date: "supplier date status number/year".
    const QStringList expectedHeaders = {
        QStringLiteral("1 2023-11-20 20 1001/2023"), QStringLiteral("2 2024-01-15 10 1001/2024"),
        QStringLiteral("1 2024-02-01 0 NULL/NULL"),  QStringLiteral("1 2024-02-03 10 1002/2024"),
        QStringLiteral("1 2024-02-05 1 NULL/NULL"),  QStringLiteral("2 2024-02-06 0 NULL/NULL"),
    };
    auto text = [](const data::Field& f) { return f.isNull() ? QStringLiteral("NULL") : f.asString(); };
    QStringList headers;
    for (auto h =
             query(QStringLiteral("SELECT SIFRA_DOBAVITELJ, DATUM, STATUS, STEVILKA, LETO FROM ZJ_NAR_KUPCI "
                                  "ORDER BY DATUM"));
         !h->eof(); h->next())
        headers << QStringLiteral("%1 %2 %3 %4/%5")
                       .arg(h->fieldByName("SIFRA_DOBAVITELJ").asInteger())
                       .arg(h->fieldByName("DATUM").asDate().toString(Qt::ISODate))
                       .arg(h->fieldByName("STATUS").asInteger())
                       .arg(text(h->fieldByName("STEVILKA")), text(h->fieldByName("LETO")));
    EXPECT_EQ(headers, expectedHeaders);

    // Every line hangs under the header it had by number, year and supplier: "line date".
    const QStringList expectedLines = {
        QStringLiteral("1 2023-11-20"), QStringLiteral("2 2023-11-20"), QStringLiteral("3 2024-02-01"),
        QStringLiteral("4 2024-02-03"), QStringLiteral("5 2024-02-05"), QStringLiteral("6 2024-01-15"),
        QStringLiteral("7 2024-01-15"),
    };
    QStringList lineHeaders;
    for (auto l = query(QStringLiteral("SELECT K.AUTO_ID, N.DATUM FROM ZJ_NAR_KUPCI_KNJ K "
                                       "LEFT JOIN ZJ_NAR_KUPCI N ON N.ID_ZJ_NAR_KUPCI = K.ID_ZJ_NAR_KUPCI "
                                       "ORDER BY K.AUTO_ID"));
         !l->eof(); l->next())
        lineHeaders << QStringLiteral("%1 %2")
                           .arg(l->fieldByName("AUTO_ID").asInteger())
                           .arg(l->fieldByName("DATUM").asDate().toString(Qt::ISODate));
    EXPECT_EQ(lineHeaders, expectedLines);

    // A new header takes the next key after the numbered ones.
    data::Query(dm.ADConnection,
                QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (SIFRA_DOBAVITELJ, STATUS) VALUES (1, 0)"))
        .execSQL();
    EXPECT_EQ(query(QStringLiteral("SELECT MAX(ID_ZJ_NAR_KUPCI) FROM ZJ_NAR_KUPCI"))->value(0, 0).toInt(), 7);
}

TEST_F(UpgradeTest, NullVersionReadsAs0AndEveryStepRuns) {
    use(testdb::databaseAtVersion(1, {QStringLiteral("UPDATE PARAM SET PARAM_VALUE = NULL")}));
    TfrmUpgradeDatabase frm(dm);
    EXPECT_EQ(upgrade(frm), QStringLiteral("OK"));
    QStringList expected = kLogFromVersion1;
    expected[0] = QStringLiteral("Nadgrajujem bazo iz verzije 0 na verzijo 2!");
    expected[1] = QStringLiteral("Nadgradnja bazo iz verzije 0 na verzijo 2 uspešna!");
    EXPECT_EQ(logOf(frm), expected);
    EXPECT_EQ(storedVersion(), QVariant(8));
}

TEST_F(UpgradeTest, WithoutTheVersionRowNothingIsStoredAndTheNextRunFailsAtStep2) {
    use(testdb::databaseAtVersion(1, {QStringLiteral("DELETE FROM PARAM")}));
    {
        TfrmUpgradeDatabase frm(dm);
        EXPECT_EQ(upgrade(frm), QStringLiteral("OK"));
        EXPECT_EQ(logOf(frm).size(), 14);
        EXPECT_EQ(logOf(frm).first(), QStringLiteral("Nadgrajujem bazo iz verzije 0 na verzijo 2!"));
    }
    EXPECT_EQ(storedVersion(), QVariant(QStringLiteral("no row")));
    expectSchemaOfANewDatabase(dm.ADConnection);

    TfrmUpgradeDatabase again(dm);
    const QString rez = upgrade(again);
    EXPECT_EQ(rez,
              QStringLiteral("Napaka pri nadgradnji verzije 0 \r\n") +
                  messageOf(QStringLiteral("ALTER TABLE DOBAVITELJ ADD  SKLADISCE_ZALOGA  XQ_CHAR_250")));
    EXPECT_EQ(logOf(again).first(), QStringLiteral("Nadgrajujem bazo iz verzije 0 na verzijo 2!"));
}

TEST_F(UpgradeTest, DatabaseThatCouldNotBeOpenedReportsVersion0AndTheConnectionError) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("MANJKA.FDB"));
    QString openError;
    try {
        dm.DataModuleCreate(testdb::programFolder(), {missing});
        ADD_FAILURE() << "a missing database opened";
    } catch (const data::DbError& e) {
        openError = e.message();
    }
    ASSERT_FALSE(openError.isEmpty());
    TfrmUpgradeDatabase frm(dm);
    const QString rez = upgrade(frm);
    EXPECT_EQ(rez, QStringLiteral("Napaka pri nadgradnji verzije 0 \r\n") + openError);
    EXPECT_EQ(logOf(frm), lines(rez));
}

// A step that fails: the log holds its start line and the error text, the result is that text
// (the version reached, then the engine's message on its own line), and the version row keeps the
// version before the step.
struct FailureCase {
    std::string name;
    int version;        // of the fixture, before the failing step
    QStringList damage; // run on the fixture
    QString failingSql; // fails again, with the same message, when run after the upgrade
    int versionInText;  // the version reached when it failed
    QString stillTrue;  // a count that is 1 when what must stay has stayed; empty: nothing to check
};

class FailingStep : public UpgradeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingStep, IsLoggedAndReturnedAndKeepsThePreviousVersion) {
    const FailureCase& c = GetParam();
    use(testdb::databaseAtVersion(c.version, c.damage));
    TfrmUpgradeDatabase frm(dm);
    const QString rez = upgrade(frm);
    const QString expected = QStringLiteral("Napaka pri nadgradnji verzije %1 \r\n").arg(c.versionInText) +
                             messageOf(c.failingSql);
    EXPECT_EQ(rez, expected);
    const QString start =
        QStringLiteral("Nadgrajujem bazo iz verzije %1 na verzijo %2!").arg(c.version).arg(c.version + 1);
    EXPECT_EQ(logOf(frm), QStringList{start} + lines(expected));
    EXPECT_EQ(storedVersion(), QVariant(c.version));
    if (!c.stillTrue.isEmpty()) {
        EXPECT_EQ(query(c.stillTrue)->value(0, 0).toInt(), 1) << c.stillTrue.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStep,
    ::testing::Values(
        // Version 2 that already has the plain note: step 3 fails on its one statement.
        FailureCase{"Step3OnAnExistingColumn",
                    2,
                    {"ALTER TABLE ZJ_NAR_KUPCI ADD BESEDILO_PLAIN BLOB SUB_TYPE 1"},
                    "ALTER TABLE ZJ_NAR_KUPCI ADD  BESEDILO_PLAIN BLOB SUB_TYPE 1",
                    2,
                    {}},
        // A line whose header is gone (possible once the old foreign key is missing) cannot be
        // linked: step 5 stops there, before anything drops the lines' old number, year and
        // supplier, so every other line still finds its header by them.
        FailureCase{
            "Step5OnALineWithoutItsHeader",
            4,
            {"ALTER TABLE ZJ_NAR_KUPCI_KNJ DROP CONSTRAINT FK_ZJ_NAR_KUPC_ZJ_NAR_KUPC",
             "INSERT INTO ZJ_NAR_KUPCI_KNJ (SIFRA_DOBAVITELJ, STEVILKA, LETO, AUTO_ID, SIFRA, KOLICINA) "
             "VALUES (1, '9999', 2024, 8, 'BREZ-GLAVE', 1)"},
            "update ZJ_NAR_KUPCI_KNJ nkk set nkk.ID_ZJ_NAR_KUPCI = (select nk.ID_ZJ_NAR_KUPCI from "
            "ZJ_NAR_KUPCI nk where nk.STEVILKA = nkk.STEVILKA and nk.LETO = nkk.LETO and "
            "nkk.SIFRA_DOBAVITELJ = nk.SIFRA_DOBAVITELJ)",
            4,
            "SELECT IIF(COUNT(*) = 7, 1, 0) FROM ZJ_NAR_KUPCI_KNJ K WHERE EXISTS (SELECT 1 FROM ZJ_NAR_KUPCI "
            "N "
            "WHERE N.SIFRA_DOBAVITELJ = K.SIFRA_DOBAVITELJ AND N.STEVILKA = K.STEVILKA AND N.LETO = K.LETO)"},
        // Storing the version fails after step 8's statement: the text names version 8, the
        // statement stays done.
        FailureCase{"StoringVersion8",
                    7,
                    {"CREATE EXCEPTION E_ZAKLENJENO 'Verzija je zaklenjena.'",
                     "CREATE TRIGGER PARAM_BU FOR PARAM ACTIVE BEFORE UPDATE POSITION 0 AS\n"
                     "begin\n  exception E_ZAKLENJENO;\nend"},
                    "UPDATE PARAM SET PARAM_VALUE = 8 WHERE PARAM_NAME = 'VERSION'",
                    8,
                    "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'DOBAVITELJ' "
                    "AND RDB$FIELD_NAME = 'CAS_ZADNJE_OSVEZITVE'"}),
    testsupport::CaseName());

struct MissingObjectCase {
    std::string name;
    QString removal;
};

class Step5WithoutAnOldObject : public UpgradeTest,
                                public ::testing::WithParamInterface<MissingObjectCase> {};

TEST_P(Step5WithoutAnOldObject, StillReachesVersion8) {
    use(testdb::databaseAtVersion(4, {GetParam().removal}));
    TfrmUpgradeDatabase frm(dm);
    EXPECT_EQ(upgrade(frm), QStringLiteral("OK"));
    EXPECT_EQ(storedVersion(), QVariant(8));
    expectSchemaOfANewDatabase(dm.ADConnection);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Step5WithoutAnOldObject,
    ::testing::Values(
        MissingObjectCase{"ForeignKey",
                          "ALTER TABLE ZJ_NAR_KUPCI_KNJ DROP CONSTRAINT FK_ZJ_NAR_KUPC_ZJ_NAR_KUPC"},
        MissingObjectCase{"NumberingProcedure", "DROP PROCEDURE GET_NEXT_NAROCILO_SIFRA"},
        MissingObjectCase{"OldLineIndex", "DROP INDEX I_ZJ_NAR_KUPCI_KNJ_1"}),
    testsupport::CaseName());

TEST_F(UpgradeTest, WindowLayout) {
    use(std::make_unique<testdb::TempDatabase>());
    TfrmUpgradeDatabase frm(dm);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Nadgradnja baze"));
    EXPECT_EQ(frm.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(frm.font().pixelSize(), 11);
    EXPECT_EQ(frm.btnClose->text(), QStringLiteral("Zapri"));
    EXPECT_EQ(frm.btnClose->parentWidget(), frm.PanelButton);
    EXPECT_EQ(frm.btnClose->geometry(), QRect(192, 6, 185, 27));
    // The program holds a logged upgrade on screen for 4 seconds; the tests pass a shorter pause.
    EXPECT_EQ(frm.PauseMs, 4000);

    frm.show();
    QApplication::processEvents();
    EXPECT_EQ(frm.size(), QSize(563, 207));
    EXPECT_FALSE(frm.PanelButton->isVisible());
    EXPECT_EQ(frm.Memo1->geometry(), QRect(0, 0, 563, 207));

    // The button panel, once shown, takes the bottom 41 pixels across the whole width.
    frm.PanelButton->setVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(frm.PanelButton->geometry(), QRect(0, 166, 563, 41));
    EXPECT_EQ(frm.Memo1->geometry(), QRect(0, 0, 563, 166));

    // "Zapri" ends the modal display with OK.
    QTimer::singleShot(0, frm.btnClose, &QPushButton::click);
    EXPECT_EQ(frm.exec(), QDialog::Accepted);
}

// What NadgradiBazo's window looked like while the upgrade ran, seen from the event loop that the
// upgrade lets run once per step.
struct SeenWhileRunning {
    bool seen = false;
    QPoint pos;
    bool modal = true;
    bool panelVisible = true;
};

class NadgradiBazoTest : public UpgradeTest {
protected:
    QWidget mainWindow;
    SeenWhileRunning whileRunning;
    QTimer watcher;

    void SetUp() override {
        mainWindow.move(30, 40);
        mainWindow.show();
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* frm = qobject_cast<TfrmUpgradeDatabase*>(w);
                    frm && frm->isVisible() && !whileRunning.seen)
                    whileRunning = {true, frm->pos(), QApplication::activeModalWidget() == frm,
                                    frm->PanelButton->isVisible()};
        });
        watcher.start(0);
    }

    static bool anyUpgradeWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmUpgradeDatabase*>(w))
                return true;
        return false;
    }
};

TEST_F(NadgradiBazoTest, AfterASuccessTheWindowIsClosedAndFreed) {
    use(testdb::databaseAtVersion(7));
    ModalAnswerer answerer([](QWidget*) { ADD_FAILURE() << "the log was shown modally after a success"; });
    EXPECT_EQ(NadgradiBazo(&mainWindow, dm, 1), QStringLiteral("OK"));
    ASSERT_TRUE(whileRunning.seen);
    EXPECT_EQ(whileRunning.pos, mainWindow.pos() + QPoint(100, 100));
    EXPECT_FALSE(whileRunning.modal);
    EXPECT_FALSE(whileRunning.panelVisible);
    EXPECT_FALSE(anyUpgradeWindow());
    EXPECT_EQ(storedVersion(), QVariant(8));
}

TEST_F(NadgradiBazoTest, AfterAFailureTheLogStaysModalWithZapriUntilClosed) {
    use(testdb::databaseAtVersion(
        2, {QStringLiteral("ALTER TABLE ZJ_NAR_KUPCI ADD BESEDILO_PLAIN BLOB SUB_TYPE 1")}));
    QPointer<TfrmUpgradeDatabase> shown;
    QStringList logWhileModal;
    bool panelWhileModal = false;
    QPoint posWhileModal;
    ModalAnswerer answerer([&](QWidget* modal) {
        shown = qobject_cast<TfrmUpgradeDatabase*>(modal);
        if (!shown)
            return;
        logWhileModal = logOf(*shown);
        panelWhileModal = shown->PanelButton->isVisible();
        posWhileModal = shown->pos();
        shown->btnClose->click();
    });
    const QString rez = NadgradiBazo(&mainWindow, dm, 1);
    EXPECT_TRUE(rez.startsWith(QStringLiteral("Napaka pri nadgradnji verzije 2 \r\n")));
    EXPECT_TRUE(whileRunning.seen);
    EXPECT_FALSE(whileRunning.panelVisible);
    EXPECT_TRUE(panelWhileModal);
    EXPECT_EQ(posWhileModal, mainWindow.pos() + QPoint(100, 100));
    EXPECT_EQ(logWhileModal,
              QStringList{QStringLiteral("Nadgrajujem bazo iz verzije 2 na verzijo 3!")} + lines(rez));
    EXPECT_TRUE(shown.isNull()) << "the window is freed after the user closed it";
    EXPECT_FALSE(anyUpgradeWindow());
}

// The main window's first activation with this upgrade as its hook: a version-1 database ends at
// version 8 before the main window goes on.
TEST_F(UpgradeTest, MainWindowsFirstActivationUpgradesTheDatabase) {
    TempCurrentDir cwd;
    use(testdb::databaseAtVersion(1));
    ModalAnswerer answerer(
        [](QWidget* modal) { ADD_FAILURE() << "a modal window: " << modal->windowTitle().toStdString(); });
    TFormMain main{DocumentMakers{}}; // the test opens no document window
    int runs = 0;
    main.setSchemaUpgrade([&] {
        ++runs;
        return NadgradiBazo(&main, dm, 1);
    });
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedVersion(), QVariant(8));
    expectSchemaOfANewDatabase(dm.ADConnection);
    main.close();
}

} // namespace
