#include "desktop/FormFont.h"

QFont formFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}
