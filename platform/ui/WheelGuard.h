#pragma once
// Number and choice editors (spin boxes, drop-down lists) change by the mouse wheel only when they
// have the focus. Over an editor without it the wheel goes on to what holds the editor, which
// scrolls, as it does over a label; and the wheel no longer gives such an editor the focus.
// Installed once on the application, it serves every editor the program shows.

class QApplication;

namespace ui {

void guardWheelOnEditors(QApplication& app);

} // namespace ui
