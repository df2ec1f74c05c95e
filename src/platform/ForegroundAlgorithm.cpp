#include "platform/ForegroundAlgorithm.h"

namespace ForegroundActivation {

void bringToForeground(ForegroundWindowApi &api, ForegroundWindowApi::WindowHandle window)
{
    const ForegroundWindowApi::ThreadId ownThread = api.currentThreadId();
    const ForegroundWindowApi::WindowHandle foreground = api.foregroundWindow();
    if (foreground) {
        const ForegroundWindowApi::ThreadId foregroundThread = api.windowThreadId(foreground);
        if (foregroundThread != 0 && foregroundThread != ownThread
            && api.attachThreadInput(foregroundThread, ownThread, true)) {
            api.setWindowPos(window, insertAfterTopmost, 0, 0, 0, 0, keepSizePositionAndOwnerOrder);
            api.setWindowPos(window, insertAfterNotTopmost, 0, 0, 0, 0, keepSizePositionAndOwnerOrder);
            api.setForegroundWindow(window);
            api.setFocus(window);
            api.attachThreadInput(foregroundThread, ownThread, false);
            return;
        }
    }
    api.setForegroundWindow(window);
    api.setFocus(window);
}

} // namespace ForegroundActivation
