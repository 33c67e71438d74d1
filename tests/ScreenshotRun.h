#pragma once
// What each program that takes the order window's pictures in docs/ starts with: the application
// with the windows' face in the Slovenian locale, the folder the pictures go to (the first argument,
// else the current folder) and a temporary current folder for the window's own files (current
// supplier, layouts).

#include "desktop/FormFont.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

class ScreenshotRun {
public:
    ScreenshotRun(int& argc, char** argv) : m_app(argc, argv) {
        installFormFace();
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
        QDir::setCurrent(m_work.path());
    }

    QString folder;

private:
    QApplication m_app;
    QTemporaryDir m_work;
};
