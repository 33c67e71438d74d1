#pragma once
// Closes the modal windows a window test, a screenshot program or a benchmark does not want to
// answer one by one.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// While alive, closes every modal window that appears, after calling onShown with it. The texts
// of the message boxes it closed are kept in order. It looks every intervalMs milliseconds.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> onShown = {}, int intervalMs = 10)
        : m_onShown(std::move(onShown)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                texts.append(box->text());
            if (m_onShown)
                m_onShown(modal);
            modal->close();
        });
        m_timer.start(intervalMs);
    }

    QStringList texts;

private:
    std::function<void(QWidget*)> m_onShown;
    QTimer m_timer;
};
