// The column layout files "grid_postavke.ini" and "tree_art.ini", restored onto a real header of
// six columns. Promises: a refused file changes nothing; after a restore every column is as wide
// as a screen can show and every column is still there once; storing the layout and restoring it
// onto a fresh header gives the same widths, order and visibility.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ColumnLayout.h"
#include "platform/ui/ScreenRange.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

namespace {

const QStringList kCaptions{"Šifra", "Naziv", "Količina", "Cena", "SIFRA", ""};

struct Columns {
    QStandardItemModel model{0, int(kCaptions.size())};
    QHeaderView header{Qt::Horizontal};
    Columns() {
        model.setHorizontalHeaderLabels(kCaptions);
        header.setModel(&model);
        for (int c = 0; c < header.count(); ++c)
            header.resizeSection(c, 40 + 10 * c);
    }
    struct Shape {
        QList<int> widths, logicalOrder;
        QList<bool> hidden;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const {
        Shape s;
        for (int c = 0; c < header.count(); ++c) {
            s.widths << header.sectionSize(c);
            s.logicalOrder << header.logicalIndex(c);
            s.hidden << header.isSectionHidden(c);
        }
        return s;
    }
};

QTemporaryDir* folder = nullptr;
int serial = 0;

// A file of its own for every input: QSettings keeps what it read of a path.
QString freshFile() { return folder->filePath(QStringLiteral("layout-%1.ini").arg(++serial)); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    folder = fuzz::memoryFolder();
    // Fonts and the header's style are loaded once, here, not counted against the first input.
    Columns warm;
    warm.header.show();
    (void)warm.header.sizeHint();
    const QString path = freshFile();
    ui::storeColumnLayout(&warm.header, path);
    ui::restoreColumnLayout(&warm.header, path);
    QFile::remove(path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = freshFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            fuzz::broken("cannot write the input file", path);
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Columns columns;
    const Columns::Shape before = columns.shape();
    const QString refusal = ui::restoreColumnLayout(&columns.header, path);
    QFile::remove(path);
    const Columns::Shape after = columns.shape();
    if (!refusal.isEmpty()) {
        if (after != before)
            fuzz::broken("a refused layout changed the columns", refusal);
        return 0;
    }
    QList<int> order = after.logicalOrder;
    std::sort(order.begin(), order.end());
    for (int c = 0; c < order.size(); ++c)
        if (order[c] != c)
            fuzz::broken("a restored layout lost or doubled a column");
    for (int w : after.widths)
        if (w < 0 || w > ui::kMaxScreenPixels)
            fuzz::broken("a restored layout has a width no screen shows", QString::number(w));

    // Stored and restored onto a fresh header, the layout comes back the same. A hidden section
    // reports no width, so widths are compared for the shown ones.
    const QString stored = freshFile();
    ui::storeColumnLayout(&columns.header, stored);
    Columns again;
    if (!ui::restoreColumnLayout(&again.header, stored).isEmpty())
        fuzz::broken("a stored layout is refused");
    QFile::remove(stored);
    const Columns::Shape back = again.shape();
    if (back.logicalOrder != after.logicalOrder || back.hidden != after.hidden)
        fuzz::broken("a stored layout restores another order or visibility");
    for (int c = 0; c < after.widths.size(); ++c)
        if (!after.hidden[c] && after.widths[c] > 0 && back.widths[c] != after.widths[c])
            fuzz::broken("a stored layout restores another width", QString::number(c));
    return 0;
}
