#pragma once

#include <optional>

// When a help id from the host may replace the page: not while the reader's pointer is on the window, nor while
// sticky mode is on, unless the host forces it. An id held back waits for the pointer to leave the window.
class DisplayPolicy final
{
public:
    explicit DisplayPolicy(bool stickyMode = false);

    // The id to show now, or nothing when it is held back in place of any id held before.
    std::optional<int> showId(int id, bool force);
    // The pointer has moved, now inside the window or not: the held id to show now, if any.
    std::optional<int> pointerMoved(bool inside);
    // Switching sticky mode off shows nothing: a held id waits for the pointer to leave the window.
    void setStickyMode(bool on);

    bool stickyMode() const { return dynamicUpdatesArePrevented; }
    bool pointerIsOverWindow() const { return mouseIsOverWindow; }
    std::optional<int> getPendingHelpId() const { return pendingHelpId; }

private:
    bool mouseIsOverWindow = false;
    bool dynamicUpdatesArePrevented = false;
    std::optional<int> pendingHelpId;
};
