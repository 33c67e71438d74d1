#pragma once

#include <QImage>
#include <QMdiArea>
#include <QPixmap>

// A multiple-document area whose background is a picture stretched to the whole visible area,
// without keeping its proportions.
class PictureMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit PictureMdiArea(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QPixmap scaled_;  // picture_ at the viewport's size, made again when that size changes
};
