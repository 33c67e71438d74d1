// The order's note in the basket and in the note dialog: what the user types is never thrown
// away, the plain copy holds what the code page can, and a stored note reopens as it was shown.
#include "BasketTestSupport.h"
#include "OrderWindowTest.h"

#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "platform/richtext/Rtf.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

using testsupport::PrintTo;

// Runs a step each time a widget is shown.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget* widget, std::function<void()> step) : m_step(std::move(step)) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            m_step();
        return false;
    }

private:
    std::function<void()> m_step;
};

class OrderNote : public OrderWindowTest {
protected:
    TfrmUrejanjeGlave noteDialog;

    // The demo supplier current with two orders in preparation, 5 above 6 in the list.
    void SetUp() override {
        OrderWindowTest::SetUp();
        addDemoSuppliers();
        addOrder(5, 1, 0);
        addOrder(6, 1, 0);
        chooseCurrentSupplier(1);
        openWindow(OrderDialogs{nullptr, &noteDialog, nullptr});
        ASSERT_EQ(orderKeys().size(), 2);
        note = child<QTextEdit>("edtOpomba");
    }
    int rowOf(int key) const { return int(orderKeys().indexOf(key)); }
    // Types text into the basket's note of the current order.
    void typeNote(const QString& text) {
        note->setFocus();
        typeText(note, text);
        settle();
    }
    // The pixel size the text at position shows in, in the editor.
    static int shownPixels(const QTextEdit* editor, int position) {
        QTextCursor at(editor->document());
        at.setPosition(position);
        QFont f = at.charFormat().font().resolve(editor->document()->defaultFont());
        return QFontInfo(f).pixelSize();
    }

    QTextEdit* note = nullptr;
};

TEST_F(OrderNote, ACharacterTheCodePageLacksKeepsTheNoteAndGivesThePlainCopyAStandIn) {
    clickOrder(rowOf(5));
    typeNote(QStringLiteral("Dostava → zadaj"));
    clickOrder(rowOf(6)); // leaving the order stores it
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(stored(5, "BESEDILO_PLAIN").toString(), QStringLiteral("Dostava -> zadaj"));
    clickOrder(rowOf(5));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Dostava → zadaj")) << "the note keeps the character itself";
    EXPECT_TRUE(stored(5, "BESEDILO").toString().contains(QLatin1String("\\u8594?")));
}

TEST_F(OrderNote, AStoredNoteReopensAtTheSizeItWasTypedIn) {
    clickOrder(rowOf(5));
    typeNote(QStringLiteral("Dostava v "));
    QTest::keyClick(note, Qt::Key_B, Qt::ControlModifier);
    typeText(note, QStringLiteral("četrtek"));
    settle();
    const int typed = shownPixels(note, 3);
    EXPECT_EQ(typed, QFontInfo(note->font()).pixelSize());
    clickOrder(rowOf(6));
    clickOrder(rowOf(5));
    ASSERT_EQ(note->toPlainText(), QStringLiteral("Dostava v četrtek"));
    EXPECT_EQ(shownPixels(note, 3), typed);
    EXPECT_EQ(shownPixels(note, 13), typed) << "the bold word too";
}

TEST_F(OrderNote, ANoteOfAnOlderVersionShowsAtItsSizeInBothEditors) {
    exec(QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = '{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1060"
                        "{\\fonttbl{\\f0\\fnil\\fcharset238 Tahoma;}}\\viewkind4\\uc1\\pard\\f0\\fs16 Dobava "
                        "\\fs24 takoj\\fs16\\par}' WHERE ID_ZJ_NAR_KUPCI = 6"));
    chooseFilter(0); // the list read again
    clickOrder(rowOf(6));
    ASSERT_EQ(note->toPlainText(), QStringLiteral("Dobava takoj"));
    EXPECT_EQ(shownPixels(note, 2), 11) << "8 points on a screen of 96 pixels an inch";
    EXPECT_EQ(shownPixels(note, 9), 16) << "12 points";

    TfrmUrejanjeGlave& dialog = noteDialog;
    // What the dialog shows as it comes up (the test's answerer closes every modal window).
    int small = 0, large = 0;
    ShowWatch watch(&dialog, [&] {
        small = shownPixels(dialog.memoOpomba, 2);
        large = shownPixels(dialog.memoOpomba, 9);
    });
    child<QAction>("acUrediNarocilo")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return small > 0 && !dialog.isVisible(); }, 5000));
    EXPECT_EQ(small, 11);
    EXPECT_EQ(large, 16);
}

// A note of 4 MiB of line breaks (700,000 lines) took minutes to show in the editor.
TEST_F(OrderNote, ANoteOfMegabytesOfLineBreaksShows) {
    QString rtf = QStringLiteral("{\\rtf1 Zgoraj");
    while (rtf.size() < 4 * 1024 * 1024)
        rtf += QStringLiteral("\\line ");
    rtf += QStringLiteral("Spodaj}");
    const int breaks = int(rtf.count(QLatin1String("\\line")));
    data::Query q(store.dm.ADConnection, QStringLiteral("UPDATE ZJ_NAR_KUPCI SET BESEDILO = :B WHERE ID_ZJ_NAR_KUPCI = 6"));
    q.setParam(QStringLiteral("B"), rtf);
    q.execSQL();
    chooseFilter(0);
    clickOrder(rowOf(6));
    const QStringList lines = richtext::plainLines(*note->document());
    ASSERT_EQ(lines.size(), breaks + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Zgoraj"));
    EXPECT_EQ(lines.last(), QStringLiteral("Spodaj"));
    clickOrder(rowOf(5));
    EXPECT_EQ(note->toPlainText(), QString());
    EXPECT_EQ(boxes.texts(), QStringList());
}

} // namespace
