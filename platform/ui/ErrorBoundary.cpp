/*
 * Joins the two ends of the last error boundary: errors that datasets report after an event are
 * shown over whichever window is active, and notify turns anything thrown during event delivery
 * into such a report, taking its text from errorText or using a fixed message for exceptions that
 * are not std::exception.
 */
#include "platform/ui/ErrorBoundary.h"

#include "platform/data/AfterEvent.h"
#include "platform/ui/MessageBoxes.h"

#include <exception>

namespace ui {
namespace {

void showOverActiveWindow(const QString& text) { showError(QApplication::activeWindow(), text); }

} // namespace

void showDataErrorsInBoxes() { data::setAfterEventHandler(showOverActiveWindow); }

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    showDataErrorsInBoxes();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        data::reportAfterEvent(errorText(e));
    } catch (...) {
        data::reportAfterEvent(QStringLiteral("Nepričakovana napaka: dejanje je bilo prekinjeno."));
    }
    // Reached only after a catch: the event then counts as not handled.
    return false;
}

} // namespace ui
