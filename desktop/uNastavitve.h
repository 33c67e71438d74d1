#pragma once

#include "desktop/DocumentWindow.h"

// The settings window.
class TfrmSettings : public DocumentWindow {
    Q_OBJECT
public:
    TfrmSettings();
};
