/*
 * Checks the TfrmOpozorilo dialog as designed: its title, place and size, and the RichEdit1 text
 * area, which fills the form in 11-pixel Tahoma with a vertical scroll bar that is always shown.
 * It also checks that the area renders HTML and that the dialog closes like any QDialog.
 */
#include "desktop/uOpozorilo.h"

#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Opozorilo, DesignedPlaceSizeAndTextArea) {
    TfrmOpozorilo form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Opozorilo!"));
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(617, 0));
    EXPECT_EQ(form.size(), QSize(644, 614));

    auto* richEdit = form.findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    ASSERT_NE(richEdit, nullptr);
    EXPECT_EQ(richEdit, form.RichEdit1);
    EXPECT_EQ(richEdit->geometry(), form.rect());
    EXPECT_EQ(richEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(richEdit->verticalScrollBar()->isVisible());
    EXPECT_EQ(richEdit->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(richEdit->font().pixelSize(), 11);
}

TEST(Opozorilo, ShowsRichTextAndClosesAsADialog) {
    TfrmOpozorilo form;
    form.RichEdit1->setHtml(QStringLiteral("<b>Pozor:</b> artikel <i>čšž</i> nima zaloge."));
    EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("Pozor: artikel čšž nima zaloge."));
    // Queued with zero delay, accept runs inside the event loop that exec starts, so exec returns
    // Accepted.
    QTimer::singleShot(0, &form, &QDialog::accept);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
}

}  // namespace
