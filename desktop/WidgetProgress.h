#pragma once
// The progress of a long store operation shown on a window's own label and progress bar.

#include "store/Progress.h"

class QLabel;
class QProgressBar;

class WidgetProgress : public Progress {
public:
    // Either may be null: the operation's label texts, or its bar, are then not shown.
    WidgetProgress(QLabel* label, QProgressBar* bar) : m_label(label), m_bar(bar) {}

    void showLabel(const QString& text) override;
    void setBarVisible(bool visible) override;
    void setBarRange(int minimum, int maximum) override;
    void stepBar() override;
    void processEvents() override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};
