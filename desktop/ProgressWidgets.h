#pragma once
// A long operation's progress shown on a window's own label and bar (either may be absent).

#include "store/Progress.h"

class QLabel;
class QProgressBar;

class LabelBarProgress : public Progress {
public:
    LabelBarProgress(QLabel* label, QProgressBar* bar) : m_label(label), m_bar(bar) {}
    void showLabel(const QString& text) override;
    void setBarVisible(bool visible) override;
    void setBarRange(int minimum, int maximum) override;
    void stepBar() override;
    void stepBarBy(int steps) override; // sets the bar once, however many steps
    void processEvents() override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};
