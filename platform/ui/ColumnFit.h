#pragma once
// Columns whose values are known in advance (statuses, dates, years, amounts) are made wide enough
// to draw each of them whole with the view's font, whatever the designed width gave them.

#include <QList>
#include <QSize>
#include <QStringList>

class QAbstractItemView;
class QHeaderView;

namespace ui {

struct ColumnFit {
    int column = -1;   // logical index in the view's model
    QStringList texts; // every text a cell of the column may show, or the widest ones
    QSize decoration;  // the picture drawn beside each text; none when empty
};

// The width a column of view needs to draw each of fit's texts whole in a cell, and every word
// of caption whole in the header (a header caption wraps between words).
int fittingWidth(const QAbstractItemView* view, const QHeaderView* header, const QString& caption,
                 const ColumnFit& fit);

// Widens every column of view that is narrower than its fitting width: each to draw the words of
// its caption whole, and the columns fits name to draw their texts whole too.
void widenToFit(QAbstractItemView* view, QHeaderView* header, const QList<ColumnFit>& fits = {});

} // namespace ui
