#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>

class QPainter;

// A picture drawn scaled to an area: stretched over all of it, or as large as fits with its
// proportions kept, centred. The scaled copy is kept until the picture or the area's size changes.
class ScaledPicture {
public:
    explicit ScaledPicture(Qt::AspectRatioMode mode) : m_mode(mode) {}

    void set(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    // Where a picture of the given size is drawn in an area of the given size, its proportions
    // kept and centred; empty when either is empty.
    static QRect fittedRect(const QSize& picture, const QSize& area);

    // Draws the part of the scaled picture that falls into exposed; nothing without a picture.
    void draw(QPainter& painter, const QSize& area, const QRect& exposed);

private:
    Qt::AspectRatioMode m_mode;
    QImage m_picture;
    QPixmap m_scaled;
};
