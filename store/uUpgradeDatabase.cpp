/*
 * Upgrades the local database schema one step at a time and shows each step in a small log dialog.
 * Upgrade reads the stored version from PARAM and runs, in list order, every entry of Steps whose
 * number is above it. After each step it writes that step's number back, so a later run picks up
 * after the last finished step. All SQL goes through the data module's shared qTemp, which is
 * closed and given new text before each statement. NadgradiBazo shows the dialog while Upgrade
 * runs and, after a failure, shows it again modally.
 */
#include "store/uUpgradeDatabase.h"
#include "platform/text/ResultText.h"

#include "store/uDMMain.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Step N turns a version N-1 database into version N: either its statements, run one by one on
// qTemp, or TdmMain::scriptUpgrade.
struct Step {
    // The version the database has once this step has run.
    int N;
    QStringList statements;
    // When set, statements is ignored and TdmMain::scriptUpgrade runs instead.
    bool runsScript = false;
};

// Built once. Entries must stay in ascending N, because the loop applies them in this order. For
// example, with stored version 4, steps 2 to 4 are skipped, step 5 runs the script, then 6, 7 and
// 8 run.
const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {2,
         {QStringLiteral("ALTER TABLE DOBAVITELJ ADD  SKLADISCE_ZALOGA  XQ_CHAR_250"),
          QStringLiteral("ALTER TABLE ZJ_NAR_KUPCI ADD  BESEDILO BLOB SUB_TYPE 1"),
          QStringLiteral("ALTER TABLE ZJ_NAR_KUPCI_KNJ ADD  ATEXT BLOB SUB_TYPE 1")}},
        {3, {QStringLiteral("ALTER TABLE ZJ_NAR_KUPCI ADD  BESEDILO_PLAIN BLOB SUB_TYPE 1")}},
        {4, {QStringLiteral("ALTER TABLE ZJ_ARTIKEL ADD  RABAT_ART_KUP XQ_INTEGER")}},
        {5, {}, true},
        {6, {QStringLiteral("alter TABLE ZJ_NAR_KUPCI_KNJ add KOLICINA_DOBAVLJENA XQ_DOUBLE")}},
        {7,
         {QStringLiteral("alter TABLE ZJ_ARTIKEL add NAZIV2 XQ_CHAR_40"),
          QStringLiteral("alter TABLE DOBAVITELJ add SKRIJ_RABATE XQ_BOOLEAN")}},
        {8, {QStringLiteral("alter TABLE DOBAVITELJ add CAS_ZADNJE_OSVEZITVE TIMESTAMP")}},
    };
    return steps;
}

} // namespace

TfrmUpgradeDatabase::TfrmUpgradeDatabase(TdmMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setWindowTitle(QStringLiteral("Nadgradnja baze"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    PanelButton = new QWidget(this);
    PanelButton->setFixedHeight(41);
    btnClose = new QPushButton(QStringLiteral("Zapri"), PanelButton);
    btnClose->setGeometry(192, 6, 185, 27);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1);
    layout->addWidget(PanelButton);
    // Stays hidden during the upgrade; NadgradiBazo shows it only after a failure.
    PanelButton->hide();
    resize(563, 207);
}

void TfrmUpgradeDatabase::SetCurrentVersion(int version) {
    FCurrentVersion = version;
}

void TfrmUpgradeDatabase::SaveCurrentVersion() {
    data::Query& qTemp = m_dm.qTemp;
    qTemp.close();
    // Changes only an existing VERSION row; without that row nothing is stored and the next run
    // starts again from 0.
    qTemp.setSQL(QStringLiteral("UPDATE PARAM SET PARAM_VALUE = :VALUE WHERE PARAM_NAME = 'VERSION'"));
    qTemp.setParam(QStringLiteral("VALUE"), FCurrentVersion);
    qTemp.execSQL();
}

void TfrmUpgradeDatabase::Log(const QString& text) {
    // The error text ends its first line with CR LF; the log shows it as two lines.
    Memo1->appendPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString TfrmUpgradeDatabase::Upgrade() {
    PanelButton->hide();
    Memo1->clear();
    data::Query& qTemp = m_dm.qTemp;
    try {
        qTemp.close();
        qTemp.setSQL(QStringLiteral("SELECT PARAM_VALUE FROM PARAM WHERE PARAM_NAME = 'VERSION'"));
        qTemp.open();
        // No VERSION row reads as version 0, so every step runs.
        SetCurrentVersion(qTemp.isEmpty() ? 0 : qTemp.fieldByName(QStringLiteral("PARAM_VALUE")).asInteger());

        for (const Step& step : Steps()) {
            if (FCurrentVersion >= step.N)
                continue;
            const QString fromTo =
                QStringLiteral("iz verzije %1 na verzijo %2").arg(FCurrentVersion).arg(step.N);
            Log(QStringLiteral("Nadgrajujem bazo ") + fromTo + u'!');
            // Lets the dialog paint the new log line before a step that may take long.
            QCoreApplication::processEvents();
            if (step.runsScript) {
                m_dm.scriptUpgrade.execute();
            } else {
                for (const QString& statement : step.statements) {
                    qTemp.close();
                    qTemp.setSQL(statement);
                    qTemp.execSQL();
                }
            }
            // Saved after every step, so FCurrentVersion in the error text is the last step that
            // finished.
            SetCurrentVersion(step.N);
            SaveCurrentVersion();
            Log(QStringLiteral("Nadgradnja bazo ") + fromTo + QStringLiteral(" uspešna!"));
        }
    } catch (const std::exception& e) {
        const QString rez =
            QStringLiteral("Napaka pri nadgradnji verzije %1 \r\n").arg(FCurrentVersion) + data::errorMessage(e);
        Log(rez);
        return rez;
    }
    // Pauses only if at least one step logged something; the sleep blocks the event loop.
    if (!Memo1->toPlainText().isEmpty())
        QThread::msleep(static_cast<unsigned long>(PauseMs));
    return text::kResultOk;
}

QString NadgradiBazo(QWidget* mainWindow, TdmMain& dm, int pauseMs) {
    // Has no parent, so it shows as a top-level window.
    auto frm = std::make_unique<TfrmUpgradeDatabase>(dm);
    frm->PauseMs = pauseMs;
    if (mainWindow)
        frm->move(mainWindow->pos() + QPoint(100, 100));
    frm->show();
    const QString rez = frm->Upgrade();
    frm->close();
    if (rez != text::kResultOk) {
        frm->PanelButton->setVisible(true);
        // Shows the closed dialog again, now modal, until the user presses "Zapri".
        frm->exec();
    }
    return rez;
}
