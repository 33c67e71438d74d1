#include "platform/ui/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace ui {
namespace {

bool isGuarded(QObject* o) {
    return qobject_cast<QAbstractSpinBox*>(o) || qobject_cast<QComboBox*>(o);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && isGuarded(watched)) {
            // Focus by click and Tab only: the wheel passing over it does not pick the editor.
            auto* editor = static_cast<QWidget*>(watched);
            if (editor->focusPolicy() == Qt::WheelFocus)
                editor->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && isGuarded(watched) &&
                   !static_cast<QWidget*>(watched)->hasFocus()) {
            // Not handled here: the application passes it on to the editor's parents.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void guardWheelOnEditors(QApplication& app) {
    app.installEventFilter(new WheelGuard(&app));
}

} // namespace ui
