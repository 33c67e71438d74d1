// The line dialog and the note dialog, on a real order line and order header.
#include "BasketTestSupport.h"
#include "TestDb.h"

#include "desktop/narocilo/basket/LinePictures.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "platform/data/DataSet.h"
#include "platform/richtext/Rtf.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using data::DataSet;

namespace {

// A temporary database holds order 7, whose note BESEDILO is RTF, and one line of it. The line
// dialog is bound to the line data set and the note dialog to the order table. Each test puts the
// data set into edit state before calling execWith and afterwards reads back what the record
// holds. Tests that skip the edit call leave the data set in browse state and check the read-only
// behaviour.
class Dialogs : public ::testing::Test {
protected:
    // Members are built in declaration order, so this order matters. The connection needs the
    // database, the data sets need the connection and each data source points at its data set.
    // They are torn down in reverse, so both dialogs go before their sources and the sources
    // before their data sets.
    testdb::TempDatabase db;
    data::Connection conn{db.params()};
    DataSet lines{conn};
    data::DataSource dsLines{&lines};
    DataSet orders{conn};
    data::DataSource dsOrders{&orders};
    TfrmUrejanjePostavke lineDialog;
    TfrmUrejanjeGlave noteDialog;

    void SetUp() override {
        // The RTF note is bound as a parameter, so its backslashes and braces need no quoting
        // inside the SQL text.
        data::Query order(conn, QStringLiteral("INSERT INTO ZJ_NAR_KUPCI (ID_ZJ_NAR_KUPCI, SIFRA_DOBAVITELJ, "
                                               "STATUS, BESEDILO) VALUES (7, 1, 0, :BESEDILO)"));
        order.setParam(QStringLiteral("BESEDILO"),
                       QStringLiteral("{\\rtf1\\ansi\\ansicpg1250 Dobava v \\b \\'e8etrtek\\b0\\par}"));
        order.execSQL();
        exec("INSERT INTO ZJ_NAR_KUPCI_KNJ (AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT) "
             "VALUES (1, 7, 'A1', 2.5, 'Rdeče')");
        // Only the five line fields are selected. Besides the SELECT, the call names the table and
        // its key field AUTO_ID.
        lines.setQuery(QStringLiteral("SELECT AUTO_ID, ID_ZJ_NAR_KUPCI, SIFRA, KOLICINA, ATEXT FROM ZJ_NAR_KUPCI_KNJ"),
                       QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {"AUTO_ID"});
        lines.open();
        orders.setTable(QStringLiteral("ZJ_NAR_KUPCI"));
        orders.open();
        lineDialog.bindTo(&dsLines);
        noteDialog.bindTo(&dsOrders);
        // The Slovenian default makes the stored 2.5 show as "2,5". The quantity editor is given
        // that locale explicitly after the dialog exists, which lets QuantityLocale swap it for
        // one widget only.
        QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
        lineDialog.edKolicinaDB->setLocale(QLocale());
    }
    // Resetting to the C locale keeps the Slovenian default from reaching later tests in the same
    // process.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void exec(const char* sql) {
        data::Query q(conn, QString::fromUtf8(sql));
        q.execSQL();
    }
    // Reads the current record of the line data set, which is what the dialog left in it after
    // closing.
    QVariant line(const char* field) const { return lines.fieldByName(QLatin1String(field)).value(); }

    // Keys go in at the cursor. Because the dialog opens with the whole quantity selected, the
    // first character typed replaces "2,5" instead of adding to it.
    void typeQuantity(const QString& text) {
        QTest::keyClicks(lineDialog.edKolicinaDB, text);
    }
    void pressInQuantity(Qt::Key key) { QTest::keyClick(lineDialog.edKolicinaDB, key); }
};

