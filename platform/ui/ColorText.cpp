#include "platform/ui/ColorText.h"

namespace ui {

const std::vector<NamedColor>& namedColors() {
    static const std::vector<NamedColor> colors{
        {"clBlack", qRgb(0, 0, 0)},           {"clMaroon", qRgb(128, 0, 0)},
        {"clGreen", qRgb(0, 128, 0)},         {"clOlive", qRgb(128, 128, 0)},
        {"clNavy", qRgb(0, 0, 128)},          {"clPurple", qRgb(128, 0, 128)},
        {"clTeal", qRgb(0, 128, 128)},        {"clGray", qRgb(128, 128, 128)},
        {"clSilver", qRgb(192, 192, 192)},    {"clRed", qRgb(255, 0, 0)},
        {"clLime", qRgb(0, 255, 0)},          {"clYellow", qRgb(255, 255, 0)},
        {"clBlue", qRgb(0, 0, 255)},          {"clFuchsia", qRgb(255, 0, 255)},
        {"clAqua", qRgb(0, 255, 255)},        {"clWhite", qRgb(255, 255, 255)},
        {"clMoneyGreen", qRgb(192, 220, 192)}, {"clSkyBlue", qRgb(166, 202, 240)},
        {"clCream", qRgb(255, 251, 240)},     {"clMedGray", qRgb(160, 160, 164)},
    };
    return colors;
}

std::optional<QColor> colorFromText(const QString& text) {
    const QString t = text.trimmed();
    for (const NamedColor& c : namedColors())
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    bool ok = false;
    const qlonglong n = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

} // namespace ui
