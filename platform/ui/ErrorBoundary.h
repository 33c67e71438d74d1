#pragma once
// The program's last error boundary. Handlers run through ui::connectGuarded and slots catch their
// own errors; what still escapes an event handler, a slot or a signal emission ends here: it is
// shown in the error box once the event has finished, and the program goes on.

#include <QApplication>

namespace ui {

// Shows the errors that datasets report after an event (data::reportAfterEvent) in the error box,
// over the active window.
void showDataErrorsInBoxes();

// The application object of the program: every event it delivers runs inside a guard. It also
// sends the datasets' late errors to the error box (showDataErrorsInBoxes).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
