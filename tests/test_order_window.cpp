#include "desktop/uNarocilo.h"

#include "LocalStore.h"
#include "qt_test_support.h"

#include <QLabel>
#include <QSplitter>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

class OrderWindow : public ::testing::Test {
protected:
    TempCurrentDir dir;
    LocalStore store;
};

TEST_F(OrderWindow, ThreePanelsBetweenTwoSplittersWithTheirHeaders) {
    TfrmNarocilo w;
    w.resize(1184, 613);
    w.show();
    auto* splitter = w.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(0)->objectName(), QStringLiteral("PanelLeft"));
    EXPECT_EQ(splitter->widget(1)->objectName(), QStringLiteral("PanelMiddle"));
    EXPECT_EQ(splitter->widget(2)->objectName(), QStringLiteral("PanelRight"));
    EXPECT_EQ(splitter->handleWidth(), 5);
    const QList<int> sizes = splitter->sizes();
    EXPECT_EQ(sizes[0], 315);
    EXPECT_EQ(sizes[2], 389);
    EXPECT_EQ(sizes[0] + sizes[1] + sizes[2] + 2 * 5, splitter->width());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblNarocila"))->text(), QStringLiteral("Naročila"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblArtikli"))->text(), QStringLiteral("Artikli"));
    EXPECT_NE(w.findChild<QLabel*>(QStringLiteral("PanelKosarica")), nullptr);
    EXPECT_NE(w.findChild<QStatusBar*>(QStringLiteral("StatusBar1")), nullptr);
}

} // namespace
