// The settings window's layout: a left panel with the lock banner, the file buttons, the record
// navigator and the supplier list, and the page control with the tabs "Nastavitve" and "SQL".

#include "desktop/FormFont.h"
#include "desktop/nastavitve/uNastavitve.h"
#include "platform/ui/ColorChoice.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/RecordNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/ui/SpinEdit.h"
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The left column is fixed at this width by setFixedWidth below, so any extra width of the window
// goes to the tabs alone.
constexpr int kLeftPanelWidth = 260;
// addRow caps text editors at this width and spin editors at kNumberWidth: edtHost is capped at
// 260 and edtPort at 120. The colour choice beside the extra field gets half of it, 130.
constexpr int kEditorWidth = 260;
constexpr int kNumberWidth = 120;

// Creates the widget with the given parent, or with none, to be reparented once it is added to a
// layout, and sets its object name from the literal.
template <class W> W* named(const char* name, QWidget* parent = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A push button with an object name and a caption, still without a parent.
QPushButton* button(const char* name, const QString& caption) {
    auto* b = named<QPushButton>(name);
    b->setText(caption);
    return b;
}

// A row of a form: the caption, the editor and, when given, a widget beside the editor.
void addRow(QFormLayout* form, const QString& caption, QWidget* editor, QWidget* beside = nullptr) {
    // The cap depends on the editor's type: a SpinEdit gets 120 and anything else 260. Rows added
    // straight through form->addRow, such as lblPartnerRabat and cbSkrijRabat, are not capped.
    editor->setMaximumWidth(qobject_cast<ui::SpinEdit*>(editor) ? kNumberWidth : kEditorWidth);
    if (!beside) {
        form->addRow(caption, editor);
        return;
    }
    // The editor and its neighbour share one field cell. Zero margins keep this row aligned with
    // the single-editor rows, and the stretch keeps both widgets at the left.
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(editor);
    row->addWidget(beside);
    row->addStretch();
    form->addRow(caption, pair);
}

QFileDialog* fileDialog(const char* name, const QString& title, QFileDialog::AcceptMode mode, QWidget* parent) {
    auto* d = named<QFileDialog>(name, parent);
    d->setWindowTitle(title);
    d->setAcceptMode(mode);
    // A save dialog must accept a name that does not exist yet; an open dialog returns only an
    // existing file.
    d->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setNameFilters(ui::nameFilters(QStringLiteral("Nastavitvena datoteka|*.set")));
    // Qt appends "set" when the user types a name without a suffix.
    d->setDefaultSuffix(QStringLiteral("set"));
    // The export replaces a file of the chosen name without asking.
    d->setOption(QFileDialog::DontConfirmOverwrite);
    return d;
}

} // namespace

