#pragma once

#include <QFont>

// The font the windows are designed with: Tahoma, 11 pixels high. Where Tahoma is not installed
// the font matcher takes the closest family there is.
QFont formFont();
