/*
 * Gives each thread its own X connection and prepares the display for programs that open windows
 * without a JUCE application. The connection lives in thread-local storage, whose destructor
 * closes it at thread end.
 */
#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>

namespace Virodad::Platform
{
namespace
{
int reportXError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text) - 1);
    std::fprintf (stderr, "X error: %s (request %d)\n", text, (int) event->request_code);
    return 0;
}
} // namespace

Display* threadDisplayConnection()
{
    struct Connection
    {
        Display* display = nullptr;
        bool tried = false;
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    };
    thread_local Connection connection;
    if (!connection.tried)
    {
        // Set before opening, so a thread without a display tries once and gets null from then on.
        connection.tried = true;
        connection.display = XOpenDisplay (nullptr);
    }
    return connection.display;
}

bool prepareDisplayForWindows()
{
    Display* display = threadDisplayConnection();
    if (display == nullptr)
        return false;
    XSetErrorHandler (reportXError);
    // The last argument, False, makes the server create an atom that does not exist yet instead of
    // returning None.
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom (display, name, False);
    XSync (display, False);
    return true;
}
} // namespace Virodad::Platform
