#pragma once
// The orientation that cameras record in a JPEG file's EXIF block (APP1 "Exif"), and turning a
// decoded picture so that it stands upright.

#include "platform/picture/Jpeg.h"

namespace picture {

// The orientation tag (1 to 8) of the first image directory in an APP1 segment's payload (what
// follows the marker's length). 1, "as stored", when the payload is not EXIF, holds no such tag,
// or anything needed lies outside it.
int exifOrientation(const QByteArray& app1);

// The picture as it is meant to be seen for an EXIF orientation: 2 mirrored, 3 turned half round,
// 4 flipped, 5 transposed, 6 turned a quarter clockwise, 7 transversed, 8 a quarter
// anticlockwise; 5 to 8 swap width and height. Any other value leaves the picture as it is.
Picture upright(Picture stored, int orientation);

} // namespace picture
