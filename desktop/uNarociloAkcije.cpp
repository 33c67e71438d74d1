// The order window's actions on order lines.

#include "desktop/uNarocilo.h"

void TfrmNarocilo::buildLineActions() {}
