#include "platform/ForegroundActivation.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include "platform/WindowsForegroundApi.h"
#else
#include <QApplication>
#endif

namespace ForegroundActivation {

void takeForeground(QWidget *window)
{
#ifdef Q_OS_WIN
    // The activation event comes with a native window already, so this creates none.
    const WId handle = window->winId();
    if (!handle)
        return;
    WindowsForegroundApi api;
    bringToForeground(api, static_cast<ForegroundWindowApi::WindowHandle>(handle));
#else
    // Called from the activation event itself: raising and focusing do not activate again, so this
    // cannot loop, whereas activateWindow() here would.
    window->raise();
    // Once the activation events are delivered, Qt focuses the window's focus widget or else the first
    // widget of its tab chain; focusing the window itself here would take the keyboard from that child.
    QWidget *focus = window->focusWidget();
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
#endif
}

} // namespace ForegroundActivation
