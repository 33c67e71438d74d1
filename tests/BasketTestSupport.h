#pragma once
// Helpers for the tests of the basket and its dialogs: message boxes answered while a dialog of
// ours stays open, and a modal dialog shown with steps run once it is up.

#include "QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// While alive, answers every message box that comes up (leaving other modal windows open) with
// the given button, and keeps the boxes' texts in order.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) {
        m_answers.append(answer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            const QMessageBox::StandardButton answer =
                m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.first();
            if (QAbstractButton* b = box->button(answer))
                b->click();
            else
                box->close();
        });
        m_timer.start(5);
    }
    // The answers to the next boxes in order; the last one stays for every box after them.
    void answerWith(QList<QMessageBox::StandardButton> answers) { m_answers = std::move(answers); }
    // Lets events run until count boxes have been answered.
    bool waitForBoxes(int count) {
        return QTest::qWaitFor([&] { return texts.size() >= count; }, 5000);
    }

    QStringList texts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Types text into a widget as key presses, letters beyond ASCII included.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Shows dialog modally, runs steps once it is up, and returns the dialog's result. The steps end
// the dialog themselves (a key, a click, close()).
inline int execWith(QDialog& dialog, std::function<void()> steps) {
    QTimer::singleShot(0, &dialog, std::move(steps));
    return dialog.exec();
}
