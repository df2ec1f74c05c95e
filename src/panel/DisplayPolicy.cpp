/*
 * Keeps one shown-or-held decision per call: at most a single id waits, and each call returns the
 * id to load now or nothing.
 */
#include "panel/DisplayPolicy.h"

#include <utility>

DisplayPolicy::DisplayPolicy(bool stickyMode)
    : dynamicUpdatesArePrevented(stickyMode)
{ }

std::optional<int> DisplayPolicy::showId(int id, bool force)
{
    if (force || (!mouseIsOverWindow && !dynamicUpdatesArePrevented)) {
        if (pendingHelpId == id)
            pendingHelpId.reset();
        heldIdIsOlder = pendingHelpId.has_value();
        return id;
    }
    pendingHelpId = id;
    heldIdIsOlder = false;
    return std::nullopt;
}

std::optional<int> DisplayPolicy::showHeld()
{
    heldIdIsOlder = false;
    return std::exchange(pendingHelpId, std::nullopt);
}

std::optional<int> DisplayPolicy::pointerMoved(bool inside)
{
    std::optional<int> due;
    if (!inside && mouseIsOverWindow && !dynamicUpdatesArePrevented) {
        due.swap(pendingHelpId);
        heldIdIsOlder = false;
    }
    // Stored only after the test above, which needs the previous value to tell a leave from a
    // pointer already outside.
    mouseIsOverWindow = inside;
    return due;
}

void DisplayPolicy::setStickyMode(bool on)
{
    dynamicUpdatesArePrevented = on;
}
