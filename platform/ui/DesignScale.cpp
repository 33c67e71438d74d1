/*
 * Keeps one process-wide scale and turns designed pixels into drawn pixels per axis, multiplying
 * by the ratio and rounding to the nearest; designedX divides instead. setDesignScale turns a zero
 * or negative ratio into 1, so every conversion works with a positive ratio.
 */
#include "platform/ui/DesignScale.h"

#include <cmath>

namespace ui {
namespace {

DesignScale g_scale;

// For example, 100 designed pixels at a ratio of 1.15 give lround(115.0) = 115.
int times(int designed, double ratio) {
    // A ratio of 1 leaves designed sizes exactly as they are.
    return ratio == 1.0 ? designed : int(std::lround(designed * ratio));
}

} // namespace

void setDesignScale(DesignScale scale) {
    g_scale = {scale.x > 0 ? scale.x : 1.0, scale.y > 0 ? scale.y : 1.0};
}

DesignScale designScale() { return g_scale; }

int scaledX(int designed) { return times(designed, g_scale.x); }
int scaledY(int designed) { return times(designed, g_scale.y); }

QSize scaled(QSize designed) { return {scaledX(designed.width()), scaledY(designed.height())}; }

QRect scaled(const QRect& designed) {
    return {scaledX(designed.x()), scaledY(designed.y()), scaledX(designed.width()), scaledY(designed.height())};
}

// Dividing undoes scaledX: 115 drawn pixels at 1.15 give 100 again, and the ratio can never be
// zero here.
int designedX(int drawn) { return g_scale.x == 1.0 ? drawn : int(std::lround(drawn / g_scale.x)); }

} // namespace ui
