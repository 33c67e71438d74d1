#pragma once
// Errors that a dataset meets while it follows a signal (a master's row moved): they must not travel
// back through the emission, or the signal's later receivers (the controls bound to the master)
// would not run. They are reported once the event being handled has finished instead.

#include <QString>
#include <functional>

namespace data {

// Where reportAfterEvent sends its texts: the program's error box, set by the user-interface layer.
// Without a handler the text goes to the log.
void setAfterEventHandler(std::function<void(const QString& text)> handler);

// Hands the text to the handler once the event loop turns (a queued call on the application), or
// to the log at once when there is no application.
void reportAfterEvent(const QString& text);

} // namespace data
