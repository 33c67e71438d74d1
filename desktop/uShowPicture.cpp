#include "desktop/uShowPicture.h"

#include "desktop/FormFont.h"

#include <QPainter>
#include <QVBoxLayout>

TfrmShowPicture* frmShowPicture = nullptr;

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void PictureBox::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

QRect PictureBox::fittedRect(const QSize& picture, const QSize& box) {
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const QSize size = picture.scaled(box, Qt::KeepAspectRatio);
    return QRect(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(m_picture.size(), size()), m_picture);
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
    cxImage1->setPicture(image.copy());
}

QPoint centredOnScreen(const QSize& screen, const QSize& window) {
    return QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}
