#pragma once
// The face the windows are designed in: Tahoma, 11 pixels high for the forms, with the pixel sizes
// each window names. Where the system has no Tahoma, Debian's free stand-in (package fonts-wine)
// is loaded; where neither can be had, the font matcher's choice is used and every designed size
// grows by how much wider and taller that face draws (see platform/ui/DesignScale.h).

#include "platform/ui/DesignScale.h"

#include <QFont>
#include <QString>

// The folder of Debian's fonts-wine package.
inline const QString kStandInFontFolder = QStringLiteral("/usr/share/wine/fonts");

// At start-up, before any window: makes Tahoma available when the system has none, by loading
// tahoma.ttf and tahomabd.ttf from folder as application fonts, then uses it with useFormFace.
// True when the windows draw in Tahoma.
bool installFormFace(const QString& folder = kStandInFontFolder);

// Windows made afterwards draw in family, their designed sizes scaled to it.
void useFormFace(const QString& family);

// The ratio of family's widths and heights to Tahoma's: 1 and 1 for Tahoma itself; never below 1,
// so a narrower face keeps the designed sizes.
ui::DesignScale faceScale(const QString& family);

// The family the windows draw in.
QString formFamily();

// The windows' font at a pixel size.
QFont formFont(int pixels = 11, bool bold = false);
