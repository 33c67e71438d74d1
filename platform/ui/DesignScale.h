#pragma once
// The windows are designed in pixels for one face. Where the face in use draws wider or taller,
// every designed size grows by the same ratio, so texts keep the room they were given. Files that
// keep sizes (column layouts, panel widths) hold designed pixels, so they mean the same whichever
// face draws them.

#include <QRect>
#include <QSize>

namespace ui {

struct DesignScale {
    double x = 1.0; // widths
    double y = 1.0; // heights
};

// In force for every window made afterwards; 1 and 1 until set.
void setDesignScale(DesignScale scale);
DesignScale designScale();

// Designed pixels to the pixels drawn now, rounded to the nearest; designedX turns them back.
int scaledX(int designed);
int scaledY(int designed);
QSize scaled(QSize designed);
QRect scaled(const QRect& designed);

// Pixels drawn now back to designed pixels, rounded to the nearest.
int designedX(int drawn);

} // namespace ui
