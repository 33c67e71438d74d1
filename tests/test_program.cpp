// The program's habits on every platform: Qt's own texts in Slovenian, its own icon on the main
// window and the document windows, plain message boxes titled with its caption, and number and
// choice editors that change by the mouse wheel only when focused. The suite runs with them
// applied, as the program does at start-up.

#include "LocalStore.h"
#include "MainWindowMakers.h"
#include "SupplierRow.h"
#include "qt_test_support.h"

#include "desktop/FormFont.h"
#include "desktop/Program.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "platform/ui/ColorChoice.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SpinEdit.h"
#include "serverlink/uDMSync.h"

#include <QPixmap>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTabWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

// The texts of a menu's items, without the separators and the shortcuts shown after a tab.
QStringList itemTexts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator())
            out << a->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

QImage pixelsOf(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() { program::applyHabits(*qApp); }
};

// --- the windows' face

TEST_F(Program, WindowsDrawInTahomaWithTheSlovenianLettersAndTheEuroSign) {
    for (bool bold : {false, true}) {
        const QFont font = formFont(13, bold);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma")) << bold;
        EXPECT_EQ(QFontInfo(font).bold(), bold);
        const QFontMetrics metrics(font);
        for (QChar c : QStringLiteral("čšžČŠŽ€"))
            EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();
    }
    EXPECT_EQ(ui::designScale().x, 1.0);
    EXPECT_EQ(ui::designScale().y, 1.0);
}

// --- Qt's own texts

TEST_F(Program, QtsTranslationsAreInstalled) {
    // A second load finds the same catalog: it is there on every machine the program is set up on.
    EXPECT_TRUE(program::installQtTranslations(*qApp));
}

TEST_F(Program, TextFieldsOfferTheirContextMenuInSlovenian) {
    QLineEdit line;
    const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    EXPECT_EQ(itemTexts(*lineMenu), (QStringList{"&Razveljavi", "&Uveljavi", "&Izreži", "S&kopiraj", "Pri&lepi",
                                                "Izbriši", "Izberi vse"}));
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("select 1 from rdb$database"));
    const std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
    EXPECT_EQ(itemTexts(*memoMenu), (QStringList{"&Razveljavi", "&Uveljavi", "&Izreži", "S&kopiraj", "Pri&lepi",
                                                "Izbriši", "Izberi vse"}));
}

TEST_F(Program, StandardButtonsSpeakSlovenian) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("V redu"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Prekliči"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Da"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Ne"));
}

// --- the settings window, walked as a user meets it

class SettingsWalk : public Program {
protected:
    TempCurrentDir dir;
    LocalStore store;
    TdmSync link{&store.dm};
};

// Every text a widget and its children show: captions, labels, buttons, tab headings, hints,
// list entries, grid headings.
QStringList shownTexts(QWidget& root) {
    QStringList out;
    auto add = [&](const QString& t) {
        if (!t.trimmed().isEmpty())
            out << t;
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(&root) && w != &root)
            continue;
        add(w->toolTip());
        add(w->windowTitle());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (QAbstractItemModel* m = view->model())
                for (int c = 0; c < m->columnCount(); ++c)
                    add(m->headerData(c, Qt::Horizontal).toString());
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            add(line->placeholderText());
        }
    }
    return out;
}

// Texts of Qt's own that stay English when its Slovenian catalog is missing or misses them.
const QStringList kQtEnglish{"OK",         "Cancel",     "&Cancel",  "Open",      "&Open",          "Save",
                             "&Save",      "Look in:",   "File &name:", "Files of type:", "Back", "Forward",
                             "Parent Directory", "Create New Folder", "List View", "Detail View", "Name",
                             "Size",       "Type",       "Date Modified", "&Undo", "&Redo",   "Cu&t",
                             "&Copy",      "&Paste",     "Delete",   "Select All", "&Restore", "&Move",
                             "&Size",      "Mi&nimize",  "Ma&ximize", "Stay on &Top", "&Close", "Close",
                             "Minimize",   "Restore Down", "Maximize", "Menu",     "&Step up", "Step &down",
                             "Yes",        "No",         "&Yes",     "&No"};

