// The settings window: its layout, the lock, the tabs, new suppliers and the checks.
#include "SettingsWindowTest.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

using testsupport::PrintTo;

// The editors the lock disables; the description is not among them.
const char* const kLockedEditors[] = {
    "edtHost",         "edtPort",      "edtUporabnik",       "edtGeslo",        "edtPartner",
    "edtProdajalna",   "edtSifriranjeOd", "edtSifriranjeDo", "edtKomercialist", "edtSkladisce",
    "edtSkladisceZaloga", "edtPrikazZaloge", "edtDodatnoPolje", "cbDodatnoPoljeColor", "cbSkrijRabat"};

// findChildren searches recursively by default, so labels on pages that are not shown are
// collected too. The order of the list does not matter, because callers only test membership.
QStringList labelTexts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

TEST_F(SettingsWindowTest, ShowsEveryCaption) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nastavitve"));
    const QStringList labels = labelTexts(window.get());
    // Each caption only has to appear on some label somewhere in the window; where it sits in the
    // layout is not checked. fromUtf8 is needed because the literals contain non-ASCII letters.
    for (const char* caption :
         {"Urejanje zaklenjeno!", "Geslo za odklep", "Host/Naslov strežnika", "Port/Vrata", "Uporabnik iz Orv",
          "Geslo iz Orv", "Partner (šifra)", "Prodajalna (šifra)", "Opis", "Šifriranje naročil od",
          "Šifriranje naročil do", "Komercialist (šifra)", "Skladišče za vpis na naročilo",
          "Skladišča za prikaz zaloge (ločilo je vejica)", "(primer: 1, 4, 44)", "Zaloga", "Partner rabat:",
          "Dodatno polje", "Skrij rabat"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    // Buttons are found by object name, and each name is paired with its caption. The digits in
    // the cxButton names do not follow the numbering in their captions, and this table fixes that
    // pairing.
    const std::pair<const char*, const char*> buttons[] = {
        {"btnOdkleni", "Odkleni"},
        {"btnIzvoz", "Izvoz nastavitev"},
        {"btnUvoz", "Uvoz nastavitev"},
        {"cxButton2", "1. Test nastavitev"},
        {"cxButton1", "2. Aktiviraj in nastavi potrebne parametre"},
        {"cxButton3", "Poženi"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(name)->text(), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Nastavitve"));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("SQL"));
    auto* stock = child<QComboBox>("edtPrikazZaloge");
    // Asserting the item count first keeps itemText(2) and itemData(2) from reading past the end
    // of the combo.
    ASSERT_EQ(stock->count(), 3);
    EXPECT_EQ(stock->itemText(2), QStringLiteral("Skrij zalogo"));
    EXPECT_EQ(stock->itemData(2), 2);
    EXPECT_EQ(child<QLineEdit>("edtGeslo")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>("edtPassOdklep")->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsWindowTest, TheListShowsDescriptionAndSetUpFlag) {
    // Supplier 2 is fully set up, and supplier 1 is inserted with only its key and description.
    // Row 0 is still supplier 1 although it was inserted second, so the list is not in insertion
    // order. Its flag shows unchecked, while the full supplier's flag shows checked.
    addFullSupplier(2, QStringLiteral("Drugi"));
    insert({.sifra = 1, .naziv = QStringLiteral("Prvi")});
    openWindow();
    QAbstractItemModel* model = grid()->model();
    // In Fatal mode the tester aborts as soon as the model breaks the item-model contract,
    // including while selectRow below changes the current row.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Šifra"));
    // Column 0 holds the key and is hidden; column 1 shows the description and column 2 shows the
    // flag as a check state, not as text.
    EXPECT_TRUE(grid()->isColumnHidden(0));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Opis"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Akt."));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Prvi"));
    EXPECT_EQ(model->index(0, 2).data(Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(model->index(1, 2).data(Qt::CheckStateRole), Qt::Checked);
    // The list cannot be edited in place, so changes can only come through the editors under it.
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Selecting a row makes it the editors' supplier.
    grid()->selectRow(1);
    EXPECT_EQ(child<QLineEdit>("edtOpis")->text(), QStringLiteral("Drugi"));
    EXPECT_EQ(child<QLabel>("lblPartnerNaziv")->text(), QStringLiteral("Partner Čevljar d.o.o."));
    EXPECT_EQ(child<QSpinBox>("edtPort")->value(), 211);
}

TEST_F(SettingsWindowTest, WithoutSuppliersOnlyTheLockBannerAndAnEmptyListShow) {
    // With no rows, both tabs and the editors stay hidden and only the lock banner shows.
    openWindow();
    EXPECT_TRUE(child<QWidget>("pnlOdklep")->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_FALSE(tabShown("tsSettings"));
    EXPECT_FALSE(tabShown("tsSql"));
    EXPECT_FALSE(child<QWidget>("edtHost")->isVisible());
}

TEST_F(SettingsWindowTest, LockedUntilTheRightPassword) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    EXPECT_TRUE(tabShown("tsSettings"));
    EXPECT_FALSE(tabShown("tsSql"));
    // While locked, every editor in kLockedEditors is disabled, but edtOpis stays enabled. Append
    // and the export button are hidden, while Delete and import remain visible.
    for (const char* name : kLockedEditors)
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(child<QWidget>("edtOpis")->isEnabled());
    EXPECT_FALSE(navigator(ui::RecordNavigator::Append)->isVisible());
    EXPECT_TRUE(navigator(ui::RecordNavigator::Delete)->isVisible());
    EXPECT_FALSE(child<QWidget>("btnIzvoz")->isVisible());
    EXPECT_TRUE(child<QWidget>("btnUvoz")->isVisible());

    // The answerer records the text of every modal that appears while it lives, so an empty list
    // proves that unlocking raised no message box.
    ModalAnswerer answerer;
    unlock();
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_FALSE(child<QWidget>("pnlOdklep")->isVisible());
    EXPECT_TRUE(tabShown("tsSql"));
    for (const char* name : kLockedEditors)
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(navigator(ui::RecordNavigator::Append)->isVisible());
    EXPECT_TRUE(child<QWidget>("btnIzvoz")->isVisible());
    // A successful unlock also clears the password field.
    EXPECT_EQ(child<QLineEdit>("edtPassOdklep")->text(), QString());
}

struct PasswordCase {
    const char* name;
    QString typed;
};

// Runs the same lockout test once for each PasswordCase; the case name becomes the test name
// through CaseName.
class WrongPassword : public SettingsWindowTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(WrongPassword, LeavesTheWindowLockedSilentlyAndClearsTheField) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    ModalAnswerer answerer;
    typePassword(GetParam().typed);
    click("btnOdkleni");
    // A wrong password shows no message. The banner stays, the SQL tab stays hidden, the editors
    // stay disabled, and the field is cleared.
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_TRUE(child<QWidget>("pnlOdklep")->isVisible());
    EXPECT_FALSE(tabShown("tsSql"));
    EXPECT_FALSE(child<QWidget>("edtHost")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("edtPassOdklep")->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongPassword,
                         ::testing::Values(PasswordCase{"OtherCase", QStringLiteral("Kolpirta!")},
                                           PasswordCase{"LeadingBlank", QStringLiteral(" kolpirta!")},
                                           PasswordCase{"TrailingBlank", QStringLiteral("kolpirta! ")},
                                           PasswordCase{"Shorter", QStringLiteral("kolpirta")},
                                           PasswordCase{"Empty", QString()}),
                         testsupport::CaseName());

TEST_F(SettingsWindowTest, EnterInThePasswordFieldActsAsTheButton) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    auto* edit = child<QLineEdit>("edtPassOdklep");
    // The first attempt is one character short: Return must run the button's handler, fail, and
    // clear the field. The second attempt uses keypad Enter with the full password and must
    // unlock.
    QTest::keyClicks(edit, QStringLiteral("kolpirta"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the button's handler runs once the key has been handled
    EXPECT_TRUE(child<QWidget>("pnlOdklep")->isVisible());
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClicks(edit, QStringLiteral("kolpirta!"));
    QTest::keyClick(edit, Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<QWidget>("pnlOdklep")->isVisible());
    EXPECT_TRUE(tabShown("tsSql"));
}

TEST_F(SettingsWindowTest, AStateChangeBringsTheSettingsTabForwardButMovingBetweenRowsDoesNot) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    addFullSupplier(2, QStringLiteral("Drugi"));
    openWindow();
    unlock();
    auto* sql = child<QWidget>("tsSql");
    tabs()->setCurrentWidget(sql);
    // Moving to another row leaves the SQL tab in front. Append and Cancel both change the editing
    // state, and each brings tsSettings forward again.
    grid()->selectRow(1);
    EXPECT_EQ(tabs()->currentWidget(), sql);
    clickAndRun(navigator(ui::RecordNavigator::Append));
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>("tsSettings"));
    tabs()->setCurrentWidget(sql);
    clickAndRun(navigator(ui::RecordNavigator::Cancel));
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>("tsSettings"));
}

TEST_F(SettingsWindowTest, DeletingTheLastSupplierHidesBothTabs) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    unlock();
    // Answers the delete confirmation with Yes and keeps its text, so the test checks both that
    // the prompt appeared and its wording.
    ModalAnswerer yes([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
    clickAndRun(navigator(ui::RecordNavigator::Delete));
    EXPECT_EQ(yes.texts, (QStringList{QStringLiteral("Ali želite zbrisati zapis?")}));
    EXPECT_EQ(supplierCount(), 0);
    EXPECT_FALSE(tabShown("tsSettings"));
    EXPECT_FALSE(tabShown("tsSql"));
}

TEST_F(SettingsWindowTest, ANewSupplierTakesItsKeyFromTheGeneratorAndStartsEmpty) {
    // Setting the generator to 41 makes its next value 42, so the appended row must be stored
    // under key 42.
    exec(QStringLiteral("SET GENERATOR DOBAVITELJ_GEN TO 41"));
    openWindow();
    unlock();
    clickAndRun(navigator(ui::RecordNavigator::Append));
    EXPECT_TRUE(tabShown("tsSettings"));
    EXPECT_EQ(child<QLineEdit>("edtHost")->text(), QString());
    QTest::keyClicks(child<QLineEdit>("edtOpis"), QStringLiteral("Novi"));
    clickAndRun(navigator(ui::RecordNavigator::Post));
    const QVariantMap row = stored(42);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("NAZIV"), QStringLiteral("Novi"));
    // Only the description was typed, so the set-up flag and the host are stored as NULL, not as 0
    // or an empty string.
    EXPECT_TRUE(row.value("VSE_NASTAVLJENO").isNull());
    EXPECT_TRUE(row.value("HOST").isNull());
}

TEST_F(SettingsWindowTest, WithoutTheGeneratorTheNewKeyIsMinusOne) {
    // With the generator gone the new key is −1, the same value GetNextGenID gives for an unknown
    // generator, and the row is still stored under −1.
    exec(QStringLiteral("DROP GENERATOR DOBAVITELJ_GEN"));
    openWindow();
    unlock();
    clickAndRun(navigator(ui::RecordNavigator::Append));
    clickAndRun(navigator(ui::RecordNavigator::Post));
    EXPECT_FALSE(stored(-1).isEmpty());
}

TEST_F(SettingsWindowTest, TypingInAnEditorEditsTheRowAndTheNavigatorStoresIt) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    openWindow();
    // The description is editable while locked.
    QTest::keyClicks(child<QLineEdit>("edtOpis"), QStringLiteral(" dobavitelj"));
    EXPECT_TRUE(navigator(ui::RecordNavigator::Post)->isEnabled());
    clickAndRun(navigator(ui::RecordNavigator::Post));
    EXPECT_EQ(stored(1).value("NAZIV"), QStringLiteral("Prvi dobavitelj"));
    unlock();
    // The full supplier starts with the box checked, so one click stores 0. Posting a change must
    // not reset VSE_NASTAVLJENO.
    child<QCheckBox>("cbSkrijRabat")->click();
    clickAndRun(navigator(ui::RecordNavigator::Post));
    EXPECT_EQ(stored(1).value("SKRIJ_RABATE"), 0);
    // Editing a set-up supplier leaves its flag.
    EXPECT_EQ(stored(1).value("VSE_NASTAVLJENO"), 1);
}

TEST_F(SettingsWindowTest, AnEditThatCannotBeStoredKeepsTheListOnItsRowAndDeleteTakesThatRow) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    addFullSupplier(2, QStringLiteral("Drugi"));
    openWindow();
    auto* opis = child<QLineEdit>("edtOpis");
    opis->setFocus();
    // A character that code page 1250 lacks: the row cannot be stored.
    QTest::sendKeyEvent(QTest::Click, opis, Qt::Key_unknown, QStringLiteral("\u0436"), Qt::NoModifier);
    ASSERT_TRUE(navigator(ui::RecordNavigator::Post)->isEnabled());

    ModalAnswerer answerer([](QWidget* w) {
        // Clicks Yes only on boxes that have a Yes button, so the delete confirmation is answered
        // while the store error's box is only recorded.
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
    });
    QTableView* list = grid();
    // A real mouse click on row 1, not selectRow, so the view's own click handling tries to store
    // the edited row and fails.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    QCoreApplication::processEvents(); // the error box shows once the click has been handled
    // Exactly one box, the store error, appears. Checking this first also makes texts.last() below
    // refer to the delete prompt.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(list->currentIndex().row(), 0);
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), 0);
    // After the failure the list stays on row 0, only row 0 is selected, and the editor keeps the
    // unstored text.
    EXPECT_EQ(opis->text(), QStringLiteral("Prvi\u0436"));

    // "−" and "Da" delete the supplier the list shows selected.
    clickAndRun(navigator(ui::RecordNavigator::Delete));
    EXPECT_EQ(answerer.texts.last(), QStringLiteral("Ali želite zbrisati zapis?"));
    EXPECT_TRUE(stored(1).isEmpty());
    EXPECT_FALSE(stored(2).isEmpty());
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("Drugi"));
    EXPECT_EQ(opis->text(), QStringLiteral("Drugi"));
}

