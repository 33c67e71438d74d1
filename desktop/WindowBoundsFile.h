#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The main window's bounds file: five decimal integers, one per line, each line ended by CR LF:
// left, top, width and height of the whole window, then 1 when it is maximized, 0 otherwise.
namespace windowbounds {

struct WindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The values at the head of a bounds file, in file order, at most five. Lines may end in CR LF,
// LF or CR. Reading stops at the first line that is missing or not a decimal integer, so the
// caller applies exactly the values that came before it.
QList<int> parseBounds(const QByteArray& contents);

// The file's bytes for the given bounds.
QByteArray formatBounds(const WindowBounds& bounds);

// parseBounds of the file at path; nothing when the file is missing or cannot be read.
QList<int> readBoundsFile(const QString& path);

// Writes the file at path anew. On failure returns false and sets *error to a message that names
// the file and the reason.
bool writeBoundsFile(const QString& path, const WindowBounds& bounds, QString* error);

}  // namespace windowbounds
