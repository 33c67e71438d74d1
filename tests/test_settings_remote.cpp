// The settings window's connection test and account set-up against the supplier test server.
#include "SettingsWindowTest.h"
#include "SupplierServerFixture.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

using testsupport::PrintTo;
using var::Variant;

// Fixed start of the message shown when a server call cannot be made. The host, the port and the
// system's error text follow it, so the tests check only how the message begins.
const QString kFailurePrefix = QStringLiteral("odpri_q: Napaka pri klicu servisa, preverite strežnik ");

// Supplier 1 points at the test server with the first demo account, outlet 1 and the number range
// 100 to 200; supplier 2 at a port where nothing listens.
class SettingsRemoteTest : public SupplierServerTest, public SettingsWindowHelpers {
protected:
    // Port from remotetest::closedPort(), given to supplier 2 so that calls to that supplier fail
    // at connect time. The tests reach that supplier by selecting the second grid row.
    quint16 deadPort = remotetest::closedPort();

    // The base set-up runs first because the rows inserted below point at port() and are written
    // through store's connection.
    void SetUp() override {
        SupplierServerTest::SetUp();
        addSupplier(1, port(), QStringLiteral("Demo"));
        addSupplier(2, deadPort, QStringLiteral("Nedosegljiv"));
    }
    // Every supplier gets outlet 1 and the number range 100 to 200, so the range checks pass. Its
    // outlet name is "staro ime", which the failure tests expect to find unchanged after a set-up
    // that does not succeed.
    void addSupplier(int sifra, int toPort, const QString& naziv) {
        testdb::SupplierRow row = testdb::SupplierRow::reaching(sifra, toPort);
        row.naziv = naziv;
        row.prodajalna = 1;
        row.sifriranjeOd = 100;
        row.sifriranjeDo = 200;
        row.prodajalnaNaziv = QStringLiteral("staro ime");
        row.insert(store.dm.ADConnection);
    }
    // Presses a button of the window and returns the texts of the boxes it showed; their icons
    // are kept in icons.
    QStringList press(const char* button) {
        // Cleared on each press so that icons holds only the boxes of this press, in the order
        // they appeared, matching the returned texts.
        icons.clear();
        // The answerer collects the text of every modal it meets. This callback also records the
        // icon of each one that is a QMessageBox.
        ModalAnswerer answerer([this](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                icons << box->icon();
        });
        click(button);
        return answerer.texts;
    }
    QList<QMessageBox::Icon> icons;
    // The argument of the last server function called.
    Variant lastArgument() const { return server().lastCall()->values.at(4).asVariant(); }
    QString lastFunction() const { return server().lastCall()->values.at(3).asWideString(); }
    // The Post button of the navigator is enabled only while the current row has unposted edits.
    bool editing() const { return navigator(ui::RecordNavigator::Post)->isEnabled(); }
};

// --- connection test

TEST_F(SettingsRemoteTest, TheTestSaysVseOkWhenTheServerAnswersAndNeedsNoUnlock) {
    openWindow();
    EXPECT_EQ(press("cxButton2"), QStringList{QStringLiteral("Vse OK!")});
    ASSERT_TRUE(server().lastCall());
    EXPECT_EQ(lastFunction(), QStringLiteral("PING"));
    // A connection test sends PING with a null argument.
    EXPECT_TRUE(lastArgument().isNull());
}

TEST_F(SettingsRemoteTest, TheTestPostsARowBeingEditedFirst) {
    openWindow();
    // Typing appends to the existing "Demo", so the stored name "Demo streznik" shows that the
    // edit was posted before the test ran. After that the row is no longer being edited.
    QTest::keyClicks(child<QLineEdit>("edtOpis"), QStringLiteral(" streznik"));
    EXPECT_EQ(press("cxButton2"), QStringList{QStringLiteral("Vse OK!")});
    EXPECT_EQ(stored(1).value("NAZIV"), QStringLiteral("Demo streznik"));
    EXPECT_FALSE(editing());
}

