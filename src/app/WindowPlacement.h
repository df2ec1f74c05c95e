#pragma once

#include <QList>
#include <QRect>
#include <Qt>

#include <optional>

// Where and how the main window opens from what the settings kept, decided without a window.
namespace WindowPlacement {

// A screen of the desktop: its whole area and the part that panels and docks leave to windows.
struct ScreenArea
{
    QRect geometry;
    QRect available;
};

// So much of a restored window stays on its screen that the reader can grab and move it (less only when the window
// itself is smaller).
constexpr int minimumVisibleWidth = 100;
constexpr int minimumVisibleHeight = 50;

// The saved rectangle when a top corner lies on a screen, no larger than that screen's available area and moved
// onto it when too little of it would show; the fallback when nothing was saved or it lies on no screen. Without
// screens to judge by, the saved rectangle as it is.
QRect restoredRect(const std::optional<QRect> &saved, const QList<ScreenArea> &screens, const QRect &fallback);

// Only maximised is restored: a stored full-screen, minimised or other bit would open the window where the reader
// has no way back (the viewer offers no full-screen mode).
Qt::WindowStates restoredState(int storedBits);

} // namespace WindowPlacement
