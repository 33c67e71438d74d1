/*
 * Makes the spin box's minimum, INT_MIN after construction, an empty state. textFromValue turns
 * that value into blank text, valueFromText turns blank text back into it, and validate lets blank
 * input through.
 */
#include "platform/ui/SpinEdit.h"

#include <limits>

namespace ui {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setValue(minimum());
}

void SpinEdit::stepBy(int steps) {
    // Without this, stepping up from empty would give INT_MIN + 1.
    if (isEmpty())
        setValue(0);
    else
        QSpinBox::stepBy(steps);
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

int SpinEdit::valueFromText(const QString& text) const {
    return text.trimmed().isEmpty() ? minimum() : QSpinBox::valueFromText(text);
}

QString SpinEdit::textFromValue(int value) const {
    return value == minimum() ? QString() : QSpinBox::textFromValue(value);
}

} // namespace ui
