#pragma once
// The schema upgrade window: raises the local database, one step at a time, from the version in
// its PARAM row "VERSION" to version 8, logging every step.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class TdmMain;

class TfrmUpgradeDatabase : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 4000;

    explicit TfrmUpgradeDatabase(TdmMain& dm, QWidget* parent = nullptr);

    // Runs every step above the stored version and returns "OK", or the error text: the version
    // reached and, on a line of its own, the error's message. The error text is logged too. A
    // step that fails stays half done and the version row keeps the previous step's number.
    QString Upgrade();

    // How long the log stays on screen after a logged upgrade; the event loop does not run
    // meanwhile.
    int PauseMs = kPauseMs;

    QPlainTextEdit* Memo1;
    QWidget* PanelButton; // hidden while upgrading; the main window shows it after a failure
    QPushButton* btnClose;

private:
    void SetCurrentVersion(int version);
    void SaveCurrentVersion();
    void Log(const QString& text);

    TdmMain& m_dm;
    int FCurrentVersion = 0;
};

// The main window's upgrade on its first activation: the log window without owner, 100 pixels
// right of and below mainWindow's top-left corner, shown while Upgrade runs. After a failure it
// stays on screen, modal with its "Zapri" button, until the user closes it. Returns Upgrade's
// result.
QString NadgradiBazo(QWidget* mainWindow, TdmMain& dm, int pauseMs = TfrmUpgradeDatabase::kPauseMs);
