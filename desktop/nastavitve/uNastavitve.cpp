// The settings window: supplier records, lock, tab visibility and the checks of a supplier's
// settings. The file and console tools are in uNastavitveDatoteka.cpp.

#include "desktop/nastavitve/uNastavitve.h"
#include "platform/text/ResultText.h"

#include "platform/ui/ColorChoice.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/GuardedConnect.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/RecordNavigator.h"
#include "platform/ui/SpinEdit.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString kUnlockPassword = QStringLiteral("kolpirta!");

// The columns of the supplier table, in the order the window knows them.
const QStringList kSupplierFields{
    "SIFRA",         "HOST",          "PORT",           "NAZIV",           "SIFRIRANJE_OD",    "SIFRIRANJE_DO",
    "SKLADISCE",     "PARTNER",       "PARTNER_NAZIV",  "KOMERCIALIST",    "PARTNER_RABAT",    "S_MESTO",
    "VSE_NASTAVLJENO", "AUSERNAME",   "APASSWORD",      "PRODAJALNA",      "PRODAJALNA_NAZIV", "SKLADISCE_ZALOGA",
    "ZALOGA_NASTAVITEV", "PROSTO_C1", "PROSTO_C1_COLOR", "SKRIJ_RABATE"};

} // namespace

// The table is given its name and columns before the editors are built and bound. The first load
// runs last, after all signals are connected.
TfrmSettings::TfrmSettings(TdmMain& dmMain, TdmSync& dmSync)
    : m_dmMain(dmMain), m_dmSync(dmSync), tDobavitelj(dmMain.ADConnection), qTemp(dmMain.ADConnection) {
    setObjectName(QStringLiteral("frmSettings"));
    tDobavitelj.setObjectName(QStringLiteral("tDobavitelj"));
    tDobavitelj.setTable(QStringLiteral("DOBAVITELJ"), kSupplierFields);
    buildLayout();
    bindEditors();

    connect(&tDobavitelj, &data::DataSet::newRecord, this, &TfrmSettings::tDobaviteljNewRecord);
    connect(&dsDobavitelj, &data::DataSource::stateChanged, this, &TfrmSettings::dsDobaviteljStateChange);
    ui::connectGuarded(btnOdkleni, &QAbstractButton::clicked, this, &TfrmSettings::btnOdkleniClick);
    // Enter in the password field clicks the unlock button, so it runs the same guarded handler as
    // a mouse click.
    connect(edtPassOdklep, &QLineEdit::returnPressed, btnOdkleni, &QPushButton::click);
    ui::connectGuarded(cxButton2, &QAbstractButton::clicked, this, &TfrmSettings::cxButton2Click);
    ui::connectGuarded(cxButton1, &QAbstractButton::clicked, this, &TfrmSettings::cxButton1Click);
    ui::connectGuarded(btnIzvoz, &QAbstractButton::clicked, this, &TfrmSettings::btnIzvozClick);
    ui::connectGuarded(btnUvoz, &QAbstractButton::clicked, this, &TfrmSettings::btnUvozClick);
    ui::connectGuarded(cxButton3, &QAbstractButton::clicked, this, &TfrmSettings::cxButton3Click);

    ui::guarded(this, [this] { FormCreate(); });
}

TfrmSettings::~TfrmSettings() = default;

// Every editor, including the read-only labels for the partner's name, the shop's name and the
// discount, is bound to its column through one FieldBindings object owned by the window.
void TfrmSettings::bindEditors() {
    auto* bindings = new ui::FieldBindings(&dsDobavitelj, this);
    const std::pair<QWidget*, const char*> editors[] = {
        {edtHost, "HOST"},
        {edtPort, "PORT"},
        {edtUporabnik, "AUSERNAME"},
        {edtGeslo, "APASSWORD"},
        {edtPartner, "PARTNER"},
        {lblPartnerNaziv, "PARTNER_NAZIV"},
        {edtProdajalna, "PRODAJALNA"},
        {lblProdajalnaNaziv, "PRODAJALNA_NAZIV"},
        {edtOpis, "NAZIV"},
        {edtSifriranjeOd, "SIFRIRANJE_OD"},
        {edtSifriranjeDo, "SIFRIRANJE_DO"},
        {edtKomercialist, "KOMERCIALIST"},
        {edtSkladisce, "SKLADISCE"},
        {edtSkladisceZaloga, "SKLADISCE_ZALOGA"},
        {edtPrikazZaloge, "ZALOGA_NASTAVITEV"},
        {lblPartnerRabat, "PARTNER_RABAT"},
        {edtDodatnoPolje, "PROSTO_C1"},
        {cbDodatnoPoljeColor, "PROSTO_C1_COLOR"},
        {cbSkrijRabat, "SKRIJ_RABATE"},
    };
    for (const auto& [editor, field] : editors)
        bindings->bind(editor, QLatin1String(field));
}

