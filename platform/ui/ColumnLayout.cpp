/*
 * Stores and restores header layouts in ini files, one group per column under a common group,
 * keyed by the names columnNames derives. Storing writes each column's visual index, its width
 * converted with designedX, and its visibility. Restoring reads these back through
 * readColumnLayout, which refuses out-of-range widths and keeps only values that parse and fit. It
 * then resizes, hides or shows, and moves sections. Both sides derive names the same way, so a
 * file written for one model applies to another only where the names agree.
 */
#include "platform/ui/ColumnLayout.h"

#include "platform/ui/DesignScale.h"
#include "platform/ui/ScreenRange.h"

#include <QFile>
#include <QHeaderView>
#include <QSettings>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ui {

namespace {
const QString kGroup = QStringLiteral("Columns");
}

QStringList columnNames(const QHeaderView* header) {
    QStringList names;
    const QAbstractItemModel* model = header->model();
    for (int logical = 0; logical < header->count(); ++logical) {
        QString name;
        if (model) {
            name = model->headerData(logical, header->orientation(), Qt::UserRole).toString();
            if (name.isEmpty())
                name = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        }
        // Groups of an ini file cannot hold a slash; a repeated name is made unique.
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (name.isEmpty() || names.contains(name))
            name += QStringLiteral("#%1").arg(logical);
        names << name;
    }
    return names;
}

void storeColumnLayout(const QHeaderView* header, const QString& file) {
    const QStringList names = columnNames(header);
    // The file is removed first so that groups of columns the header no longer has do not linger
    // from an earlier layout.
    QFile::remove(file);
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    for (int logical = 0; logical < header->count() && logical < names.size(); ++logical) {
        ini.beginGroup(names[logical]);
        ini.setValue(QStringLiteral("Index"), header->visualIndex(logical));
        ini.setValue(QStringLiteral("Width"), designedX(header->sectionSize(logical)));
        // Stored as 0 or 1; reading treats any nonzero value as visible.
        ini.setValue(QStringLiteral("Visible"), header->isSectionHidden(logical) ? 0 : 1);
        ini.endGroup();
    }
    ini.endGroup();
    ini.sync();
    // sync writes the file, and a failed write shows in status, which the caller gets as an
    // exception.
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(file).toStdString());
}

StoredColumnLayout readColumnLayout(const QString& file, const QStringList& names) {
    StoredColumnLayout layout;
    // One empty entry per name, so a missing or unreadable file yields a layout that changes
    // nothing.
    layout.columns.resize(size_t(names.size()));
    if (!QFile::exists(file))
        return layout;
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return layout;
    ini.beginGroup(kGroup);
    const QStringList groups = ini.childGroups();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!groups.contains(names[i]))
            continue;
        StoredColumn& c = layout.columns[size_t(i)];
        ini.beginGroup(names[i]);
        bool ok = false;
        const qlonglong width = ini.value(QStringLiteral("Width")).toLongLong(&ok);
        // Values that do not parse are just skipped, but a width out of range refuses the whole
        // file. The columns are reset to empty so nothing read before it is applied.
        if (ok && (width < 0 || width > kMaxScreenPixels)) {
            layout.refusal = QStringLiteral("širina stolpca %1 (%2) ni med 0 in %3 točkami.")
                                 .arg(names[i])
                                 .arg(width)
                                 .arg(kMaxScreenPixels);
            layout.columns.assign(size_t(names.size()), StoredColumn());
            return layout;
        }
        // A width of 0 counts as no width, leaving the designed width in place.
        if (ok && width > 0)
            c.width = int(width);
        const int visible = ini.value(QStringLiteral("Visible")).toInt(&ok);
        if (ok)
            c.visible = visible != 0;
        const int index = ini.value(QStringLiteral("Index")).toInt(&ok);
        // An index outside 0 to names count minus 1 is dropped.
        if (ok && index >= 0 && index < names.size())
            c.index = index;
        ini.endGroup();
    }
    return layout;
}

QString restoreColumnLayout(QHeaderView* header, const QString& file) {
    const QStringList names = columnNames(header);
    const StoredColumnLayout layout = readColumnLayout(file, names);
    // A refusal returns before the header is touched.
    if (!layout.refusal.isEmpty())
        return layout.refusal;
    struct Placed {
        int logical;
        int index;
    };
    std::vector<Placed> placed;
    for (int logical = 0; logical < header->count() && logical < names.size(); ++logical) {
        const StoredColumn& c = layout.columns[size_t(logical)];
        // The stored width passes through scaledX, as storing passed it through designedX.
        if (c.width)
            header->resizeSection(logical, scaledX(*c.width));
        // Only a stored value changes visibility; a missing one leaves the section as it is.
        if (c.visible)
            header->setSectionHidden(logical, !*c.visible);
        if (c.index)
            placed.push_back({logical, *c.index});
    }
    // Columns are moved in the order of their stored positions, so each lands where it was.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
    for (const Placed& p : placed)
        header->moveSection(header->visualIndex(p.logical), p.index);
    return QString();
}

} // namespace ui
