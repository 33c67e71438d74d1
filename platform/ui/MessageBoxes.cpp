/*
 * Shows the program's modal message boxes through one helper that sets plain-text rendering,
 * Slovenian labels for Yes and No, and an optional escape button; the public functions differ in
 * icon, title, buttons and how they read the answer. showErrorLater queues its box on the parent
 * or on the application. nameFilters turns pipe-separated filter strings into Qt name filters.
 */
#include "platform/ui/MessageBoxes.h"

#include "platform/data/DbError.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace ui {
namespace {

QString& programCaption() {
    // A function-local static shared by setProgramCaption and showMessage; while it is empty,
    // showMessage uses the application's display name as the title.
    static QString caption;
    return caption;
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton escape = QMessageBox::NoButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    // Plain text keeps a message containing < or & from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // The questions name their answers ("Če izberete \"Ne\" ..."), so the buttons speak Slovenian.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("Da"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("Ne"));
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QString errorText(const std::exception& e) { return data::errorMessage(e); }

void showErrorLater(QWidget* parent, const QString& text) {
    // The call is queued on the parent, so it is dropped if the parent is destroyed first; with no
    // parent it goes through qApp.
    QMetaObject::invokeMethod(
        parent ? static_cast<QObject*>(parent) : qApp,
        [guard = QPointer<QWidget>(parent), hadParent = parent != nullptr, text] {
            // hadParent tells "no parent given" apart from "parent destroyed since", because both
            // leave guard null.
            if (!hadParent || guard)
                showError(guard, text);
        },
        Qt::QueuedConnection);
}

void setProgramCaption(const QString& caption) {
    programCaption() = caption;
}

void showMessage(QWidget* parent, const QString& text) {
    const QString& caption = programCaption();
    showBox(parent, QMessageBox::NoIcon, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text,
            QMessageBox::Ok);
}

void showInformation(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Information, QStringLiteral("Informacija"), text, QMessageBox::Ok);
}

void showError(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Critical, QStringLiteral("Napaka"), text, QMessageBox::Ok);
}

bool askYesNo(QWidget* parent, const QString& text, bool closeAnswersYes) {
    // The escape button decides what closing the box with Esc answers.
    return showBox(parent, QMessageBox::Question, QStringLiteral("Potrditev"), text, QMessageBox::Yes | QMessageBox::No,
                   closeAnswersYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

bool askCustom(QWidget* parent, const QString& text) {
    // Only an explicit No returns false; Esc answers Yes.
    return showBox(parent, QMessageBox::NoIcon, QStringLiteral("Potrditev"), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) != QMessageBox::No;
}

QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of a description and its patterns, and a description without
    // patterns is dropped: "Text|*.txt;*.csv" gives "Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out;
}

} // namespace ui
