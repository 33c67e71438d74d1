#pragma once
// The main window's document windows made as the program makes them, on a test's store and server
// link.

#include "desktop/nastavitve/uNastavitve.h"
#include "desktop/uMain.h"
#include "desktop/uNarocilo.h"

inline DocumentMakers documentMakers(TdmMain& dm, TdmSync& link) {
    return {[] { return new TfrmNarocilo; }, [&dm, &link] { return new TfrmSettings(dm, link); }};
}
