#pragma once
// The column layout of a grid or tree kept in an ini file: per column, by name, its position,
// width and visibility. Storing recreates the file; restoring applies what the file holds and
// ignores what does not fit (a missing or damaged file, names of columns the view does not have,
// values that are not numbers, a width of 0, a position beyond the columns), so the designed
// layout stands where the file says nothing usable. A width that no screen shows (below 0 or above
// kMaxScreenPixels) refuses the file whole: nothing of it is applied. Widths are kept in designed
// pixels (see DesignScale.h).

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QHeaderView;

namespace ui {

// What a layout file holds for the columns of the given names, in their order.
struct StoredColumn {
    std::optional<int> width;   // above 0
    std::optional<bool> visible;
    std::optional<int> index;   // a visual position among the columns
};
struct StoredColumnLayout {
    QString refusal; // why the file is refused whole; empty when it is not
    std::vector<StoredColumn> columns;
};
// Reads the file (nothing for a missing or unreadable one).
StoredColumnLayout readColumnLayout(const QString& file, const QStringList& names);

// A column is known by the text its model gives for Qt::UserRole in the header (a field name, say),
// else by its caption, else by "#" and its logical index.
QStringList columnNames(const QHeaderView* header);

// Throws std::runtime_error with a Slovenian message when the file cannot be written.
void storeColumnLayout(const QHeaderView* header, const QString& file);
// Returns why the file was refused (and nothing applied), empty when it was not.
QString restoreColumnLayout(QHeaderView* header, const QString& file);

} // namespace ui
