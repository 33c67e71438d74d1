#pragma once
// An integer spin box that can be empty: its lowest value stands for "no value" (NULL) and shows
// as empty text. Clearing the text empties it; stepping from empty starts at 0.

#include <QSpinBox>

namespace ui {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    bool isEmpty() const { return value() == minimum(); }
    void clear() override { setValue(minimum()); }

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

} // namespace ui
