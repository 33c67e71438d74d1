// The order window's frame: the supplier strip, the three working panels with their splitters and
// headers, the status bar with its timed message; the window's creation and closing.

#include "desktop/uNarocilo.h"

#include "desktop/FormFont.h"
#include "desktop/uOpozorilo.h"
#include "store/uDMMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Initial panel widths for the splitter; the middle width is derived from these in buildFrame.
constexpr int kLeftWidth = 315;
constexpr int kRightWidth = 389;
constexpr int kSplitterWidth = 5;
constexpr int kStripHeight = 33;
constexpr int kHeaderHeight = 32;
constexpr int kStatusBarHeight = 19;

// Derives from formFont rather than the widget's font, so it works before setFont has reached the
// children.
QFont boldFont(int pixels) {
    QFont f = formFont();
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// Each panel's caption: green, bold at 16 pixels, centred, with a fixed 32-pixel height so that
// all three panels start their content at the same height.
QLabel* header(const char* name, const QString& caption) {
    auto* label = new QLabel(caption);
    label->setObjectName(QLatin1String(name));
    label->setFont(boldFont(16));
    label->setStyleSheet(QStringLiteral("color: green"));
    label->setFixedHeight(kHeaderHeight);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TfrmNarocilo::TfrmNarocilo() : tNarocilo(dmMain->ADConnection) {
    setObjectName(QStringLiteral("frmNarocilo"));
    setWindowTitle(QStringLiteral("Naročila"));
    setFont(formFont());
    // Sets the size before buildFrame runs, because the splitter sizes are computed from width().
    resize(1184, 613);

    // The line actions come first: every panel may put buttons on them.
    buildLineActions();
    createArticleDataSets();
    createLineDataSets();
    buildFrame();
    // FormCreate runs last, once the data sets and all widgets exist.
    FormCreate();
}

TfrmNarocilo::~TfrmNarocilo() = default;

void TfrmNarocilo::buildFrame() {
    PanelLeft = new QWidget;
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    buildOrdersPanel(panelWithHeader(PanelLeft, header("lblNarocila", QStringLiteral("Naročila"))));

    PanelMiddle = new QWidget;
    PanelMiddle->setObjectName(QStringLiteral("PanelMiddle"));
    // The basket header starts empty and, unlike the other two headers, is kept in a member.
    PanelKosarica = header("PanelKosarica", QString());
    buildBasketPanel(panelWithHeader(PanelMiddle, PanelKosarica));

    PanelRight = new QWidget;
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    buildArticlePanel(panelWithHeader(PanelRight, header("lblArtikli", QStringLiteral("Artikli"))));

    splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(kSplitterWidth);
    // No panel can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(PanelLeft);
    splitter->addWidget(PanelMiddle);
    splitter->addWidget(PanelRight);
    // The middle panel takes what the other two leave, also when the window is resized.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    // With the window 1184 wide, the middle panel gets 1184 − 315 − 389 − 2·5 = 470.
    splitter->setSizes({kLeftWidth, width() - kLeftWidth - kRightWidth - 2 * kSplitterWidth, kRightWidth});

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->setSizeGripEnabled(false);
    // The timer is owned by the window. PrikaziSporocilo replaces its 3000 ms interval with each
    // message's own interval.
    TimerStatus = new QTimer(this);
    TimerStatus->setObjectName(QStringLiteral("TimerStatus"));
    TimerStatus->setInterval(3000);
    connect(TimerStatus, &QTimer::timeout, this, &TfrmNarocilo::TimerStatusTimer);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Top to bottom: the fixed-height supplier strip, the splitter taking all remaining height,
    // and the status bar.
    column->addWidget(buildSupplierStrip());
    column->addWidget(splitter, 1);
    column->addWidget(StatusBar1);
}

QWidget* TfrmNarocilo::buildSupplierStrip() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("PanelDobavitelj"));
    strip->setFixedHeight(kStripHeight);
    auto* label = new QLabel(QStringLiteral("Dobavitelj:"));
    label->setFont(boldFont(15));
    // The strip opens with the warning that the company is not yet fully set up.
    lblStatus = new QLabel(QStringLiteral("Urejanje ni mogoče! Podjetje še ni dokončno nastavljeno!"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(boldFont(13));
    lblStatus->setStyleSheet(QStringLiteral("color: red"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(label);
    row->addSpacing(8);
    row->addWidget(lblStatus);
    row->addStretch();
    return strip;
}

// Gives the panel a header above an empty content widget with stretch 1. The content is returned
// for the panel's builder to fill.
QWidget* TfrmNarocilo::panelWithHeader(QWidget* panel, QLabel* caption) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(caption);
    column->addWidget(content, 1);
    return content;
}

void TfrmNarocilo::FormCreate() {}

// The close is always accepted once FormClose has run.
void TfrmNarocilo::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmNarocilo::FormClose() {}

void TfrmNarocilo::NastaviDobavitelja() {}

// Shows the message with no timeout of its own; the timer clears it. For example, with interval
// 5000 the message goes 5 s later, unless another message restarts the timer first.
void TfrmNarocilo::PrikaziSporocilo(const QString& text, int interval) {
    StatusBar1->showMessage(text);
    TimerStatus->setInterval(interval);
    TimerStatus->start(); // a running timer starts again: each message gets its full interval
}

// Stopping the timer makes it fire once per message, not repeatedly.
void TfrmNarocilo::TimerStatusTimer() {
    TimerStatus->stop();
    StatusBar1->clearMessage();
}

// A modal warning dialog built on the stack with this window as parent. exec blocks until the user
// closes it, and the dialog is destroyed on return.
void TfrmNarocilo::PrikaziOpozorilo(const QString& text) {
    TfrmOpozorilo form(this);
    form.RichEdit1->setPlainText(text);
    form.exec();
}
