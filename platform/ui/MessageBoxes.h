#pragma once
// The message boxes of the windows, and the error box that shows an exception an event handler
// lets through. Each box is modal and returns when the user closes it.

#include <QString>
#include <exception>

class QWidget;

namespace ui {

// The text of an error as the error box shows it (a database error: the engine's message).
QString errorText(const std::exception& e);

// The title of plain boxes: the program's caption once the program has set it, until then the
// application's display name.
void setProgramCaption(const QString& caption);

void showMessage(QWidget* parent, const QString& text);     // plain box titled with the caption: the text and OK
void showInformation(QWidget* parent, const QString& text); // information box with OK
void showError(QWidget* parent, const QString& text);       // error box with OK
// Question box with Yes and No: true for Yes. Closing the box (Escape, the frame's close button)
// answers No, or Yes when closeAnswersYes is set.
bool askYesNo(QWidget* parent, const QString& text, bool closeAnswersYes = false);
// Question box of the custom kind, Yes and No without an icon: false only for No (closing the box
// answers Yes).
bool askCustom(QWidget* parent, const QString& text);

// Shows the error box once the event being handled has finished (a queued call): for errors met
// inside a widget's own event handling (a row change of a grid, a text being typed), where a modal
// box would run a nested event loop halfway through it. Nothing shows when parent is gone by then.
void showErrorLater(QWidget* parent, const QString& text);

// Runs work. An exception that it lets through (a database error with the engine's message, any
// other error with its own) is shown in the error box and goes no further.
template <class F> void guarded(QWidget* parent, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        showError(parent, errorText(e));
    }
}

// Runs work inside a widget's own event handling: an exception that it lets through is shown in
// the error box once the event has finished (showErrorLater) and goes no further.
template <class F> void guardedLater(QWidget* parent, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        showErrorLater(parent, errorText(e));
    }
}

// A file-dialog filter written as description|pattern pairs ("Nastavitvena datoteka|*.set") in the
// form the file dialogs take ("Nastavitvena datoteka (*.set)"), one filter per pair.
QStringList nameFilters(const QString& filter);

} // namespace ui
