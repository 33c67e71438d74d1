#pragma once
// Colours written as text, the way the supplier records keep them: the name of a colour constant
// ("clNavy"), or an integer, decimal or hexadecimal behind a dollar sign ("$FF0000"), with red in
// the lowest byte, green in the next and blue in the third.

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace ui {

struct NamedColor {
    const char* name;    // as stored
    QRgb rgb;
    const char* caption; // as a colour choice shows it, in Slovenian (UTF-8)
};

// The colour constants, in the order a colour choice lists them.
const std::vector<NamedColor>& namedColors();

// How a colour choice shows a colour text: the Slovenian name of a colour constant, any other
// text as it is.
QString colorCaption(const QString& text);

// The colour a text stands for; none for a text that is not a colour (empty text included).
// Names are matched without regard to case; numbers must lie in 0 .. $FFFFFF. The system colour
// names (clBtnFace, clWindow, clInfoBk, clHighlight, ...) give the application palette's colour
// of the same part of a window, as it is when asked.
std::optional<QColor> colorFromText(const QString& text);

} // namespace ui
