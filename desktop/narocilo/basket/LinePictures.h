#pragma once
// The pictures of the line actions and of the dialogs' OK buttons: SVG files built into the
// program, drawn sharp at whatever size a button asks for; a disabled action shows its picture in
// grey.

#include <QIcon>

namespace basket {

enum class LinePicture {
    AddToOrder,      // a basket with a green plus
    RemoveFromOrder, // a basket with a red minus
    Plus,            // quantity up by one
    Minus,           // quantity down by one
    Prior,           // previous line: an arrow up
    Next,            // next line: an arrow down
    DeleteLine,      // a line of the order crossed out
    RefreshPrices,   // two turning arrows around a euro sign
    Ok,              // a green tick
};

// The resource path of a picture (an SVG file).
QString linePicturePath(LinePicture picture);
QIcon linePicture(LinePicture picture);

} // namespace basket
