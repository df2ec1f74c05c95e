#pragma once

#include <QPoint>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Reads the global pointer position on a thread other than the GUI thread.
//
// QCursor::pos() belongs to the GUI thread: it walks QGuiApplication's screen list and the screen's platform
// cursor, which the GUI thread rebuilds when monitors come and go, and on X11 it makes a round trip over Qt's
// own display connection that also wakes Qt's event reader thread. So this reader asks the window system
// itself: through a display connection of its own on X11, through GetCursorPos() on Windows.
//
// The units are the window system's (device pixels), not Qt's: the poller only compares two readings for
// change, and whoever needs the position in Qt's coordinates reads QCursor::pos() on the GUI thread.
class CursorPositionReader final
{
public:
    // Construct on the GUI thread: the means is chosen by the platform Qt runs on. On X11 the display connection of
    // its own is opened by the first reading on another thread; until then the GUI thread is answered through Qt.
    CursorPositionReader();
    ~CursorPositionReader();
    CursorPositionReader(const CursorPositionReader &) = delete;
    CursorPositionReader &operator=(const CursorPositionReader &) = delete;

    // From one thread at a time. Empty when the window system cannot tell right now.
    std::optional<QPoint> position() const;

    // The window system is asked directly rather than through Qt; a reading, as far as the thread goes.
    bool readsWindowSystem() const;

private:
    bool openDisplay() const;

    // Set until the display connection has been tried.
    mutable bool wantsDisplay = false;
    mutable xcb_connection_t *connection = nullptr;
    mutable std::uint32_t rootWindow = 0;
};
