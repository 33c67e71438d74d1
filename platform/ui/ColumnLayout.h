#pragma once
// The column layout of a grid or tree kept in an ini file: per column, by name, its position,
// width and visibility. Storing recreates the file; restoring applies what the file holds and
// ignores what does not fit (a missing or damaged file, names of columns the view does not have,
// values that are not numbers), so the designed layout stands where the file says nothing usable.
// Widths are kept in designed pixels (see DesignScale.h).

#include <QString>
#include <QStringList>

class QHeaderView;

namespace ui {

// A column is known by the text its model gives for Qt::UserRole in the header (a field name, say),
// else by its caption, else by "#" and its logical index.
QStringList columnNames(const QHeaderView* header);

// Throws std::runtime_error with a Slovenian message when the file cannot be written.
void storeColumnLayout(const QHeaderView* header, const QString& file);
void restoreColumnLayout(QHeaderView* header, const QString& file);

} // namespace ui
