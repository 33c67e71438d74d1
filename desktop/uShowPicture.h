#pragma once
// The picture viewer: one window, created at start-up and living until the program ends, that
// shows an article's picture scaled to fit. Its caller places and shows it; it is not modal.

#include "desktop/ScaledPicture.h"
#include "platform/picture/Jpeg.h"

#include <QWidget>
#include <memory>

// Shows a picture as large as fits, its proportions kept, centred on the window's colour.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture.picture(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledPicture m_picture{Qt::KeepAspectRatio};
};

class TfrmShowPicture : public QWidget {
    Q_OBJECT
public:
    TfrmShowPicture();

    PictureBox* cxImage1;
    // The picture to show: the caller creates, fills and frees it.
    std::unique_ptr<picture::Picture> J;
    // Copies J into cxImage1 (nothing when J is empty).
    void AssignPicture();
};

// The top-left corner that centres a window of the given whole size on a screen:
// (screen − window) / 2 on each axis, the remainder dropped.
QPoint centredOnScreen(const QSize& screen, const QSize& window);
