#pragma once
// The main window's document windows made as the program makes them, on a test's store and server
// link.

#include "desktop/nastavitve/uNastavitve.h"
#include "desktop/narocilo/uNarocilo.h"
#include "desktop/uMain.h"

inline DocumentMakers documentMakers(TdmMain& dm, TdmSync& link) {
    return {[&dm] { return new TfrmNarocilo(dm); }, [&dm, &link] { return new TfrmSettings(dm, link); }};
}
