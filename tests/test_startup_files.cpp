// The order window's start-up files hold values a screen can show: a file with a width beyond
// that is renamed aside with one message, nothing of it is applied, and the window writes sane
// values back when it closes.

#include "OrderWindowTest.h"

#include "platform/ui/ColumnLayout.h"
#include "platform/ui/DataTreeView.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

struct OutOfRange {
    const char* name;
    QString file;
    QByteArray bytes;
};

class OutOfRangeFile : public OrderWindowTest, public ::testing::WithParamInterface<OutOfRange> {
protected:
    QList<int> panels() const { return child<QSplitter>("splitter")->sizes(); }
    QList<int> widths(QHeaderView* h) const {
        QList<int> w;
        for (int c = 0; c < h->count(); ++c)
            w << h->sectionSize(c);
        return w;
    }
};

TEST_P(OutOfRangeFile, IsSetAsideWithOneMessageAndTheDesignedLayoutStands) {
    openWindow();
    const QList<int> designedPanels = panels();
    const QList<int> designedLines = widths(lineHeader());
    const QList<int> designedTree = widths(treeHeader());
    closeWindow();
    const QString file = GetParam().file;
    QByteArray bytes = GetParam().bytes;
    if (file.endsWith(QStringLiteral(".ini"))) {
        // The layout the window stored, with the first column's width replaced.
        bytes = readFile(file);
        const qsizetype at = bytes.indexOf("Width=");
        ASSERT_GE(at, 0) << bytes.toStdString();
        bytes = bytes.left(at + 6) + GetParam().bytes + bytes.mid(bytes.indexOf('\n', at));
    }
    writeFile(file, bytes);
    boxes.clear();

    openWindow();
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.shown.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.shown.first().text.startsWith(QStringLiteral("Datoteka %1 je poškodovana: širina ").arg(file)))
        << boxes.shown.first().text.toStdString();
    EXPECT_TRUE(boxes.shown.first().text.endsWith(QStringLiteral("Datoteka je preimenovana v %1.poskodovana.").arg(file)))
        << boxes.shown.first().text.toStdString();
    EXPECT_EQ(readFile(file + QStringLiteral(".poskodovana")), bytes); // kept as it was
    EXPECT_EQ(panels(), designedPanels);
    EXPECT_EQ(widths(lineHeader()), designedLines);
    EXPECT_EQ(widths(treeHeader()), designedTree);
    closeWindow();

    // What the window wrote back opens without a message.
    boxes.clear();
    openWindow();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(panels(), designedPanels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutOfRangeFile,
    ::testing::Values(
        OutOfRange{"OptionsLargestInt", QStringLiteral("nastavitev_form.vsf"),
                   "2147483647\r\n480\r\n400\r\n-1\r\n1\r\n0\r\n-1\r\n"},
        OutOfRange{"OptionsNegativeRight", QStringLiteral("nastavitev_form.vsf"), "300\r\n480\r\n-400\r\n"},
        // For a layout file: the width written into the first column's entry.
        OutOfRange{"LinesWidthBeyondAnyScreen", QStringLiteral("grid_postavke.ini"), "2147483647"},
        OutOfRange{"TreeNegativeWidth", QStringLiteral("tree_art.ini"), "-20"}),
    testsupport::CaseName());

} // namespace
