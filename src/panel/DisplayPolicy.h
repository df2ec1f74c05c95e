#pragma once

#include <optional>

// When a help id from the host may replace the page: not while the reader's pointer is on the window, nor while
// sticky mode is on, unless the host forces it. An id held back waits for the pointer to leave the window.
class DisplayPolicy final
{
public:
    explicit DisplayPolicy(bool stickyMode = false);

    // The id to show now, or nothing when it is held back in place of any id held before. A forced id keeps an id
    // held before it for later, unless it is that id: then its topic is on screen and nothing waits any more.
    std::optional<int> showId(int id, bool force);
    // The reader asks for the held id: it is shown now, whatever the pointer and sticky mode, and held no more.
    std::optional<int> showHeld();
    // The pointer has moved, now inside the window or not: the held id to show now, if any.
    std::optional<int> pointerMoved(bool inside);
    // Switching sticky mode off shows nothing: a held id waits for the pointer to leave the window.
    void setStickyMode(bool on);

    bool stickyMode() const { return dynamicUpdatesArePrevented; }
    bool pointerIsOverWindow() const { return mouseIsOverWindow; }
    std::optional<int> getPendingHelpId() const { return pendingHelpId; }
    // True when another id has been shown since the held one came: the held id is not the host's latest.
    bool heldIdIsOlderThanShown() const { return heldIdIsOlder; }

private:
    bool mouseIsOverWindow = false;
    bool dynamicUpdatesArePrevented = false;
    std::optional<int> pendingHelpId;
    bool heldIdIsOlder = false;
};