// Qt's English texts, and the English names of the colour constants ("clNavy") that the colour
// choice keeps as its values.
void expectNoQtEnglish(const QStringList& texts, const char* where) {
    static const QRegularExpression colourConstant(QStringLiteral("^cl[A-Z]"));
    for (const QString& t : texts) {
        EXPECT_FALSE(kQtEnglish.contains(t)) << where << ": " << t.toStdString();
        EXPECT_FALSE(colourConstant.match(t).hasMatch()) << where << ": " << t.toStdString();
    }
}

TEST_F(SettingsWalk, NoEnglishTextRemains) {
    store.dm.ADConnection.open();
    testdb::SupplierRow supplier = testdb::SupplierRow::reaching(1, 8211);
    supplier.naziv = QStringLiteral("Testni dobavitelj");
    supplier.insert(store.dm.ADConnection);
    TFormMain main(documentMakers(store.dm, link));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (QAction* item : main.menuBar()->actions())
        if (item->text() == QStringLiteral("Nastavitve"))
            item->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the menu's handler runs after the choice
    auto* area = main.findChild<QMdiArea*>(QStringLiteral("Image1"));
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* document = area->subWindowList().first();
    auto* settings = qobject_cast<TfrmSettings*>(document->widget());
    ASSERT_NE(settings, nullptr);

    // Locked, then unlocked: every label, button, tab, list entry and hint.
    expectNoQtEnglish(shownTexts(*settings), "locked window");
    settings->findChild<QLineEdit*>(QStringLiteral("edtPassOdklep"))->setText(QStringLiteral("kolpirta!"));
    settings->findChild<QPushButton*>(QStringLiteral("btnOdkleni"))->click();
    QCoreApplication::processEvents(); // a click's handler runs once the click has finished
    const QStringList unlocked = shownTexts(*settings);
    expectNoQtEnglish(unlocked, "unlocked window");
    EXPECT_TRUE(unlocked.contains(QStringLiteral("Izvoz nastavitev")));

    // The document window's system menu.
    ASSERT_NE(document->systemMenu(), nullptr);
    const QStringList systemMenu = itemTexts(*document->systemMenu());
    expectNoQtEnglish(systemMenu, "system menu");
    EXPECT_TRUE(systemMenu.contains(QStringLiteral("&Obnovi"))) << systemMenu.join(" | ").toStdString();
    EXPECT_TRUE(systemMenu.contains(QStringLiteral("&Zapri"))) << systemMenu.join(" | ").toStdString();

    // The context menus of a text field, a number editor and the SQL console.
    for (const char* name : {"edtHost", "edtPort"}) {
        auto* editor = settings->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(editor, nullptr) << name;
        QLineEdit* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)
                                                            : editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << name;
        const std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
        expectNoQtEnglish(itemTexts(*menu), name);
    }
    auto* console = settings->findChild<QPlainTextEdit*>(QStringLiteral("cxMemoSql"));
    ASSERT_NE(console, nullptr);
    const std::unique_ptr<QMenu> consoleMenu(console->createStandardContextMenu());
    expectNoQtEnglish(itemTexts(*consoleMenu), "SQL console");

    // The export's and the import's file dialogs, as they show.
    QStringList dialogTexts;
    {
        ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* d = qobject_cast<QFileDialog*>(modal)) {
                dialogTexts += shownTexts(*d);
                d->reject();
            }
        });
        settings->findChild<QPushButton*>(QStringLiteral("btnIzvoz"))->click();
        settings->findChild<QPushButton*>(QStringLiteral("btnUvoz"))->click();
        QCoreApplication::processEvents();
    }
    expectNoQtEnglish(dialogTexts, "file dialog");
    for (const char* slovenian : {"Išči v:", "Ime &datoteke:", "Datoteke vrste:", "Prekliči", "&Shrani", "&Odpri"})
        EXPECT_TRUE(dialogTexts.contains(QString::fromUtf8(slovenian)))
            << slovenian << " not among: " << dialogTexts.join(" | ").toStdString();
    main.close();
}

// --- icon and caption

