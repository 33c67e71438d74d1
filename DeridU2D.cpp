// Program start-up: creates the data modules and the windows in order and runs the event loop
// until the main window closes.

#include "desktop/Program.h"
#include "desktop/uMain.h"
#include "desktop/uOpozorilo.h"
#include "desktop/uShowPicture.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "platform/data/StopSignals.h"
#include "platform/ui/ErrorBoundary.h"
#include "platform/ui/MessageBoxes.h"
#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"
#include "store/uUpgradeDatabase.h"


TfrmOpozorilo* frmOpozorilo = nullptr;

int main(int argc, char** argv) {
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
    dmMain = new TdmMain(&app);
    try {
        dmMain->DataModuleCreate(QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                                 app.arguments().mid(1));
    } catch (const data::DbError& e) {
        ui::showError(nullptr, e.message());
    }

    FormMain = new TFormMain;
    dmSync = new TdmSync(dmMain, &app);
    FormMain->setSchemaUpgrade([] { return NadgradiBazo(FormMain, *dmMain); });
    frmUrejanjePostavke = new TfrmUrejanjePostavke;
    frmUrejanjeGlave = new TfrmUrejanjeGlave;
    frmShowPicture = new TfrmShowPicture;
    frmOpozorilo = new TfrmOpozorilo;

    FormMain->show();
    const int rc = app.exec();
    delete frmOpozorilo;
    delete frmShowPicture;
    delete frmUrejanjeGlave;
    delete frmUrejanjePostavke;
    delete FormMain;
    return rc;
}
