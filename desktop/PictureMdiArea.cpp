/*
 * Paints the background picture over the whole viewport through a ScaledPicture, and keeps the
 * area's usual painting while no picture is set.
 */
#include "desktop/PictureMdiArea.h"

#include <QPainter>
#include <QPaintEvent>

PictureMdiArea::PictureMdiArea(QWidget* parent) : QMdiArea(parent) {}

void PictureMdiArea::setPicture(const QImage& picture) {
    m_picture.set(picture);
    viewport()->update();
}

void PictureMdiArea::paintEvent(QPaintEvent* event) {
    if (m_picture.picture().isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    m_picture.draw(painter, viewport()->size(), event->rect());
}
