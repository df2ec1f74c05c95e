#pragma once

#include <QPoint>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Reads the global pointer position off the GUI thread. QCursor::pos() belongs to that thread (it walks the screen
// list the GUI thread rebuilds, and on X11 makes a round trip over Qt's own connection), so this asks the window
// system itself. In device pixels: the poller only compares two readings.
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