TEST_F(SettingsWalk, MainAndDocumentWindowsShowTheProgramsIcon) {
    const QImage expected = pixelsOf(program::icon(), 32);
    ASSERT_FALSE(expected.isNull());
    // Both sides go through a pixmap: how a pixmap premultiplies alpha depends on the processor's vector unit.
    EXPECT_EQ(expected, QPixmap::fromImage(QImage(QStringLiteral(":/desktop/images/program-32.png")))
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32));
    TFormMain main(documentMakers(store.dm, link));
    main.show();
    EXPECT_EQ(pixelsOf(main.windowIcon(), 32), expected);
    EXPECT_EQ(pixelsOf(QApplication::windowIcon(), 32), expected);
    for (QAction* item : main.menuBar()->actions())
        if (item->text() == QStringLiteral("Nastavitve"))
            item->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the menu's handler runs after the choice
    const QList<QMdiSubWindow*> documents = main.findChild<QMdiArea*>(QStringLiteral("Image1"))->subWindowList();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(pixelsOf(documents.first()->windowIcon(), 32), expected);
    main.close();
}

TEST_F(Program, PlainMessageBoxesAreTitledWithTheProgramsCaption) {
    QStringList titles;
    {
        ModalAnswerer answerer([&](QWidget* modal) { titles << modal->windowTitle(); });
        ui::showMessage(nullptr, QStringLiteral("Uspešno izvedeno!"));
    }
    EXPECT_EQ(titles, QStringList{QStringLiteral("Kvoro B2B (v. 1.3)")});
}

// --- the mouse wheel over editors

struct WheelCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<QString(QWidget*)> value;
};

class WheelOverEditor : public Program, public ::testing::WithParamInterface<WheelCase> {};

// Turns the wheel one notch over the middle of the editor; true when the editor took the turn.
bool turnWheel(QWidget* editor) {
    const QPointF middle = QRectF(editor->rect()).center();
    QWheelEvent wheel(middle, editor->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor, &wheel);
    return wheel.isAccepted();
}

TEST_P(WheelOverEditor, ChangesItOnlyWhenItHasTheFocus) {
    QScrollArea form;
    auto* page = new QWidget;
    page->resize(300, 2000);
    auto* other = new QLineEdit(page);
    QWidget* editor = GetParam().make(page);
    editor->move(10, 50);
    form.setWidget(page);
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(editor->focusPolicy(), Qt::StrongFocus);

    other->setFocus();
    const QString before = GetParam().value(editor);
    EXPECT_FALSE(turnWheel(editor)); // left to the form, which scrolls
    EXPECT_EQ(GetParam().value(editor), before);

    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_TRUE(turnWheel(editor));
    EXPECT_NE(GetParam().value(editor), before);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, WheelOverEditor,
    ::testing::Values(
        WheelCase{"NumberEditor",
                  [](QWidget* parent) {
                      auto* e = new ui::SpinEdit(parent);
                      e->setValue(8211);
                      return e;
                  },
                  [](QWidget* e) { return static_cast<QSpinBox*>(e)->text(); }},
        WheelCase{"ChoiceList",
                  [](QWidget* parent) {
                      auto* e = new QComboBox(parent);
                      e->addItems({"Prikaži številčno zalogo", "Prikaži zalogo", "Skrij zalogo"});
                      e->setCurrentIndex(1);
                      return e;
                  },
                  [](QWidget* e) { return static_cast<QComboBox*>(e)->currentText(); }},
        WheelCase{"QuantityEditor",
                  [](QWidget* parent) {
                      auto* e = new QuantitySpinEdit(parent);
                      e->setQuantity(5);
                      return e;
                  },
                  [](QWidget* e) { return static_cast<QAbstractSpinBox*>(e)->text(); }},
        WheelCase{"ColourChoice",
                  [](QWidget* parent) {
                      auto* e = new ui::ColorChoice(parent);
                      e->setCurrentIndex(3);
                      return e;
                  },
                  [](QWidget* e) { return static_cast<QComboBox*>(e)->currentText(); }}),
    testsupport::CaseName());

} // namespace
