#pragma once
// The largest size or position in pixels that a window system takes (X11 keeps coordinates in 16
// signed bits): a width stored in a layout file beyond it is no width any screen shows.

namespace ui {

inline constexpr int kMaxScreenPixels = 32767;

} // namespace ui
