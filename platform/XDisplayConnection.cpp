#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>

namespace Virodad::Platform
{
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
        connection.tried = true;
        connection.display = XOpenDisplay (nullptr);
    }
    return connection.display;
}
} // namespace Virodad::Platform
