#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <functional>

class PictureMdiArea;
class QAction;
class QCloseEvent;
class QMenuBar;

// The main window: the frame of the document windows, of which at most one is open at a time.
// It keeps its bounds in "nastavitev_okna.vsf" in the current directory, raises the database
// schema on its first activation and then reopens the order window when a current supplier was
// chosen in an earlier run.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);

    // The schema upgrade that the first activation runs, in its log window (which reports a
    // failure itself): returns "OK" or the error's text. Without one there is nothing to upgrade.
    void setSchemaUpgrade(std::function<QString()> upgrade);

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

    // Sizes the whole window, frame included, to the width and height read from the bounds file,
    // at the first moment the frame is known: most platforms know it when the window is first
    // shown, an X11 window manager only once it has framed the window, by its first activation.
    // A window maximized by then keeps the size it has.
    void fitFrameToRestoredSize();

    PictureMdiArea* Image1;
    QMenuBar* MainMenu1;
    QAction* Narocilo1;
    QAction* Nastavitve1;
    QAction* Izhod1;

    bool nadgrajeno = false;
    std::function<QString()> upgrade_;
    // Whole-window width and height read from the bounds file (-1 where none was read), kept
    // until fitFrameToRestoredSize has applied them.
    QSize restoredWholeSize_{-1, -1};
    bool maximizeOnShow_ = false;
    bool shown_ = false;
};

extern TFormMain* FormMain;
