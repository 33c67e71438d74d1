#pragma once

#include "desktop/ScaledPicture.h"

#include <QMdiArea>

// A multiple-document area whose background is a picture stretched to the whole visible area,
// without keeping its proportions.
class PictureMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit PictureMdiArea(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture.picture(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledPicture m_picture{Qt::IgnoreAspectRatio};
};