// Every widget member the header declares as a raw pointer is assigned here and nowhere else, so
// no other method may touch them before this has run.
void TfrmSettings::buildLayout() {
    setWindowTitle(QStringLiteral("Nastavitve"));
    setFont(formFont());

    // Lock banner.
    pnlOdklep = named<QWidget>("pnlOdklep");
    auto* lock = new QVBoxLayout(pnlOdklep);
    auto* locked = new QLabel(QStringLiteral("Urejanje zaklenjeno!"));
    // Copies the window font, so setFont(formFont()) above must come first; the lock caption is
    // that font made bold at 16 pixels.
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(16);
    locked->setFont(big);
    locked->setStyleSheet(QStringLiteral("color: red"));
    edtPassOdklep = named<QLineEdit>("edtPassOdklep");
    edtPassOdklep->setEchoMode(QLineEdit::Password);
    btnOdkleni = button("btnOdkleni", QStringLiteral("Odkleni"));
    lock->addWidget(locked);
    lock->addWidget(new QLabel(QStringLiteral("Geslo za odklep")));
    lock->addWidget(edtPassOdklep);
    lock->addWidget(btnOdkleni);

    // File buttons, navigator and the supplier list.
    btnIzvoz = button("btnIzvoz", QStringLiteral("Izvoz nastavitev"));
    btnUvoz = button("btnUvoz", QStringLiteral("Uvoz nastavitev"));
    auto* files = new QHBoxLayout;
    files->addWidget(btnIzvoz);
    files->addWidget(btnUvoz);
    // The navigator and the grid are both built on dsDobavitelj, the one data source of the
    // supplier table.
    cxDBNavigator1 = new ui::RecordNavigator(&dsDobavitelj);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    // Three columns: SIFRA at 40, NAZIV at 180, and VSE_NASTAVLJENO at 34 under the caption
    // "Akt.".
    gridDobavitelj = new ui::DataGrid(&dsDobavitelj, {{QStringLiteral("Šifra"), QStringLiteral("SIFRA"), 40, false},
                                                     {QStringLiteral("Opis"), QStringLiteral("NAZIV"), 180},
                                                     {QStringLiteral("Akt."), QStringLiteral("VSE_NASTAVLJENO"), 34, true, true}});
    gridDobavitelj->setObjectName(QStringLiteral("gridDobavitelj"));
    // Section 1 is NAZIV. It stretches to fill what the 260-pixel column leaves after the other
    // two columns.
    gridDobavitelj->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* left = new QWidget;
    left->setFixedWidth(kLeftPanelWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(pnlOdklep);
    leftColumn->addLayout(files);
    leftColumn->addWidget(cxDBNavigator1);
    // With stretch 1, the grid takes all the height that the lock banner, the file buttons and the
    // navigator leave.
    leftColumn->addWidget(gridDobavitelj, 1);

    // Tab "Nastavitve": the connection and account in a framed group, the rest below it.
    edtHost = named<QLineEdit>("edtHost");
    edtPort = named<ui::SpinEdit>("edtPort");
    edtUporabnik = named<QLineEdit>("edtUporabnik");
    edtGeslo = named<QLineEdit>("edtGeslo");
    edtGeslo->setEchoMode(QLineEdit::Password);
    edtPartner = named<ui::SpinEdit>("edtPartner");
    lblPartnerNaziv = named<QLabel>("lblPartnerNaziv");
    edtProdajalna = named<ui::SpinEdit>("edtProdajalna");
    lblProdajalnaNaziv = named<QLabel>("lblProdajalnaNaziv");
    // The numbered captions "1." here and "2." on cxButton1 show the user the order: test the
    // connection first, then activate.
    cxButton2 = button("cxButton2", QStringLiteral("1. Test nastavitev"));
    auto* group = new QGroupBox;
    auto* groupForm = new QFormLayout;
    addRow(groupForm, QStringLiteral("Host/Naslov strežnika"), edtHost);
    addRow(groupForm, QStringLiteral("Port/Vrata"), edtPort);
    addRow(groupForm, QStringLiteral("Uporabnik iz Orv"), edtUporabnik);
    addRow(groupForm, QStringLiteral("Geslo iz Orv"), edtGeslo);
    addRow(groupForm, QStringLiteral("Partner (šifra)"), edtPartner, lblPartnerNaziv);
    addRow(groupForm, QStringLiteral("Prodajalna (šifra)"), edtProdajalna, lblProdajalnaNaziv);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->addLayout(groupForm);
    // Left-aligned so the button keeps its own width instead of spanning the group.
    groupColumn->addWidget(cxButton2, 0, Qt::AlignLeft);

    edtOpis = named<QLineEdit>("edtOpis");
    edtSifriranjeOd = named<ui::SpinEdit>("edtSifriranjeOd");
    edtSifriranjeDo = named<ui::SpinEdit>("edtSifriranjeDo");
    edtKomercialist = named<QLineEdit>("edtKomercialist");
    edtSkladisce = named<ui::SpinEdit>("edtSkladisce");
    edtSkladisceZaloga = named<QLineEdit>("edtSkladisceZaloga");
    edtPrikazZaloge = named<QComboBox>("edtPrikazZaloge");
    // Each entry carries an integer as its item data, 0 to 2, in the order the entries are listed.
    edtPrikazZaloge->addItem(QStringLiteral("Prikaži številčno zalogo"), 0);
    edtPrikazZaloge->addItem(QStringLiteral("Prikaži zalogo"), 1);
    edtPrikazZaloge->addItem(QStringLiteral("Skrij zalogo"), 2);
    lblPartnerRabat = named<QLabel>("lblPartnerRabat");
    edtDodatnoPolje = named<QLineEdit>("edtDodatnoPolje");
    cbDodatnoPoljeColor = new ui::ColorChoice;
    cbDodatnoPoljeColor->setObjectName(QStringLiteral("cbDodatnoPoljeColor"));
    // Half the editor width, so the extra field and its colour fit side by side within the row.
    cbDodatnoPoljeColor->setMaximumWidth(kEditorWidth / 2);
    cbSkrijRabat = named<QCheckBox>("cbSkrijRabat");
    cxButton1 = button("cxButton1", QStringLiteral("2. Aktiviraj in nastavi potrebne parametre"));
    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("Opis"), edtOpis);
    addRow(form, QStringLiteral("Šifriranje naročil od"), edtSifriranjeOd);
    addRow(form, QStringLiteral("Šifriranje naročil do"), edtSifriranjeDo);
    addRow(form, QStringLiteral("Komercialist (šifra)"), edtKomercialist);
    addRow(form, QStringLiteral("Skladišče za vpis na naročilo"), edtSkladisce);
    addRow(form, QStringLiteral("Skladišča za prikaz zaloge (ločilo je vejica)"), edtSkladisceZaloga,
           new QLabel(QStringLiteral("(primer: 1, 4, 44)")));
    addRow(form, QStringLiteral("Zaloga"), edtPrikazZaloge);
    // The partner discount is only a label, so it is added without addRow's width cap.
    form->addRow(QStringLiteral("Partner rabat:"), lblPartnerRabat);
    addRow(form, QStringLiteral("Dodatno polje"), edtDodatnoPolje, cbDodatnoPoljeColor);
    form->addRow(QStringLiteral("Skrij rabat"), cbSkrijRabat);

    tsSettings = named<QWidget>("tsSettings");
    auto* settingsColumn = new QVBoxLayout(tsSettings);
    settingsColumn->addWidget(group);
    settingsColumn->addLayout(form);
    settingsColumn->addWidget(cxButton1, 0, Qt::AlignLeft);
    // The stretch pushes the group, the form and the activate button to the top of the tab.
    settingsColumn->addStretch();

    // Tab "SQL".
    tsSql = named<QWidget>("tsSql");
    cxMemoSql = named<QPlainTextEdit>("cxMemoSql");
    cxButton3 = button("cxButton3", QStringLiteral("Poženi"));
    auto* sqlColumn = new QVBoxLayout(tsSql);
    // The SQL text takes all the height of the tab except the run button's.
    sqlColumn->addWidget(cxMemoSql, 1);
    sqlColumn->addWidget(cxButton3, 0, Qt::AlignLeft);

    pcMain = named<QTabWidget>("pcMain");
    pcMain->addTab(tsSettings, QStringLiteral("Nastavitve"));
    pcMain->addTab(tsSql, QStringLiteral("SQL"));

    // The layout is installed on the window itself. The fixed left column and the tab control with
    // stretch 1 share the width.
    auto* root = new QHBoxLayout(this);
    root->addWidget(left);
    root->addWidget(pcMain, 1);

    // Both dialogs have the window as parent, so they are freed with it. They are built once here
    // and reused on every export or import.
    SaveDialog1 = fileDialog("SaveDialog1", QStringLiteral("Izberite datoteko"), QFileDialog::AcceptSave, this);
    OpenDialog1 = fileDialog("OpenDialog1", QStringLiteral("Izberite datoteko za uvoz"), QFileDialog::AcceptOpen, this);
}
