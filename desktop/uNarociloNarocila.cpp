// The order window's left panel: the current supplier's orders and their status.

#include "desktop/uNarocilo.h"

#include <QVBoxLayout>

void TfrmNarocilo::buildOrdersPanel(QWidget* content) {
    new QVBoxLayout(content);
}
