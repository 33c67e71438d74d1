#pragma once
// Helpers for window tests: a temporary current directory, and answering modal boxes.

#include "ModalAnswerer.h"
#include "QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Makes a fresh temporary folder the current directory for its lifetime.
class TempCurrentDir {
public:
    TempCurrentDir() : m_previous(QDir::currentPath()) {
        EXPECT_TRUE(m_dir.isValid());
        EXPECT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    ~TempCurrentDir() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Clicks a button and runs the calls the click posted: handlers connected through
// ui::connectGuarded run once the click has finished, so before this returns.
inline void clickAndRun(QAbstractButton* button) {
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Counts the close events that reach a widget.
class CloseCounter : public QObject {
public:
    explicit CloseCounter(QObject* watched) { watched->installEventFilter(this); }
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// Table cases with a `name` member: gtest shows them by that name, in test names and messages.
namespace testsupport {

template <class Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

}  // namespace testsupport