// Locking comes first, so the rows are read with the editors disabled and the SQL tab hidden.
// Closing before opening makes a repeated call read the table again.
void TfrmSettings::FormCreate() {
    SetZaklenjeno(true);
    tDobavitelj.close();
    tDobavitelj.open();
    pcMain->setCurrentWidget(tsSettings);
}

// True locks: the unlock panel is shown only while locked. The SQL tab, the append button and
// export are offered only while unlocked.
void TfrmSettings::SetZaklenjeno(bool value) {
    FZaklenjeno = value;
    const bool unlocked = !value;
    pnlOdklep->setVisible(value);
    pcMain->setTabVisible(pcMain->indexOf(tsSql), unlocked);
    // The description stays editable either way.
    QWidget* const lockable[] = {edtHost,         edtPort,         edtUporabnik,       edtGeslo,
                                 edtPartner,      edtProdajalna,   edtSifriranjeOd,    edtSifriranjeDo,
                                 edtKomercialist, edtSkladisce,    edtSkladisceZaloga, edtPrikazZaloge,
                                 edtDodatnoPolje, cbDodatnoPoljeColor, cbSkrijRabat};
    for (QWidget* w : lockable)
        w->setEnabled(unlocked);
    cxDBNavigator1->button(ui::RecordNavigator::Append)->setVisible(unlocked);
    btnIzvoz->setVisible(unlocked);
}

// A wrong password shows no message. The field is emptied in either case.
void TfrmSettings::btnOdkleniClick() {
    if (edtPassOdklep->text() == kUnlockPassword)
        SetZaklenjeno(false);
    edtPassOdklep->clear();
}

// The settings tab is shown only while the table has a current row. The SQL tab also needs the
// window to be unlocked. Having a row also switches to the settings tab.
void TfrmSettings::dsDobaviteljStateChange() {
    const bool hasRow = tDobavitelj.hasCurrentRow();
    pcMain->setTabVisible(pcMain->indexOf(tsSettings), hasRow);
    pcMain->setTabVisible(pcMain->indexOf(tsSql), hasRow && !FZaklenjeno);
    if (hasRow)
        pcMain->setCurrentWidget(tsSettings);
}

void TfrmSettings::tDobaviteljNewRecord() {
    tDobavitelj.setFieldValue(QStringLiteral("SIFRA"), m_dmMain.GetNextGenID(QStringLiteral("DOBAVITELJ_GEN")));
}

// The checks run in order: unsaved edits, host, port, user name, password, partner. The first one
// that fails shows its message and returns false. Texts are trimmed, so a value of blanks only
// counts as empty.
bool TfrmSettings::PreveriNastavitve() {
    auto text = [this](const char* field) { return tDobavitelj.fieldByName(QLatin1String(field)).asString().trimmed(); };
    auto refuse = [this](const QString& message) {
        ui::showInformation(this, message);
        return false;
    };
    if (tDobavitelj.isEditing())
        return refuse(QStringLiteral("Nastavitve je potrebno shraniti!"));
    if (text("HOST").isEmpty())
        return refuse(QStringLiteral("Vpišite gostitelja (host)"));
    if (text("PORT").isEmpty())
        return refuse(QStringLiteral("Vpišite vtičnik (port)"));
    if (text("AUSERNAME").isEmpty())
        return refuse(QStringLiteral("Vpišite uporabniško ime (username)"));
    if (text("APASSWORD").isEmpty())
        return refuse(QStringLiteral("Vpišite geslo (password)"));
    int partner = 0;
    // A partner number that does not convert is treated as 0, so it gets the same refusal as a
    // missing or non-positive one.
    try {
        partner = tDobavitelj.fieldByName(QStringLiteral("PARTNER")).asInteger();
    } catch (const data::DbError&) {
        partner = 0;
    }
    if (partner <= 0)
        return refuse(QStringLiteral("Vpišite šifro partnerja!"));
    return true;
}

