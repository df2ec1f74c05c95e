#include "platform/WindowsForegroundApi.h"

#include <windows.h>

#include <type_traits>

namespace ForegroundActivation {

static_assert(std::is_same_v<DWORD, unsigned long> && sizeof(DWORD) == sizeof(ForegroundWindowApi::ThreadId),
              "thread ids pass through unchanged");
static_assert(sizeof(HWND) == sizeof(ForegroundWindowApi::WindowHandle), "window handles pass through unchanged");
static_assert(keepSizePositionAndOwnerOrder == (SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER),
              "the flags are the platform's");

namespace {

HWND toHwnd(ForegroundWindowApi::WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

} // namespace

ForegroundWindowApi::ThreadId WindowsForegroundApi::currentThreadId()
{
    return GetCurrentThreadId();
}

ForegroundWindowApi::WindowHandle WindowsForegroundApi::foregroundWindow()
{
    return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

ForegroundWindowApi::ThreadId WindowsForegroundApi::windowThreadId(WindowHandle window)
{
    return GetWindowThreadProcessId(toHwnd(window), nullptr);
}

bool WindowsForegroundApi::attachThreadInput(ThreadId thread, ThreadId toThread, bool attach)
{
    // Documented as nonzero on success, so a success is never mistaken for a failure and left attached.
    return AttachThreadInput(thread, toThread, attach ? TRUE : FALSE) != FALSE;
}

void WindowsForegroundApi::setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int width,
                                        int height, unsigned int flags)
{
    SetWindowPos(toHwnd(window), reinterpret_cast<HWND>(insertAfter), x, y, width, height, flags);
}

void WindowsForegroundApi::setForegroundWindow(WindowHandle window)
{
    SetForegroundWindow(toHwnd(window));
}

void WindowsForegroundApi::setFocus(WindowHandle window)
{
    SetFocus(toHwnd(window));
}

} // namespace ForegroundActivation
