#pragma once
// The program as a whole, beyond its windows: its caption and icon, and the habits it keeps on
// every platform.

#include <QIcon>
#include <QString>

class QApplication;
class QCoreApplication;

namespace program {

// "Kvoro B2B (v. 1.3)": the main window's title and the title of plain message boxes.
QString caption();
// The program's own icon, drawn at several sizes; the main window and its document windows show it.
QIcon icon();

// Loads Qt's own Slovenian texts (file dialogs, context menus of text fields, the document
// windows' system menu, standard buttons) from the system's Qt translations (Debian's
// qt6-translations-l10n). False when they are not installed: Qt's texts then stay English.
bool installQtTranslations(QCoreApplication& app);

// Everything above on the application, at start-up before any window: Qt's Slovenian texts, the
// windows' face (FormFont.h), the icon, the caption on plain message boxes, and number and choice
// editors that change by the mouse wheel only when focused.
void applyHabits(QApplication& app);

} // namespace program