// The connection test: pending edits are stored and the settings checked. Then a PING is sent to
// the current supplier. An answer equal to the OK result text shows a confirmation; any other
// answer text, or an exception's message, is shown as it is.
void TfrmSettings::cxButton2Click() {
    // A failing post is not caught here: it goes to the error box and nothing further runs.
    if (tDobavitelj.isEditing())
        tDobavitelj.post();
    if (!PreveriNastavitve())
        return;
    try {
        m_dmSync.setDobavitelj(tDobavitelj.fieldByName(QStringLiteral("SIFRA")).asInteger());
        QString rez;
        m_dmSync.ExecuteFunc(QStringLiteral("PING"), var::Variant::null(), rez);
        ui::showInformation(this, rez == text::kResultOk ? QStringLiteral("Vse OK!") : rez);
    } catch (const std::exception& e) {
        ui::showInformation(this, QString::fromUtf8(e.what()));
    }
}

void TfrmSettings::cxButton1Click() {
    if (tDobavitelj.isEditing())
        tDobavitelj.post();
    if (!PreveriNastavitve())
        return;
    auto integer = [this](const char* field) { return tDobavitelj.fieldByName(QLatin1String(field)).asInteger(); };
    const int od = integer("SIFRIRANJE_OD"), doStevilke = integer("SIFRIRANJE_DO");
    // Both ends of the range must be positive and "od" below "do". For example, 1000 and 500 are
    // refused.
    if (od <= 0) {
        ui::showMessage(this, QStringLiteral("Vpišite šifriranje od!"));
        return;
    }
    if (doStevilke <= 0) {
        ui::showMessage(this, QStringLiteral("Vpišite šifriranje do!"));
        return;
    }
    if (od >= doStevilke) {
        ui::showMessage(this, QStringLiteral("Šifriranje od mora biti manjše od šifriranja do!"));
        return;
    }

    // The editors stay as they are until the set-up ends, whichever way it ends.
    data::ControlsDisabled frozen(tDobavitelj);
    tDobavitelj.edit();
    try {
        m_dmSync.setDobavitelj(integer("SIFRA"));
        const int prodajalna = integer("PRODAJALNA");
        // The partner and the shop go as 32-bit integers, in that order, in one array.
        const var::Variant argument = var::Variant::array({var::Variant(qint32(integer("PARTNER"))), var::Variant(qint32(prodajalna))});
        QString rez;
        const var::Variant answer = m_dmSync.ExecuteFunc(QStringLiteral("DBGETPARTNERINFO"), argument, rez);
        if (rez != text::kResultOk) {
            // The row stays in edit state, unchanged, until the user posts or cancels it.
            ui::showMessage(this, rez);
            return;
        }
        // Items 0 and 1 of the answer are the partner's name and discount. Item 2, the shop's
        // name, is used only for a shop number of at least 1; otherwise the name is cleared.
        tDobavitelj.setFieldValue(QStringLiteral("PARTNER_NAZIV"), answer.at(0).toText());
        tDobavitelj.setFieldValue(QStringLiteral("PARTNER_RABAT"), answer.at(1).toDouble());
        tDobavitelj.setFieldValue(QStringLiteral("PRODAJALNA_NAZIV"), prodajalna < 1 ? QString() : answer.at(2).toText());
        tDobavitelj.setFieldValue(QStringLiteral("VSE_NASTAVLJENO"), 1);
        // Stored first, so that success is reported only for a row that was stored.
        tDobavitelj.post();
        ui::showInformation(this, QStringLiteral("Aktivacija uspešna!"));
    } catch (const std::exception& e) {
        // Cancelling drops every field filled above, so an exception, including one from the post,
        // leaves the row as it was before the activation.
        tDobavitelj.cancel();
        ui::showInformation(this, QString::fromUtf8(e.what()));
    }
}
