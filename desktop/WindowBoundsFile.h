#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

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

// The restored width and height read from the bounds file are the whole window's, frame included,
// while a window is sized by its client area; the frame is known only once the window system has
// framed the window, which under a window manager may come after the window was maximized. So
// the size waits until the window is framed and in its normal state, and until then it is the
// size the window will show when the user restores it.
class PendingWholeSize {
public:
    // A whole width and height to apply; a negative one keeps the window's own.
    void set(QSize whole) { m_whole = whole; }
    bool pending() const { return m_whole.width() >= 0 || m_whole.height() >= 0; }

    // The client size to give the window now, after which nothing is pending; none while the
    // window is unframed (frame, whole minus client size, is empty) or not in its normal state.
    std::optional<QSize> clientSize(QSize client, QSize frame, bool normalState);

    // The whole size that a window whose normal (restored) whole size is normalWhole shows once
    // restored: the pending width and height where there are any.
    QSize restoredWholeSize(QSize normalWhole) const;

private:
    QSize m_whole{-1, -1};
};

}  // namespace windowbounds
