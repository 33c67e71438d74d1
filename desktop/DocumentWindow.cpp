#include "desktop/DocumentWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

DocumentWindow::DocumentWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
}

void DocumentWindow::showAsDocument(QMdiArea* frame) {
    QMdiSubWindow* sub = frame->addSubWindow(this);
    // The frame that the document area makes frees itself on closing, and this window with it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
}