TEST_F(SettingsRemoteTest, TheTestAgainstAnUnreachableHostShowsTheConnectFailure) {
    openWindow();
    // Row 1 is the second row, supplier 2, whose port nothing listens on.
    grid()->selectRow(1);
    const QStringList texts = press("cxButton2");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(kFailurePrefix + QStringLiteral("127.0.0.1 na portu: %1. Opis napake: ").arg(deadPort)))
        << qPrintable(texts.first());
}

struct AnswerCase {
    const char* name;
    testserver::Control control;
    QString shown; // the text shown, or when it ends with "*" the text it begins with
};

class TestAnswer : public SettingsRemoteTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TestAnswer, IsShownInAnInformationBox) {
    openWindow();
    // steer sets how the test server answers the next call. An empty control gives a normal
    // answer.
    steer(GetParam().control);
    const QStringList texts = press("cxButton2");
    ASSERT_EQ(texts.size(), 1);
    // A trailing "*" marks a prefix. "Servis ne deluje*" becomes "Servis ne deluje" after
    // chopped(1), and the shown text only has to start with it.
    if (GetParam().shown.endsWith('*'))
        EXPECT_TRUE(texts.first().startsWith(GetParam().shown.chopped(1))) << qPrintable(texts.first());
    else
        EXPECT_EQ(texts.first(), GetParam().shown);
    // Every answer of the connection test, including the error raised by the call, appears in an
    // information box.
    EXPECT_EQ(icons, QList{QMessageBox::Information});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestAnswer,
    ::testing::Values(AnswerCase{"Ok", {}, QStringLiteral("Vse OK!")},
                      AnswerCase{"ResultTextUnchanged", {.rezText = QStringLiteral("Strežnik je zaseden.")},
                                 QStringLiteral("Strežnik je zaseden.")},
                      AnswerCase{"ErrorOfTheCall", {.raiseError = QStringLiteral("Servis ne deluje")},
                                 QStringLiteral("Servis ne deluje*")}),
    testsupport::CaseName());

TEST_F(SettingsRemoteTest, TheTestRunsTheChecksFirstAndCallsNothingWhenTheyFail) {
    // With the host cleared, the window's own checks stop the test. The server sees no execution
    // at all.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET HOST = NULL WHERE SIFRA = 1"));
    openWindow();
    EXPECT_EQ(press("cxButton2"), QStringList{QStringLiteral("Vpišite gostitelja (host)")});
    EXPECT_EQ(server().executions(), 0);
}

// --- account set-up

TEST_F(SettingsRemoteTest, TheSetUpFetchesThePartnerAndMarksTheSupplierSetUp) {
    openWindow(); // locked: the set-up needs no unlock
    EXPECT_EQ(press("cxButton1"), QStringList{QStringLiteral("Aktivacija uspešna!")});
    EXPECT_EQ(icons, QList{QMessageBox::Information});
    EXPECT_EQ(lastFunction(), QStringLiteral("DBGETPARTNERINFO"));
    const Variant argument = lastArgument();
    // The argument is a zero-based array of two 32-bit integers: the partner kPartner and the
    // supplier's outlet, which is 1 from addSupplier.
    ASSERT_TRUE(argument.isArray());
    EXPECT_EQ(argument.lowBound(), 0);
    ASSERT_EQ(argument.count(), 2);
    EXPECT_EQ(argument.at(0), Variant(qint32(kPartner)));
    EXPECT_EQ(argument.at(1), Variant(qint32(1)));

    const QVariantMap row = stored(1);
    EXPECT_EQ(row.value("PARTNER_NAZIV"), QStringLiteral("Trgovina Pri Lipi d.o.o."));
    EXPECT_EQ(row.value("PARTNER_RABAT"), 5.0);
    EXPECT_EQ(row.value("PRODAJALNA_NAZIV"), QStringLiteral("Prodajalna Center"));
    // The set-up stores the partner and outlet data from the answer and sets VSE_NASTAVLJENO to 1,
    // and the row is posted.
    EXPECT_EQ(row.value("VSE_NASTAVLJENO"), 1);
    EXPECT_FALSE(editing());
    EXPECT_EQ(child<QLabel>("lblPartnerNaziv")->text(), QStringLiteral("Trgovina Pri Lipi d.o.o."));
    EXPECT_EQ(child<QLabel>("lblProdajalnaNaziv")->text(), QStringLiteral("Prodajalna Center"));
    // Column 2 of the grid shows VSE_NASTAVLJENO as a check box.
    EXPECT_EQ(grid()->model()->index(0, 2).data(Qt::CheckStateRole), Qt::Checked);
}

