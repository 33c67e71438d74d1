/*
 * Turns colour texts into colours. The fixed table of constants is tried first, then the system
 * colour names looked up in the application palette, then a decimal or dollar-prefixed hexadecimal
 * number with red in the low byte. colorCaption uses the same table and the same trimmed,
 * case-insensitive match to give the Slovenian caption. The table's order is the order ColorChoice
 * lists its entries.
 */
#include "platform/ui/ColorText.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

const std::vector<NamedColor>& namedColors() {
    // A function-local static, built on the first call, so the returned reference stays valid for
    // the rest of the program.
    static const std::vector<NamedColor> colors{
        {"clBlack", qRgb(0, 0, 0), "Črna"},
        {"clMaroon", qRgb(128, 0, 0), "Kostanjeva"},
        {"clGreen", qRgb(0, 128, 0), "Zelena"},
        {"clOlive", qRgb(128, 128, 0), "Olivna"},
        {"clNavy", qRgb(0, 0, 128), "Mornarsko modra"},
        {"clPurple", qRgb(128, 0, 128), "Vijolična"},
        {"clTeal", qRgb(0, 128, 128), "Modrozelena"},
        {"clGray", qRgb(128, 128, 128), "Siva"},
        {"clSilver", qRgb(192, 192, 192), "Srebrna"},
        {"clRed", qRgb(255, 0, 0), "Rdeča"},
        {"clLime", qRgb(0, 255, 0), "Svetlo zelena"},
        {"clYellow", qRgb(255, 255, 0), "Rumena"},
        {"clBlue", qRgb(0, 0, 255), "Modra"},
        {"clFuchsia", qRgb(255, 0, 255), "Fuksija"},
        {"clAqua", qRgb(0, 255, 255), "Cianova"},
        {"clWhite", qRgb(255, 255, 255), "Bela"},
        {"clMoneyGreen", qRgb(192, 220, 192), "Bledo zelena"},
        {"clSkyBlue", qRgb(166, 202, 240), "Nebesno modra"},
        {"clCream", qRgb(255, 251, 240), "Smetanova"},
        {"clMedGray", qRgb(160, 160, 164), "Srednje siva"},
    };
    return colors;
}

// The text is trimmed only for comparing; when no name matches, it is returned as given, spaces
// included.
QString colorCaption(const QString& text) {
    for (const NamedColor& c : namedColors())
        if (text.trimmed().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    return text;
}

namespace {

// A system colour name with the palette group and role whose colour it gives.
struct SystemColor {
    const char* name;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colour names, each as the palette role that paints the same part of a window.
const SystemColor kSystemColors[] = {
    {"clScrollBar", QPalette::Active, QPalette::Button},
    {"clBackground", QPalette::Active, QPalette::Dark},
    {"clActiveCaption", QPalette::Active, QPalette::Highlight},
    {"clInactiveCaption", QPalette::Inactive, QPalette::Highlight},
    {"clMenu", QPalette::Active, QPalette::Window},
    {"clWindow", QPalette::Active, QPalette::Base},
    {"clWindowFrame", QPalette::Active, QPalette::Shadow},
    {"clMenuText", QPalette::Active, QPalette::WindowText},
    {"clWindowText", QPalette::Active, QPalette::Text},
    {"clCaptionText", QPalette::Active, QPalette::HighlightedText},
    {"clActiveBorder", QPalette::Active, QPalette::Window},
    {"clInactiveBorder", QPalette::Inactive, QPalette::Window},
    {"clAppWorkSpace", QPalette::Active, QPalette::Dark},
    {"clHighlight", QPalette::Active, QPalette::Highlight},
    {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
    {"clBtnFace", QPalette::Active, QPalette::Button},
    {"clBtnShadow", QPalette::Active, QPalette::Dark},
    {"clGrayText", QPalette::Disabled, QPalette::Text},
    {"clBtnText", QPalette::Active, QPalette::ButtonText},
    {"clInactiveCaptionText", QPalette::Inactive, QPalette::HighlightedText},
    {"clBtnHighlight", QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
    {"cl3DLight", QPalette::Active, QPalette::Midlight},
    {"clInfoText", QPalette::Active, QPalette::ToolTipText},
    {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
    {"clHotLight", QPalette::Active, QPalette::Link},
    {"clGradientActiveCaption", QPalette::Active, QPalette::Highlight},
    {"clGradientInactiveCaption", QPalette::Inactive, QPalette::Highlight},
    {"clMenuHighlight", QPalette::Active, QPalette::Highlight},
    {"clMenuBar", QPalette::Active, QPalette::Window},
};

} // namespace

std::optional<QColor> colorFromText(const QString& text) {
    const QString t = text.trimmed();
    for (const NamedColor& c : namedColors())
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    // Only reached when no constant matched, so a name in both tables would take the fixed colour.
    for (const SystemColor& c : kSystemColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QGuiApplication::palette().color(c.group, c.role);
    bool ok = false;
    // A leading dollar sign means hexadecimal, so "$FF0000" and "16711680" give the same number.
    // An empty text, a lone "$" or any character that is not a digit of the base makes ok false.
    const qlonglong n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // Negative numbers and those above 0xFFFFFF give no colour, so only the three colour bytes can
    // ever be set.
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    // Red is the lowest byte: $0000FF gives red 255, green 0, blue 0, and $FF0000 gives blue 255.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

} // namespace ui
