// The order window's middle panel: the current order's note and lines.

#include "desktop/uNarocilo.h"

#include <QVBoxLayout>

void TfrmNarocilo::createLineDataSets() {}

void TfrmNarocilo::buildBasketPanel(QWidget* content) {
    new QVBoxLayout(content);
}

void TfrmNarocilo::applySupplierToLines(int, bool) {}
