/*
 * Fills the combo with one swatch entry per colour constant. After them it keeps at most one extra
 * entry, for a text that matches no stored value, and replaces that entry on each new selection.
 */
#include "platform/ui/ColorChoice.h"

#include "platform/ui/ColorText.h"

#include <QPixmap>

namespace ui {

ColorChoice::ColorChoice(QWidget* parent) : QComboBox(parent) {
    for (const NamedColor& c : namedColors())
        addColor(QLatin1String(c.name));
    m_listed = count();
    setCurrentIndex(-1);
}

void ColorChoice::addColor(const QString& text) {
    QPixmap swatch(16, 16);
    const std::optional<QColor> color = colorFromText(text);
    swatch.fill(color.value_or(Qt::transparent));
    addItem(QIcon(swatch), colorCaption(text), text);
}

void ColorChoice::setColorText(const QString& text) {
    // Drops the extra entry of an earlier text, so at most one is ever kept.
    while (count() > m_listed)
        removeItem(count() - 1);
    if (text.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    // Matches the stored text exactly, so a name in other case or with spaces gets an entry of its
    // own.
    int i = findData(text);
    if (i < 0) {
        addColor(text);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

} // namespace ui
