/*
 * Passes a long operation's progress to an optional label and bar; each call does nothing when its
 * widget is null.
 */
#include "desktop/ProgressWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

void LabelBarProgress::showLabel(const QString& text) {
    if (!m_label)
        return;
    m_label->setText(text);
    m_label->show();
}

void LabelBarProgress::setBarVisible(bool visible) {
    if (m_bar)
        m_bar->setVisible(visible);
}

void LabelBarProgress::setBarRange(int minimum, int maximum) {
    if (!m_bar)
        return;
    m_bar->setRange(minimum, maximum);
    // Starts the bar at minimum, so a value from an earlier range does not carry over.
    m_bar->setValue(minimum);
}

void LabelBarProgress::stepBar() {
    if (m_bar)
        m_bar->setValue(m_bar->value() + 1);
}

void LabelBarProgress::stepBarBy(int steps) {
    if (m_bar && steps > 0)
        m_bar->setValue(qMin(m_bar->value() + steps, m_bar->maximum()));
}

void LabelBarProgress::processEvents() { QCoreApplication::processEvents(); }
