#pragma once

#include <QWidget>

class QMdiArea;

// A document window of the main window: shown maximized inside the main window's document area,
// and freed, with its frame, when it is closed.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    // Puts the window into frame and shows it maximized. Called once the window is fully built.
    void showAsDocument(QMdiArea* frame);

protected:
    DocumentWindow();
};
