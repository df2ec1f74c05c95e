// Links the Windows binding into a program, so the check sees it import the platform's functions. Never run.
#include "platform/WindowsForegroundApi.h"

int main()
{
    ForegroundActivation::WindowsForegroundApi api;
    ForegroundActivation::bringToForeground(api, api.foregroundWindow());
    return 0;
}
