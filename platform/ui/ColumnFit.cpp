/*
 * Measures column widths with the view's and header's own styles. fittingWidth asks the style for
 * the size of an item cell holding each listed text, and of a header section holding each caption
 * word in bold, and keeps the largest. widenToFit runs that for every column of the header and
 * only ever enlarges a section.
 */
#include "platform/ui/ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace ui {

int fittingWidth(const QAbstractItemView* view, const QHeaderView* header, const QString& caption,
                 const ColumnFit& fit) {
    int width = 0;
    QStyleOptionViewItem cell;
    cell.initFrom(view);
    cell.font = view->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    // Only a display text is measured, plus the decoration size when one is given.
    cell.features = QStyleOptionViewItem::HasDisplay;
    if (!fit.decoration.isEmpty()) {
        cell.features |= QStyleOptionViewItem::HasDecoration;
        cell.decorationSize = fit.decoration;
    }
    // An empty texts list leaves width 0 here, so only the caption words decide.
    for (const QString& text : fit.texts) {
        cell.text = text;
        width = qMax(width, view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view).width());
    }
    // A table draws its grid line inside the column.
    if (const auto* table = qobject_cast<const QTableView*>(view); table && table->showGrid())
        width += 1;

    // Captions of the current row's columns are drawn bold: the bold face is measured.
    QStyleOptionHeader section;
    section.initFrom(header);
    QFont bold = header->font();
    bold.setBold(true);
    section.fontMetrics = QFontMetrics(bold);
    // Measures each word alone, since the header may wrap between words; an empty caption adds
    // nothing.
    for (const QString& word : caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        section.text = word;
        width = qMax(width, header->style()->sizeFromContents(QStyle::CT_HeaderSection, &section, QSize(), header).width());
    }
    return width;
}

void widenToFit(QAbstractItemView* view, QHeaderView* header, const QList<ColumnFit>& fits) {
    const QAbstractItemModel* model = header->model();
    // Without a model there are no captions to read, and no section is changed.
    if (!model)
        return;
    for (int logical = 0; logical < header->count(); ++logical) {
        // A column not named by fits gets an empty fit, so only its caption is measured. When fits
        // names a column twice, the last entry wins.
        ColumnFit fit{logical, {}, {}};
        for (const ColumnFit& f : fits)
            if (f.column == logical)
                fit = f;
        const QString caption = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        const int needed = fittingWidth(view, header, caption, fit);
        // Wider sections keep their size; only a narrower one grows to the needed width.
        if (header->sectionSize(logical) < needed)
            header->resizeSection(logical, needed);
    }
}

} // namespace ui