// --- checks, reached through the export

struct CheckCase {
    const char* name;
    const char* change; // SQL on supplier 1 before the window opens; empty for none
    bool editing;       // the row is being edited when the export is pressed
    QString message;    // empty: the checks pass and the save dialog opens
};

// Runs the export once per CheckCase. The checks run before the save dialog, so they are observed
// through the message text or the dialog opening.
class Checks : public SettingsWindowTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Checks, StopAtTheFirstFailureWithItsMessage) {
    addFullSupplier(1, QStringLiteral("Prvi"));
    // An empty change string skips the UPDATE. Otherwise the string is spliced into the SET clause
    // for supplier 1 before the window opens.
    if (*GetParam().change)
        exec(QStringLiteral("UPDATE DOBAVITELJ SET %1 WHERE SIFRA = 1").arg(QLatin1String(GetParam().change)));
    openWindow();
    unlock();
    if (GetParam().editing)
        QTest::keyClicks(child<QLineEdit>("edtOpis"), QStringLiteral("x"));
    DialogScript script; // cancels the save dialog
    // std::ref makes the answerer call this same script, so the file-dialog titles it records are
    // the ones checked below; a copy would record into its own instance.
    ModalAnswerer answerer(std::ref(script));
    click("btnIzvoz");
    if (GetParam().message.isEmpty()) {
        EXPECT_TRUE(answerer.texts.isEmpty()) << qPrintable(answerer.texts.join('|'));
        EXPECT_EQ(script.fileDialogTitles.size(), 1);
    } else {
        // Exactly one message and no file dialog prove that the checks stop at the first failure.
        EXPECT_EQ(answerer.texts, QStringList{GetParam().message});
        EXPECT_TRUE(script.fileDialogTitles.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    ::testing::Values(
        CheckCase{"Editing", "", true, QStringLiteral("Nastavitve je potrebno shraniti!")},
        CheckCase{"EditingComesFirst", "HOST = NULL", true, QStringLiteral("Nastavitve je potrebno shraniti!")},
        CheckCase{"HostNull", "HOST = NULL", false, QStringLiteral("Vpišite gostitelja (host)")},
        CheckCase{"HostBlank", "HOST = '   '", false, QStringLiteral("Vpišite gostitelja (host)")},
        CheckCase{"HostComesBeforePort", "HOST = '', PORT = NULL", false, QStringLiteral("Vpišite gostitelja (host)")},
        CheckCase{"PortNull", "PORT = NULL", false, QStringLiteral("Vpišite vtičnik (port)")},
        CheckCase{"PortZeroPasses", "PORT = 0", false, QString()},
        CheckCase{"UsernameBlank", "AUSERNAME = ' '", false, QStringLiteral("Vpišite uporabniško ime (username)")},
        CheckCase{"PasswordNull", "APASSWORD = NULL", false, QStringLiteral("Vpišite geslo (password)")},
        CheckCase{"PartnerZero", "PARTNER = 0", false, QStringLiteral("Vpišite šifro partnerja!")},
        CheckCase{"PartnerNegative", "PARTNER = -3", false, QStringLiteral("Vpišite šifro partnerja!")},
        CheckCase{"PartnerNull", "PARTNER = NULL", false, QStringLiteral("Vpišite šifro partnerja!")},
        CheckCase{"AllSet", "", false, QString()}),
    testsupport::CaseName());

} // namespace
