#include "desktop/uNarocilo.h"

TfrmNarocilo::TfrmNarocilo() {
    setObjectName(QStringLiteral("frmNarocilo"));
}
