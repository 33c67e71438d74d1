#pragma once
// The one way the windows connect an action or a click to a handler of theirs.
//
// The handler runs once the event that sent the signal (a click, a key, a menu choice) has
// finished: a queued call, so a box it opens never runs a nested event loop in the middle of the
// sending widget's own event handling. What the handler lets through is shown in the error box
// over the window and goes no further. The connection ends with the window; the signal's
// arguments (checked, say) are not passed on.

#include "platform/ui/MessageBoxes.h"

#include <QObject>
#include <QWidget>
#include <type_traits>
#include <utility>

namespace ui {

// handler: anything callable without arguments (a lambda, say).
template <class Sender, class Signal, class Handler>
    requires std::is_invocable_v<Handler&>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* window, Handler handler) {
    return QObject::connect(
        sender, signal, window, [window, handler = std::move(handler)]() mutable { guarded(window, handler); },
        Qt::QueuedConnection);
}

// handler: a member function of the window without arguments.
template <class Sender, class Signal, class Window>
    requires std::is_base_of_v<QWidget, Window>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
    return connectGuarded(sender, signal, static_cast<QWidget*>(window), [window, handler] { (window->*handler)(); });
}

} // namespace ui