TEST_F(Dialogs, LineDialogShowsTheLineWithTheWholeQuantitySelected) {
    lines.edit();
    QString selected, note;
    bool quantityFocused = false;
    const int result = execWith(lineDialog, [&] {
        // The quantity editor's text and selection sit in its inner QLineEdit, hence findChild.
        selected = lineDialog.edKolicinaDB->findChild<QLineEdit*>()->selectedText();
        quantityFocused = lineDialog.focusWidget() == lineDialog.edKolicinaDB;
        note = lineDialog.memoOpis->toPlainText();
        // Closing through the window frame, not OK, is what gives Rejected below.
        lineDialog.close();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(selected, QStringLiteral("2,5"));
    EXPECT_TRUE(quantityFocused);
    EXPECT_EQ(note, QStringLiteral("Rdeče"));
    EXPECT_EQ(lineDialog.windowTitle(), QStringLiteral("Vnesite količino in opombo"));
    EXPECT_EQ(lineDialog.size(), QSize(394, 318));
}

// Under the Slovenian locale, "0,6" is stored as 0.6. The note is typed after moving to its end,
// so it becomes "Rdeče" followed by " in modro".
TEST_F(Dialogs, EnterInTheQuantityTakesWhatWasTyped) {
    lines.edit();
    const int result = execWith(lineDialog, [&] {
        typeQuantity(QStringLiteral("0,6"));
        lineDialog.memoOpis->moveCursor(QTextCursor::End);
        QTest::keyClicks(lineDialog.memoOpis, QStringLiteral(" in modro"));
        // Focus goes back to the quantity before Return, because Return in the note adds a line
        // instead of closing (see EnterAndEscapeInTheNoteDoNotCloseTheDialog).
        lineDialog.edKolicinaDB->setFocus();
        pressInQuantity(Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(line("KOLICINA").toDouble(), 0.6);
    EXPECT_EQ(line("ATEXT").toString(), QStringLiteral("Rdeče in modro"));
}

TEST_F(Dialogs, OkButtonTakesWhatWasTyped) {
    lines.edit();
    const int result = execWith(lineDialog, [&] {
        typeQuantity(QStringLiteral("12"));
        QTest::mouseClick(lineDialog.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(line("KOLICINA").toDouble(), 12.0);
    EXPECT_EQ(line("ATEXT").toString(), QStringLiteral("Rdeče")) << "a note not touched stays as it was";
}

// Escape rejects, and neither the "9" typed into the quantity nor the "x" typed into the note
// reaches the record.
TEST_F(Dialogs, EscapeInTheQuantityCancelsAndStoresNothing) {
    lines.edit();
    const int result = execWith(lineDialog, [&] {
        typeQuantity(QStringLiteral("9"));
        QTest::keyClicks(lineDialog.memoOpis, QStringLiteral("x"));
        lineDialog.edKolicinaDB->setFocus();
        pressInQuantity(Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(line("KOLICINA").toDouble(), 2.5);
    EXPECT_EQ(line("ATEXT").toString(), QStringLiteral("Rdeče"));
}

// In the note, Return inserts a line break and Escape does nothing, so the dialog stays visible.
// Ctrl+End first puts the cursor after "Rdeče", which gives "Rdeče\ndruga" once acOK stores it.
TEST_F(Dialogs, EnterAndEscapeInTheNoteDoNotCloseTheDialog) {
    lines.edit();
    bool openAfterKeys = false;
    const int result = execWith(lineDialog, [&] {
        lineDialog.memoOpis->setFocus();
        QTest::keyClick(lineDialog.memoOpis, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(lineDialog.memoOpis, Qt::Key_Return);
        QTest::keyClicks(lineDialog.memoOpis, QStringLiteral("druga"));
        QTest::keyClick(lineDialog.memoOpis, Qt::Key_Escape);
        openAfterKeys = lineDialog.isVisible();
        lineDialog.acOK->trigger();
    });
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(line("ATEXT").toString(), QStringLiteral("Rdeče\ndruga"));
}

// The name comes first and is what PrintTo and the generated test names use. The typed text is
// entered into an emptied quantity, and the message is the one text expected in the single message
// box.
struct RefusedCase {
    const char* name;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    const char* typed;
    const char* message;
};

class RefusedQuantity : public Dialogs, public testing::WithParamInterface<RefusedCase> {};

// For every refused input, exactly one message box appears. The dialog stays open with the typed
// text left for correcting, and the record keeps 2.5. The box is answered by MessageBoxAnswerer,
// which also collects its text.
TEST_P(RefusedQuantity, IsToldAndTheDialogStaysOpen) {
    MessageBoxAnswerer boxes;
    lines.edit();
    bool stillOpen = false;
    QString textAfter;
    const int result = execWith(lineDialog, [&] {
        // Delete clears the whole "2,5" because it is selected on showing, so the Empty case
        // really submits an empty quantity.
        pressInQuantity(Qt::Key_Delete);
        typeQuantity(QString::fromUtf8(GetParam().typed));
        pressInQuantity(Qt::Key_Return);
        ASSERT_TRUE(boxes.waitForBoxes(1));
        stillOpen = lineDialog.isVisible();
        textAfter = lineDialog.edKolicinaDB->text();
        lineDialog.close();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(textAfter, QString::fromUtf8(GetParam().typed)) << "what was typed is kept for correcting";
    EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(line("KOLICINA").toDouble(), 2.5);
}

// Four inputs are not numbers: letters, nothing, a lone sign, and "1.234", where the Slovenian
// grouping dot is refused. Two are numbers outside ±999999 and get the range message instead.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RefusedQuantity,
    testing::Values(RefusedCase{"Letters", "abc", "Količina \"abc\" ni število."},
                    RefusedCase{"Empty", "", "Količina \"\" ni število."},
                    RefusedCase{"SignOnly", "-", "Količina \"-\" ni število."},
                    RefusedCase{"GroupedThousands", "1.234", "Količina \"1.234\" ni število."},
                    RefusedCase{"TooLarge", "5000000", "Količina mora biti med −999999 in 999999."},
                    RefusedCase{"TooSmall", "-1000000", "Količina mora biti med −999999 in 999999."}),
    testing::PrintToStringParamName());

// After the refusal, selectAll makes "-2" replace the rejected "x". The second Return then
// accepts, which shows that a refusal does not block the dialog and that negative quantities
// inside the range are taken.
TEST_F(Dialogs, ACorrectedQuantityIsTakenAfterARefusal) {
    MessageBoxAnswerer boxes;
    lines.edit();
    const int result = execWith(lineDialog, [&] {
        typeQuantity(QStringLiteral("x"));
        pressInQuantity(Qt::Key_Return);
        ASSERT_TRUE(boxes.waitForBoxes(1));
        lineDialog.edKolicinaDB->selectAll();
        typeQuantity(QStringLiteral("-2"));
        pressInQuantity(Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(line("KOLICINA").toDouble(), -2.0);
}

struct LocaleCase {
    const char* name;
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }
    QLocale::Language language;
    QLocale::Territory territory;
    const char* typed;
    double stored;
};

class QuantityLocale : public Dialogs, public testing::WithParamInterface<LocaleCase> {};

// Parsing follows the quantity widget's own locale, not the default. "1234,5" in Slovenian gives
// 1234.5, and "3.5" in US English gives 3.5.
TEST_P(QuantityLocale, IsReadInTheUsersNumberFormat) {
    lineDialog.edKolicinaDB->setLocale(QLocale(GetParam().language, GetParam().territory));
    lines.edit();
    const int result = execWith(lineDialog, [&] {
        typeQuantity(QString::fromUtf8(GetParam().typed));
        pressInQuantity(Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(line("KOLICINA").toDouble(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, QuantityLocale,
                         testing::Values(LocaleCase{"Slovenian", QLocale::Slovenian, QLocale::Slovenia, "1234,5", 1234.5},
                                         LocaleCase{"German", QLocale::German, QLocale::Germany, "0,25", 0.25},
                                         LocaleCase{"English", QLocale::English, QLocale::UnitedStates, "3.5", 3.5}),
                         testing::PrintToStringParamName());

// With no edit call the lines stay in browse state. Both editors are read-only, the typed "7" is
// ignored, and Return still accepts without storing anything.
TEST_F(Dialogs, ReadOnlyLineIsOnlyShown) {
    // The caller leaves read-only lines in browse state.
    bool quantityReadOnly = false, noteReadOnly = false;
    const int result = execWith(lineDialog, [&] {
        quantityReadOnly = lineDialog.edKolicinaDB->isReadOnly();
        noteReadOnly = lineDialog.memoOpis->isReadOnly();
        typeQuantity(QStringLiteral("7"));
        pressInQuantity(Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(quantityReadOnly);
    EXPECT_TRUE(noteReadOnly);
    EXPECT_EQ(lines.state(), data::DataSetState::Browse);
    EXPECT_EQ(line("KOLICINA").toDouble(), 2.5);
}

// The dialog shows the RTF stored in BESEDILO as formatted text with the focus in the note. It
// stores the result back as RTF whose plain text has " ali petek" appended.
TEST_F(Dialogs, NoteDialogShowsTheNoteAsRichTextAndTakesWhatIsTyped) {
    orders.edit();
    QString shown;
    bool bold = false, focused = false;
    const int result = execWith(noteDialog, [&] {
        shown = noteDialog.memoOpomba->toPlainText();
        QTextCursor c(noteDialog.memoOpomba->document());
        // "Dobava v " is 9 characters and charFormat gives the format of the character before the
        // cursor, so position 10 reads index 9, the first letter of the bold word.
        c.setPosition(10);
        // Any weight heavier than Medium counts as bold.
        bold = c.charFormat().fontWeight() > QFont::Medium;
        focused = noteDialog.focusWidget() == noteDialog.memoOpomba;
        noteDialog.memoOpomba->moveCursor(QTextCursor::End);
        QTest::keyClicks(noteDialog.memoOpomba, QStringLiteral(" ali petek"));
        QTest::mouseClick(noteDialog.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shown, QStringLiteral("Dobava v četrtek"));
    EXPECT_TRUE(bold);
    EXPECT_TRUE(focused);
    const QString stored = orders.fieldByName(QStringLiteral("BESEDILO")).asString();
    EXPECT_TRUE(richtext::isRtf(stored));
    EXPECT_EQ(richtext::plainTextOf(stored), QStringLiteral("Dobava v četrtek ali petek"));
    EXPECT_EQ(noteDialog.windowTitle(), QStringLiteral("Urejanje opisa"));
    EXPECT_EQ(noteDialog.size(), QSize(519, 288));
}

// The dialog's result alone does not restore the note. The caller cancels the order's edit for any
// result but OK, and only after that cancel does the stored plain text read "Dobava v četrtek"
// again.
TEST_F(Dialogs, NoteDialogClosedByItsFrameGivesCancel) {
    orders.edit();
    const int result = execWith(noteDialog, [&] {
        typeText(noteDialog.memoOpomba, QStringLiteral("zavrženo"));
        QTest::keyClick(noteDialog.memoOpomba, Qt::Key_Escape); // no key of its own
        QTest::keyClick(noteDialog.memoOpomba, Qt::Key_Return); // a new line of the note
        ASSERT_TRUE(noteDialog.isVisible());
        noteDialog.close();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    orders.cancel(); // as the order window does with any result but OK
    EXPECT_EQ(richtext::plainTextOf(orders.fieldByName(QStringLiteral("BESEDILO")).asString()),
              QStringLiteral("Dobava v četrtek"));
}

// Without an edit call the order stays in browse state. The note is read-only, the typed "x" is
// ignored, and OK still accepts while leaving the data set unmodified.
TEST_F(Dialogs, NoteDialogOnAReadOnlyOrderOnlyShows) {
    bool readOnly = false;
    const int result = execWith(noteDialog, [&] {
        readOnly = noteDialog.memoOpomba->isReadOnly();
        QTest::keyClicks(noteDialog.memoOpomba, QStringLiteral("x"));
        noteDialog.acOK->trigger();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(orders.state(), data::DataSetState::Browse);
    EXPECT_FALSE(orders.isModified());
}

// The parameter is a LinePicture value, checked at each size that a button may ask its icon for.
class LinePictures : public testing::TestWithParam<int> {};

TEST_P(LinePictures, DrawAtEverySizeAButtonAsks) {
    const QIcon icon = basket::linePicture(basket::LinePicture(GetParam()));
    for (const int size : {16, 32, 64}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << qPrintable(basket::linePicturePath(basket::LinePicture(GetParam())));
        int painted = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, size * size / 5) << qPrintable(basket::linePicturePath(basket::LinePicture(GetParam()))) << " at " << size;
    }
}

// The end of Range is exclusive, so adding 1 includes Ok. This covers every picture only if the
// enum values run contiguously from 0 up to Ok.
INSTANTIATE_TEST_SUITE_P(Basket, LinePictures, testing::Range(0, int(basket::LinePicture::Ok) + 1));

} // namespace
