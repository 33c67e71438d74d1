#include "desktop/uMain.h"

#include "desktop/FormFont.h"
#include "desktop/PictureMdiArea.h"
#include "desktop/Program.h"
#include "desktop/WindowBoundsFile.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/nastavitve/uNastavitve.h"
#include "platform/ui/GuardedConnect.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace {
const QString kBoundsFile = QStringLiteral("nastavitev_okna.vsf");
const QString kCurrentSupplierFile = QStringLiteral("NastavitveTrenutnaFirma.kvo");
constexpr QSize kDesignedClientSize(1184, 649);

QAction* addMenuItem(QMenuBar* menu, const char* name, const QString& caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}
}  // namespace

TFormMain::TFormMain(DocumentMakers makers, QWidget* parent) : QMainWindow(parent), m_makers(std::move(makers)) {
    setObjectName(QStringLiteral("FormMain"));
    setFont(formFont());
    // The document windows, its children, show it too.
    setWindowIcon(program::icon());

    Image1 = new PictureMdiArea(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(QImage(QStringLiteral(":/desktop/images/Image1.jpg")));
    setCentralWidget(Image1);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Narocilo1 = addMenuItem(MainMenu1, "Narocilo1", QStringLiteral("Naročila"));
    Nastavitve1 = addMenuItem(MainMenu1, "Nastavitve1", QStringLiteral("Nastavitve"));
    Izhod1 = addMenuItem(MainMenu1, "Izhod1", QStringLiteral("Izhod"));
    // Each runs once the menu choice is over; what it lets through is shown in the error box, and
    // the main window stays.
    ui::connectGuarded(Narocilo1, &QAction::triggered, this, &TFormMain::Narocilo1Click);
    ui::connectGuarded(Nastavitve1, &QAction::triggered, this, &TFormMain::Nastavitve1Click);
    ui::connectGuarded(Izhod1, &QAction::triggered, this, &TFormMain::Izhod1Click);
    // The first activation's work (the upgrade, the order window) runs the same way, once the
    // activation event is over.
    ui::connectGuarded(this, &TFormMain::activated, this, &TFormMain::FormActivate);

    resize(kDesignedClientSize + QSize(0, MainMenu1->sizeHint().height()));
    FormCreate();
}

void TFormMain::setSchemaUpgrade(std::function<QString()> upgrade) {
    m_upgrade = std::move(upgrade);
}

void TFormMain::FormCreate() {
    // Each value takes effect as soon as it is read; what follows a bad or missing line keeps
    // the designed value. Width and height are those of the whole window: until the frame is
    // known they stand as the client size, and fitFrameToRestoredSize corrects them.
    const QList<int> v = windowbounds::readBoundsFile(kBoundsFile);
    if (v.size() > 0)
        move(v[0], y());
    if (v.size() > 1)
        move(x(), v[1]);
    if (v.size() > 2)
        resize(v[2], height());
    if (v.size() > 3)
        resize(width(), v[3]);
    m_restoredWholeSize.set(QSize(v.size() > 2 ? v[2] : -1, v.size() > 3 ? v[3] : -1));
    // Maximized only once shown, so that the restored size, not the client size, is what
    // un-maximizing returns to.
    m_maximizeOnShow = v.size() > 4 && v[4] == 1;

    setWindowTitle(program::caption());
    nadgrajeno = false;
}

void TFormMain::fitFrameToRestoredSize() {
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (const auto client = m_restoredWholeSize.clientSize(size(), frameGeometry().size() - size(), normal))
        resize(*client);
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fitFrameToRestoredSize();
    if (m_maximizeOnShow)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Where the window system activates no new window (an X server without a window manager),
    // the first activation's work still runs once the event loop turns after the first showing.
    emit activated();
}

bool TFormMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        fitFrameToRestoredSize();
        emit activated();
    } else if (event->type() == QEvent::WindowStateChange) {
        // A window maximized before it was framed gets its restored size when it is restored.
        fitFrameToRestoredSize();
    }
    return handled;
}

void TFormMain::FormActivate() {
    if (nadgrajeno)
        return;
    // Set before the upgrade runs: an activation that arrives while it runs must not start it
    // again.
    nadgrajeno = true;
    NadgradiBazo();
    if (QFileInfo::exists(kCurrentSupplierFile))
        PrikaziOkno<TfrmNarocilo>();
}

void TFormMain::NadgradiBazo() {
    if (!m_upgrade)
        return;
    // The upgrade runs in its own log window, which stays on screen, modal, after a failure
    // until the user closes it; start-up goes on either way.
    m_upgrade();
}

template <class AClass> void TFormMain::OdpriOkno() {
    const QList<QMdiSubWindow*> windows = Image1->subWindowList();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        if (qobject_cast<AClass*>(windows[i]->widget()))
            continue;
        // Its own closing runs first; then it goes at once, not when the event loop next turns.
        QPointer<QMdiSubWindow> window = windows[i];
        window->close();
        delete window;
    }
    PrikaziOkno<AClass>();
}

template <class AClass> void TFormMain::PrikaziOkno() {
    // An existing window of the class is left as it is, not brought forward.
    for (QMdiSubWindow* window : Image1->subWindowList())
        if (qobject_cast<AClass*>(window->widget()))
            return;
    newDocument<AClass>()->showAsDocument(Image1);
}

template <class AClass> AClass* TFormMain::newDocument() const {
    if constexpr (std::is_same_v<AClass, TfrmNarocilo>)
        return m_makers.narocilo();
    else {
        static_assert(std::is_same_v<AClass, TfrmSettings>);
        return m_makers.settings();
    }
}

void TFormMain::Narocilo1Click() {
    OdpriOkno<TfrmNarocilo>();
}

void TFormMain::Nastavitve1Click() {
    OdpriOkno<TfrmSettings>();
}

void TFormMain::Izhod1Click() {
    close();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TFormMain::FormClose(QCloseEvent* event) {
    // A maximized window gives its maximized bounds; a minimized one its restored bounds, whole
    // window, frame included, of the size it shows once restored.
    QRect whole = frameGeometry();
    if (isMinimized()) {
        const QRect client = geometry();
        whole = normalGeometry().adjusted(whole.left() - client.left(), whole.top() - client.top(),
                                          whole.right() - client.right(),
                                          whole.bottom() - client.bottom());
        whole.setSize(m_restoredWholeSize.restoredWholeSize(whole.size()));
    }
    const windowbounds::WindowBounds bounds{whole.x(), whole.y(), whole.width(), whole.height(),
                                            isMaximized() && !isMinimized()};
    QString error;
    if (!windowbounds::writeBoundsFile(kBoundsFile, bounds, &error)) {
        // The close is abandoned: the window and its document window stay open.
        QMessageBox::critical(this, windowTitle(), error);
        event->ignore();
        return;
    }
    for (QMdiSubWindow* window : Image1->subWindowList())
        window->close();
    event->accept();
}