struct RangeCase {
    const char* name;
    const char* od;
    const char* doStevilke;
    QString message;
};

class NumberRange : public SettingsRemoteTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NumberRange, IsCheckedBeforeTheServerIsAsked) {
    // The case values are pasted into the SQL as they are, so "NULL" writes a SQL NULL rather than
    // text.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET SIFRIRANJE_OD = %1, SIFRIRANJE_DO = %2 WHERE SIFRA = 1")
             .arg(QLatin1String(GetParam().od), QLatin1String(GetParam().doStevilke)));
    openWindow();
    EXPECT_EQ(press("cxButton1"), QStringList{GetParam().message});
    // Range errors appear in a box with no icon, and nothing reaches the server.
    EXPECT_EQ(icons, QList{QMessageBox::NoIcon}); // a plain message box
    EXPECT_EQ(server().executions(), 0);
    EXPECT_FALSE(editing());
}

// The start must be above zero, and zero, NULL and -1 are all refused. The start is checked before
// the end, so 0 and 0 names the start. The start must be strictly below the end, so both 5 and 5
// and 7 and 5 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRange,
    ::testing::Values(RangeCase{"FromZero", "0", "10", QStringLiteral("Vpišite šifriranje od!")},
                      RangeCase{"FromNull", "NULL", "10", QStringLiteral("Vpišite šifriranje od!")},
                      RangeCase{"FromNegative", "-1", "10", QStringLiteral("Vpišite šifriranje od!")},
                      RangeCase{"ToZero", "5", "0", QStringLiteral("Vpišite šifriranje do!")},
                      RangeCase{"BothZeroNamesFrom", "0", "0", QStringLiteral("Vpišite šifriranje od!")},
                      RangeCase{"Equal", "5", "5", QStringLiteral("Šifriranje od mora biti manjše od šifriranja do!")},
                      RangeCase{"Reversed", "7", "5", QStringLiteral("Šifriranje od mora biti manjše od šifriranja do!")}),
    testsupport::CaseName());

struct OutletCase {
    const char* name;
    const char* prodajalna;
    qint32 sent;
};

class WithoutOutlet : public SettingsRemoteTest, public ::testing::WithParamInterface<OutletCase> {};

