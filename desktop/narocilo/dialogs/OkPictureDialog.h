#pragma once
// The frame of the small modal dialogs of the order window: a fixed client area in the form font,
// and a button that shows only a 64 × 64 picture and runs the dialog's action acOK. Enter and
// Escape do nothing unless an editor of the dialog answers them; the frame's close button cancels.

#include <QDialog>

class QAction;
class QToolButton;

class OkPictureDialog : public QDialog {
    Q_OBJECT
public:
    QAction* acOK;
    QToolButton* btnOK; // 111 × 59; the dialog places it

    virtual void acOKExecute() = 0; // what OK does; runs when acOK is triggered

protected:
    OkPictureDialog(const QString& objectName, const QString& caption, QSize clientSize, QWidget* parent);

    // The form font at another pixel size.
    static QFont formFontOf(int pixels, bool bold = false);

    void keyPressEvent(QKeyEvent* event) override;
};
