/*
 * Works on plain rectangles: a top corner picks the screen, the size is cut to that screen's
 * available area, and the position changes only if too little would show.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

QRect restoredRect(const std::optional<QRect> &saved, const QList<ScreenArea> &screens, const QRect &fallback)
{
    if (!saved)
        return fallback;
    if (screens.isEmpty())
        return *saved;

    // A rectangle left behind on a monitor that is gone would open the window out of reach.
    const auto holding = [&](const QPoint &corner) {
        return std::find_if(screens.cbegin(), screens.cend(),
                            [&](const ScreenArea &screen) { return screen.geometry.contains(corner); });
    };
    // The right corner is tried second, for a window that hangs over the left edge of its screen.
    auto screen = holding(saved->topLeft());
    if (screen == screens.cend())
        screen = holding(saved->topRight());
    if (screen == screens.cend())
        return fallback;

    const QRect &available = screen->available.isValid() ? screen->available : screen->geometry;
    QRect rect(saved->topLeft(),
               QSize(std::min(saved->width(), available.width()), std::min(saved->height(), available.height())));
    const QRect visible = rect.intersected(available);
    if (visible.width() < std::min(rect.width(), minimumVisibleWidth)
        || visible.height() < std::min(rect.height(), minimumVisibleHeight)) {
        // The cut size keeps each lower bound at or below its upper one, as clamp requires. The +
        // 1 is there because right() is left + width - 1: on an area 1920 wide from 0, a window
        // 800 wide at 1850 shows 70 pixels and moves to 1919 - 800 + 1 = 1120.
        rect.moveLeft(std::clamp(rect.left(), available.left(), available.right() - rect.width() + 1));
        rect.moveTop(std::clamp(rect.top(), available.top(), available.bottom() - rect.height() + 1));
    }
    return rect;
}

Qt::WindowStates restoredState(int storedBits)
{
    return (storedBits & Qt::WindowMaximized) ? Qt::WindowMaximized : Qt::WindowNoState;
}

} // namespace WindowPlacement
