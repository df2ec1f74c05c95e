#include "ForegroundActivation.h"

#include <QApplication>
#include <QWidget>

namespace ForegroundActivation {

void takeForeground(QWidget *window)
{
    // Called from the activation event itself: raising and focusing do not activate again, so this
    // cannot loop, whereas activateWindow() here would.
    window->raise();
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        target->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace ForegroundActivation
