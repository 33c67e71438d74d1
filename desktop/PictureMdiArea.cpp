#include "desktop/PictureMdiArea.h"

#include <QPainter>
#include <QPaintEvent>

PictureMdiArea::PictureMdiArea(QWidget* parent) : QMdiArea(parent) {}

void PictureMdiArea::setPicture(const QImage& picture) {
    picture_ = picture;
    scaled_ = QPixmap();
    viewport()->update();
}

void PictureMdiArea::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    const QSize size = viewport()->size();
    if (scaled_.size() != size)
        scaled_ = QPixmap::fromImage(
            picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QPainter painter(viewport());
    painter.drawPixmap(event->rect(), scaled_, event->rect());
}
