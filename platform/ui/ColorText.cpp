#include "platform/ui/ColorText.h"

namespace ui {

const std::vector<NamedColor>& namedColors() {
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

QString colorCaption(const QString& text) {
    for (const NamedColor& c : namedColors())
        if (text.trimmed().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    return text;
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
