/*
 * Each public call zeroes an XEvent, fills in the fields of its own type and hands it to one
 * helper, which adds the display and window and sends it.
 */
#include "support/XEventPost.h"

#include <X11/Xlib.h>

namespace VirodadTest
{
namespace
{
bool post (void* window, XEvent event, long mask)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    event.xany.display = display;
    event.xany.window = static_cast<Window> (reinterpret_cast<unsigned long> (window));
    const bool sent = XSendEvent (display, event.xany.window, False, mask, &event) != 0;
    // XSendEvent may only queue the request; the sync flushes it and waits until the server has
    // handled it, before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
    return sent;
}
} // namespace

bool postXKeyPressTo (void* window)
{
    XEvent event{};
    event.type = KeyPress;
    event.xkey.keycode = 50; // a shift key: the window has nothing to do with it
    event.xkey.same_screen = True;
    return post (window, event, KeyPressMask);
}

bool postXExposeTo (void* window)
{
    XEvent event{};
    event.type = Expose;
    event.xexpose.width = 10;
    event.xexpose.height = 10;
    return post (window, event, ExposureMask);
}
} // namespace VirodadTest
