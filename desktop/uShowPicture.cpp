/*
 * PictureBox holds a ScaledPicture and repaints whenever a new image is set. TfrmShowPicture, on a
 * button-coloured background, turns the caller's RGB picture J into a QImage for it.
 */
#include "desktop/uShowPicture.h"

#include "desktop/FormFont.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void PictureBox::setPicture(const QImage& picture) {
    m_picture.set(picture);
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_picture.draw(painter, size(), event->rect());
}

TfrmShowPicture::TfrmShowPicture() {
    setObjectName(QStringLiteral("frmShowPicture"));
    setWindowTitle(QString());
    setFont(formFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    cxImage1 = new PictureBox(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxImage1);
    resize(635, 510);
}

void TfrmShowPicture::AssignPicture() {
    if (!J) {
        cxImage1->setPicture({});
        return;
    }
    // A deep copy: J is freed after this.
    const QImage image(reinterpret_cast<const uchar*>(J->rgb.constData()), J->width, J->height, J->width * 3,
                       QImage::Format_RGB888);
    // J's rgb is read as packed RGB at three bytes a pixel, so a picture 17 pixels wide takes 51
    // bytes a row.
    cxImage1->setPicture(image.copy());
}

QPoint centredOnScreen(const QSize& screen, const QSize& window) {
    // A 1920×1080 screen and a 635×510 window give (642, 285); a window larger than the screen
    // gives negative values.
    return QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}
