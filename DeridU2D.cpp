// Program start-up: creates the data modules and the windows in order, hands each what it works
// on, and runs the event loop until the main window closes.

#include "desktop/Program.h"
#include "desktop/nastavitve/uNastavitve.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/uMain.h"
#include "desktop/uShowPicture.h"
#include "platform/data/StopSignals.h"
#include "platform/ui/ErrorBoundary.h"
#include "platform/ui/MessageBoxes.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "store/uUpgradeDatabase.h"

#include <QPointer>

#include <memory>

int main(int argc, char** argv) {
    // The main window once it exists. Static, so that a stop signal that comes while the program
    // ends finds it null rather than gone.
    static QPointer<TFormMain> FormMain;
    // Ctrl+C or a termination signal closes the main window as the user would (its bounds are
    // written, the document window closes), then the program ends.
    data::routeStopSignals([] {
        if (FormMain)
            FormMain->close();
        QCoreApplication::quit();
    });
    // The last error boundary: what an event handler lets through is shown, and the program goes on.
    ui::GuardedApplication app(argc, argv);
    program::applyHabits(app);

    // The local store opens the database at once. A failure is shown and start-up goes on: the
    // connection reopens on demand, and the schema upgrade reports it again in its log.
    auto* dmMain = new TdmMain(&app);
    try {
        dmMain->DataModuleCreate(QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                                 app.arguments().mid(1));
    } catch (const data::DbError& e) {
        ui::showError(nullptr, e.message());
    }
    // The document windows are made when the main window opens them, after every object below
    // exists.
    TdmSync* dmSync = nullptr;
    OrderDialogs orderDialogs;
    const auto mainWindow = std::make_unique<TFormMain>(DocumentMakers{
        [&dmMain, &orderDialogs] { return new TfrmNarocilo(*dmMain, orderDialogs); },
        [&dmMain, &dmSync] { return new TfrmSettings(*dmMain, *dmSync); },
    });
    FormMain = mainWindow.get();
    dmSync = new TdmSync(dmMain, &app);
    dmMain->setSync(dmSync);
    FormMain->setSchemaUpgrade([&] { return NadgradiBazo(FormMain, *dmMain); });
    const auto lineDialog = std::make_unique<TfrmUrejanjePostavke>();
    const auto noteDialog = std::make_unique<TfrmUrejanjeGlave>();
    const auto pictureViewer = std::make_unique<TfrmShowPicture>();
    // The order window's dialogs and picture viewer.
    orderDialogs = {pictureViewer.get(), noteDialog.get(), lineDialog.get()};

    FormMain->show();
    return app.exec();
}
