#include "support/DesktopWindows.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace VirodadTest
{
bool prepareDesktopForWindows()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // An X server resets (dropping its atoms) when its last client leaves,
    // so this connection stays open for the life of the process.
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom (display, name, False);
    return true;
}
} // namespace VirodadTest
