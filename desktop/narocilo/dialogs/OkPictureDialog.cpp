/*
 * Builds the shared frame of the order window's small dialogs: a fixed size, the form font, and an
 * icon-only OK button whose action calls the derived dialog's acOKExecute. formFontOf gives the
 * same font at another pixel size, and keyPressEvent swallows Enter and Escape.
 */
#include "desktop/narocilo/dialogs/OkPictureDialog.h"

#include "desktop/FormFont.h"
#include "desktop/narocilo/basket/LinePictures.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolButton>

OkPictureDialog::OkPictureDialog(const QString& objectName, const QString& caption, QSize clientSize,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setFont(formFont());
    setFixedSize(clientSize);

    acOK = new QAction(basket::linePicture(basket::LinePicture::Ok), QStringLiteral("OK"), this);
    acOK->setObjectName(QStringLiteral("acOK"));
    // Through a lambda the call is virtual when triggered, so the derived dialog's acOKExecute
    // runs.
    connect(acOK, &QAction::triggered, this, [this] { acOKExecute(); });
    btnOK = new QToolButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefaultAction(acOK);
    btnOK->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnOK->setIconSize(QSize(64, 64));
    btnOK->resize(111, 59);
}

QFont OkPictureDialog::formFontOf(int pixels, bool bold) {
    QFont f = formFont();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void OkPictureDialog::keyPressEvent(QKeyEvent* event) {
    // Accepted here so that QDialog neither accepts on Enter nor rejects on Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
