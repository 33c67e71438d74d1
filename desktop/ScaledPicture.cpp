/*
 * Keeps the source image and one pixmap scaled to the last drawn size: set drops that pixmap, and
 * draw rebuilds it only when the target rectangle's size changes, then copies just the exposed
 * part.
 */
#include "desktop/ScaledPicture.h"

#include <QPainter>

void ScaledPicture::set(const QImage& picture) {
    m_picture = picture;
    m_scaled = QPixmap();
}

QRect ScaledPicture::fittedRect(const QSize& picture, const QSize& area) {
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSize size = picture.scaled(area, Qt::KeepAspectRatio);
    // Centres by halving the leftover space; e.g. a 200x100 picture in a 300x300 area scales to
    // 300x150 and starts at (0, 75).
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void ScaledPicture::draw(QPainter& painter, const QSize& area, const QRect& exposed) {
    if (m_picture.isNull())
        return;
    const QRect place = m_mode == Qt::IgnoreAspectRatio ? QRect(QPoint(), area) : fittedRect(m_picture.size(), area);
    if (place.isEmpty())
        return;
    if (m_scaled.size() != place.size())
        m_scaled = QPixmap::fromImage(m_picture.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QRect target = exposed.intersected(place);
    painter.drawPixmap(target, m_scaled, target.translated(-place.topLeft()));
}
