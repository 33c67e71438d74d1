/*
 * Sends after-event error texts through one process-wide handler slot, queued on the application's
 * event loop when one exists and delivered at once otherwise.
 */
#include "platform/data/AfterEvent.h"

#include <QCoreApplication>
#include <QDebug>

namespace data {
namespace {

std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}

void deliver(const QString& text) {
    if (const auto& h = handler())
        h(text);
    else
        qWarning().noquote() << text;
}

} // namespace

void setAfterEventHandler(std::function<void(const QString& text)> h) { handler() = std::move(h); }

void reportAfterEvent(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        deliver(text);
        return;
    }
    // Capturing text by value keeps it alive until the queued call runs, after the current event
    // ends.
    QMetaObject::invokeMethod(app, [text] { deliver(text); }, Qt::QueuedConnection);
}

} // namespace data
