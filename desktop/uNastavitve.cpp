/*
 * Builds the settings window and names its object frmSettings.
 */
#include "desktop/uNastavitve.h"

TfrmSettings::TfrmSettings() {
    setObjectName(QStringLiteral("frmSettings"));
}
