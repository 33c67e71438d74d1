#include "platform/ui/ColumnLayout.h"

#include "platform/ui/DesignScale.h"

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
    QFile::remove(file);
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    for (int logical = 0; logical < header->count() && logical < names.size(); ++logical) {
        ini.beginGroup(names[logical]);
        ini.setValue(QStringLiteral("Index"), header->visualIndex(logical));
        ini.setValue(QStringLiteral("Width"), designedX(header->sectionSize(logical)));
        ini.setValue(QStringLiteral("Visible"), header->isSectionHidden(logical) ? 0 : 1);
        ini.endGroup();
    }
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("Datoteke %1 ni mogoče zapisati.").arg(file).toStdString());
}

void restoreColumnLayout(QHeaderView* header, const QString& file) {
    if (!QFile::exists(file))
        return;
    const QStringList names = columnNames(header);
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return;
    ini.beginGroup(kGroup);
    struct Placed {
        int logical;
        int index;
    };
    std::vector<Placed> placed;
    for (int logical = 0; logical < header->count() && logical < names.size(); ++logical) {
        if (!ini.childGroups().contains(names[logical]))
            continue;
        ini.beginGroup(names[logical]);
        bool ok = false;
        const int width = ini.value(QStringLiteral("Width")).toInt(&ok);
        if (ok && width > 0 && width < 10000)
            header->resizeSection(logical, scaledX(width));
        const int visible = ini.value(QStringLiteral("Visible")).toInt(&ok);
        if (ok)
            header->setSectionHidden(logical, visible == 0);
        const int index = ini.value(QStringLiteral("Index")).toInt(&ok);
        if (ok && index >= 0 && index < header->count())
            placed.push_back({logical, index});
        ini.endGroup();
    }
    // Columns are moved in the order of their stored positions, so each lands where it was.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.index < b.index; });
    for (const Placed& p : placed)
        header->moveSection(header->visualIndex(p.logical), p.index);
}

} // namespace ui
