#pragma once

// Free of Qt and of the platform's headers: the Windows binding is compiled against this header alone.

#include <cstdint>

namespace ForegroundActivation {

// The window-management calls that taking the foreground needs, one for each platform function it uses. The
// Windows binding forwards each call as it is; tests record them.
class ForegroundWindowApi
{
public:
    using ThreadId = std::uint32_t;
    // Wide enough for a native window handle, as Qt's WId is; 0 means no window.
    using WindowHandle = std::uintptr_t;

    ForegroundWindowApi() = default;
    virtual ~ForegroundWindowApi() = default;
    ForegroundWindowApi(const ForegroundWindowApi &) = delete;
    ForegroundWindowApi &operator=(const ForegroundWindowApi &) = delete;
    ForegroundWindowApi(ForegroundWindowApi &&) = delete;
    ForegroundWindowApi &operator=(ForegroundWindowApi &&) = delete;

    virtual ThreadId currentThreadId() = 0;
    virtual WindowHandle foregroundWindow() = 0;
    // The thread that created the window.
    virtual ThreadId windowThreadId(WindowHandle window) = 0;
    // Attaches (or detaches) the input processing of thread to that of toThread; true when it succeeded.
    virtual bool attachThreadInput(ThreadId thread, ThreadId toThread, bool attach) = 0;
    virtual void setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int width, int height,
                              unsigned int flags)
        = 0;
    virtual void setForegroundWindow(WindowHandle window) = 0;
    virtual void setFocus(WindowHandle window) = 0;
};

// The platform's values, passed through to setWindowPos as they are.
constexpr std::intptr_t insertAfterTopmost = -1;
constexpr std::intptr_t insertAfterNotTopmost = -2;
constexpr unsigned int keepSizePositionAndOwnerOrder = 0x0001 | 0x0002 | 0x0200;

// Makes window the foreground window with the keyboard focus. Windows lets a process take the foreground only
// while it has the input of the thread that owns it, so when another thread owns it the two threads share their
// input for the duration; the brief topmost round trip lifts the window to the top of the z-order.
void bringToForeground(ForegroundWindowApi &api, ForegroundWindowApi::WindowHandle window);

} // namespace ForegroundActivation
