#pragma once

#include "platform/ForegroundAlgorithm.h"

namespace ForegroundActivation {

// Forwards each call to the Windows function of the same name. Built on Windows only.
class WindowsForegroundApi final : public ForegroundWindowApi
{
public:
    WindowsForegroundApi() = default;
    ~WindowsForegroundApi() override = default;

    ThreadId currentThreadId() override;
    WindowHandle foregroundWindow() override;
    ThreadId windowThreadId(WindowHandle window) override;
    bool attachThreadInput(ThreadId thread, ThreadId toThread, bool attach) override;
    void setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int width, int height,
                      unsigned int flags) override;
    void setForegroundWindow(WindowHandle window) override;
    void setFocus(WindowHandle window) override;
};

} // namespace ForegroundActivation
