#include "panel/DisplayPolicy.h"

DisplayPolicy::DisplayPolicy(bool stickyMode)
    : dynamicUpdatesArePrevented(stickyMode)
{ }

std::optional<int> DisplayPolicy::showId(int id, bool force)
{
    if (force || (!mouseIsOverWindow && !dynamicUpdatesArePrevented))
        return id;
    pendingHelpId = id;
    return std::nullopt;
}

std::optional<int> DisplayPolicy::pointerMoved(bool inside)
{
    std::optional<int> due;
    if (!inside && mouseIsOverWindow && !dynamicUpdatesArePrevented)
        due.swap(pendingHelpId);
    mouseIsOverWindow = inside;
    return due;
}

void DisplayPolicy::setStickyMode(bool on)
{
    dynamicUpdatesArePrevented = on;
}