TEST_P(WithoutOutlet, GetsAnEmptyOutletNameAndStillSendsTheOutletValue) {
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PRODAJALNA = %1 WHERE SIFRA = 1").arg(QLatin1String(GetParam().prodajalna)));
    openWindow();
    EXPECT_EQ(press("cxButton1"), QStringList{QStringLiteral("Aktivacija uspešna!")});
    // The outlet value is sent as it is stored, for example -3. A NULL outlet is sent as 0.
    EXPECT_EQ(lastArgument().at(1), Variant(GetParam().sent));
    // Whatever outlet is stored, the set-up still succeeds but leaves the outlet name empty.
    EXPECT_TRUE(stored(1).value("PRODAJALNA_NAZIV").toString().isEmpty());
    EXPECT_EQ(stored(1).value("VSE_NASTAVLJENO"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutOutlet,
                         ::testing::Values(OutletCase{"Zero", "0", 0}, OutletCase{"Negative", "-3", -3},
                                           OutletCase{"Null", "NULL", 0}),
                         testsupport::CaseName());

TEST_F(SettingsRemoteTest, ASetUpThatIsNotOkLeavesTheRowInEditStateUnchanged) {
    // The server refuses outlet 9. Its message text is shown as the test expects it.
    exec(QStringLiteral("UPDATE DOBAVITELJ SET PRODAJALNA = 9 WHERE SIFRA = 1"));
    openWindow();
    // Unlocking puts the row into edit state, which this test needs to show that a refused set-up
    // keeps it there.
    unlock();
    const QVariantMap before = stored(1);
    EXPECT_EQ(press("cxButton1"), QStringList{QStringLiteral("Prodajalna 9 partnerja 17 ne obstaja.")});
    EXPECT_EQ(icons, QList{QMessageBox::NoIcon}); // shown unchanged in a plain message box
    EXPECT_TRUE(editing());
    // A refused set-up writes nothing: the stored row and the outlet label both keep their old
    // values.
    EXPECT_EQ(stored(1), before);
    EXPECT_EQ(child<QLabel>("lblProdajalnaNaziv")->text(), QStringLiteral("staro ime"));
    // A following export asks for the row to be stored.
    EXPECT_EQ(press("btnIzvoz"), QStringList{QStringLiteral("Nastavitve je potrebno shraniti!")});
}

TEST_F(SettingsRemoteTest, ASetUpAgainstAnUnreachableHostShowsTheConnectFailure) {
    openWindow();
    // Supplier 2 again, so the set-up fails while connecting.
    grid()->selectRow(1);
    const QStringList texts = press("cxButton1");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(kFailurePrefix)) << qPrintable(texts.first());
    // A connect failure keeps the row in edit state and leaves its flag NULL. The failures in
    // SetUpFailure, by contrast, cancel the row.
    EXPECT_TRUE(editing());
    EXPECT_TRUE(stored(2).value("VSE_NASTAVLJENO").isNull());
}

struct FailureCase {
    const char* name;
    testserver::Control control;
};

class SetUpFailure : public SettingsRemoteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetUpFailure, CancelsTheRowAndShowsTheMessage) {
    openWindow();
    steer(GetParam().control);
    const QStringList texts = press("cxButton1");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts.first().isEmpty());
    EXPECT_EQ(icons, QList{QMessageBox::Information});
    // After these failures the row is cancelled rather than left in edit state. VSE_NASTAVLJENO
    // stays NULL and the old outlet name stays stored.
    EXPECT_FALSE(editing());
    EXPECT_TRUE(stored(1).value("VSE_NASTAVLJENO").isNull());
    EXPECT_EQ(stored(1).value("PRODAJALNA_NAZIV"), QStringLiteral("staro ime"));
}

// The three cases make the call raise an error, give an answer of the wrong kind, and drop the
// connection.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetUpFailure,
    ::testing::Values(FailureCase{"ErrorOfTheCall", {.raiseError = QStringLiteral("Servis ne deluje")}},
                      FailureCase{"AnswerNotAnArray", {.wrongKindAt = 7}},
                      FailureCase{"ConnectionDropped", {.dropConnection = true}}),
    testsupport::CaseName());

TEST_F(SettingsRemoteTest, ASetUpWhosePostFailsIsNotReportedAsSuccessful) {
    // The stored row refuses the partner name that the server gives.
    exec(QStringLiteral("ALTER TABLE DOBAVITELJ ADD CONSTRAINT KRATKO_IME CHECK (CHAR_LENGTH(TRIM(PARTNER_NAZIV)) < 10)"));
    openWindow();
    const QStringList texts = press("cxButton1");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NE(texts.first(), QStringLiteral("Aktivacija uspešna!"));
    // The shown text is the database error, which names the constraint, and it replaces the
    // success message. The row is left unposted and unmarked.
    EXPECT_TRUE(texts.first().contains(QStringLiteral("KRATKO_IME"))) << qPrintable(texts.first());
    EXPECT_FALSE(editing());
    EXPECT_TRUE(stored(1).value("VSE_NASTAVLJENO").isNull());
}

