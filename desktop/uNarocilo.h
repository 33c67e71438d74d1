#pragma once

#include "desktop/DocumentWindow.h"

// The order window.
class TfrmNarocilo : public DocumentWindow {
    Q_OBJECT
public:
    TfrmNarocilo();
};
