#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

#include "desktop/WindowBoundsFile.h"

#include <functional>

class PictureMdiArea;
class QAction;
class QCloseEvent;
class QMenuBar;
class TfrmNarocilo;
class TfrmSettings;

// The document windows the main window opens: each maker creates a new window with what it
// works on, for the main window to show.
struct DocumentMakers {
    std::function<TfrmNarocilo*()> narocilo;
    std::function<TfrmSettings*()> settings;
};

// The main window: the frame of the document windows, of which at most one is open at a time.
// It keeps its bounds in "nastavitev_okna.vsf" in the current directory, raises the database
// schema on its first activation and then reopens the order window when a current supplier was
// chosen in an earlier run.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(DocumentMakers makers, QWidget* parent = nullptr);

    // The schema upgrade that the first activation runs, in its log window (which reports a
    // failure itself): returns "OK" or the error's text. Without one there is nothing to upgrade.
    void setSchemaUpgrade(std::function<QString()> upgrade);

signals:
    // The window was activated, or first shown where the window system activates nothing.
    void activated();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormClose(QCloseEvent* event);
    void Narocilo1Click();
    void Nastavitve1Click();
    void Izhod1Click();

    void NadgradiBazo();
    template <class AClass> void OdpriOkno();
    template <class AClass> void PrikaziOkno();
    template <class AClass> AClass* newDocument() const;

    // Sizes the whole window, frame included, to the width and height read from the bounds file,
    // at the first moment the window is framed and in its normal state: most platforms frame it
    // when it is first shown, an X11 window manager only by its first activation; a window that
    // was maximized by then gets the size when the user restores it.
    void fitFrameToRestoredSize();

    PictureMdiArea* Image1;
    QMenuBar* MainMenu1;
    QAction* Narocilo1;
    QAction* Nastavitve1;
    QAction* Izhod1;

    bool nadgrajeno = false;
    DocumentMakers m_makers;
    std::function<QString()> m_upgrade;
    // Whole-window width and height read from the bounds file, until fitFrameToRestoredSize has
    // applied them.
    windowbounds::PendingWholeSize m_restoredWholeSize;
    bool m_maximizeOnShow = false;
    bool m_shown = false;
};