// --- the whole road: a new supplier is tested, set up, exported, deleted and imported back

TEST_F(SettingsRemoteTest, ANewSupplierIsTestedSetUpExportedDeletedAndImportedBack) {
    // With the table empty, the supplier added below is the only row, and it is deleted and
    // imported again later.
    exec(QStringLiteral("DELETE FROM DOBAVITELJ"));
    openWindow();
    unlock();
    clickAndRun(navigator(ui::RecordNavigator::Append));
    QTest::keyClicks(child<QLineEdit>("edtHost"), QStringLiteral("127.0.0.1"));
    const std::pair<const char*, QString> typed[] = {
        {"edtPort", QString::number(port())}, {"edtPartner", QString::number(kPartner)},
        {"edtProdajalna", QStringLiteral("2")}, {"edtSifriranjeOd", QStringLiteral("1000")},
        {"edtSifriranjeDo", QStringLiteral("1999")}};
    // selectAll makes the typed digits replace the spin box's current value instead of adding to
    // it.
    for (const auto& [name, text] : typed) {
        auto* spin = child<QAbstractSpinBox>(name);
        spin->selectAll();
        QTest::keyClicks(spin, text);
    }
    QTest::keyClicks(child<QLineEdit>("edtUporabnik"), QStringLiteral("trgovina"));
    QTest::keyClicks(child<QLineEdit>("edtGeslo"), QStringLiteral("geslo123"));
    QTest::keyClicks(child<QLineEdit>("edtOpis"), QStringLiteral("Pri Lipi"));
    clickAndRun(navigator(ui::RecordNavigator::Post));
    // The new supplier is stored under code 101. The imported copy later gets 102, so the import
    // does not reuse the deleted row's code.
    ASSERT_FALSE(stored(101).isEmpty());

    EXPECT_EQ(press("cxButton2"), QStringList{QStringLiteral("Vse OK!")});
    EXPECT_EQ(press("cxButton1"), QStringList{QStringLiteral("Aktivacija uspešna!")});
    EXPECT_EQ(child<QLabel>("lblPartnerNaziv")->text(), QStringLiteral("Trgovina Pri Lipi d.o.o."));
    // The discount 5.0 is shown as "5".
    EXPECT_EQ(child<QLabel>("lblPartnerRabat")->text(), QStringLiteral("5"));
    // Outlet 2 gives "Prodajalna Ob Savi", where outlet 1 gave "Prodajalna Center".
    EXPECT_EQ(child<QLabel>("lblProdajalnaNaziv")->text(), QStringLiteral("Prodajalna Ob Savi"));

    const QString file = dir.path() + QStringLiteral("/pri-lipi.set");
    {
        DialogScript script;
        script.file = file;
        // std::ref passes the script itself, not a copy, so the file dialog is answered with this
        // script's file. The export shows no message boxes.
        ModalAnswerer answerer(std::ref(script));
        click("btnIzvoz");
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
    {
        // Answers the delete confirmation with Yes.
        ModalAnswerer yes([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
        clickAndRun(navigator(ui::RecordNavigator::Delete));
    }
    EXPECT_EQ(supplierCount(), 0);
    {
        DialogScript script;
        script.file = file;
        ModalAnswerer answerer(std::ref(script));
        click("btnUvoz");
        EXPECT_TRUE(answerer.texts.isEmpty());
    }
    const QVariantMap back = stored(102);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.value("HOST"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(back.value("PORT"), int(port()));
    EXPECT_EQ(back.value("NAZIV"), QStringLiteral("Pri Lipi"));
    // The imported row comes back with the connection data but with VSE_NASTAVLJENO set to 0, so
    // it needs a new set-up, which then succeeds against the same server.
    EXPECT_EQ(back.value("VSE_NASTAVLJENO"), 0);
    // Set up again, the imported supplier reaches the server.
    EXPECT_EQ(press("cxButton1"), QStringList{QStringLiteral("Aktivacija uspešna!")});
}

} // namespace
