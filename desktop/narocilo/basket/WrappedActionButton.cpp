/*
 * Paints a tool button by hand. The style draws only the button's frame, the action's icon goes
 * into a square at the left, and the caption word-wraps into the space to its right.
 */
#include "desktop/narocilo/basket/WrappedActionButton.h"

#include <QAction>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace basket {

WrappedActionButton::WrappedActionButton(QAction* action, QWidget* parent) : QToolButton(parent) {
    setDefaultAction(action);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(32, 32));
}

void WrappedActionButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws the frame alone and neither one is painted
    // twice.
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    // The icon shrinks to the button height less 8. A 32-high button gets a 24-pixel square at x 5
    // and y 4.
    const int side = qMin(iconSize().width(), height() - 8);
    const QRect iconRect(5, (height() - side) / 2, side, side);
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect().adjusted(iconRect.right() + 5, 2, -3, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               text());
}

} // namespace basket
