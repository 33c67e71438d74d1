/*
 * Shows a store operation's progress on an optional label and bar, keeping the bar's range
 * nonempty and its value inside it.
 */
#include "desktop/WidgetProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

void WidgetProgress::showLabel(const QString& text) {
    if (!m_label)
        return;
    m_label->setText(text);
    m_label->show();
}

void WidgetProgress::setBarVisible(bool visible) {
    if (m_bar)
        m_bar->setVisible(visible);
}

void WidgetProgress::setBarRange(int minimum, int maximum) {
    if (!m_bar)
        return;
    // A maximum below minimum is raised to it, so a range of 5 to 2 becomes 5 to 5.
    m_bar->setRange(minimum, qMax(minimum, maximum));
    m_bar->setValue(minimum);
}

void WidgetProgress::stepBar() {
    if (m_bar)
        m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum()));
}

void WidgetProgress::processEvents() {
    QCoreApplication::processEvents();
}
