#include "platform/UserInputQueue.h"

// The framework's X window system (and with it its display) is only declared
// with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// After the framework: the queue's entries are only declared here.
#include <X11/Xlibint.h>

#include <sys/socket.h>

#include <cstdint>
#include <cstring>

namespace Virodad
{
namespace
{
// Keys, buttons and pointer motion (KeyPress .. MotionNotify; the framework
// undefines KeyPress); crossing, focus and expose events are no input.
bool isInputEventType (int type)
{
    return type >= 2 && type <= 6;
}

bool queuedInputEvent (::Display* display)
{
    for (auto* entry = display->head; entry != nullptr; entry = entry->next)
        if (isInputEventType (entry->event.type))
            return true;
    return false;
}

// What the server sent that nobody read yet, peeked so the framework's wait
// on the socket still wakes for it. The stream is 32-byte packets; replies
// and generic events carry extra data (its length in 4-byte units at offset
// 4). A packet cut off at the end of the peeked bytes ends the walk.
bool unreadInputEvent (int fd)
{
    unsigned char bytes[8192];
    const auto got = ::recv (fd, bytes, sizeof (bytes), MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0)
        return false;
    const auto size = static_cast<size_t> (got);
    for (size_t at = 0; at + 32 <= size;)
    {
        const int type = bytes[at] & 0x7f;
        if (isInputEventType (type))
            return true;
        size_t length = 32;
        if (type == X_Reply || type == GenericEvent)
        {
            std::uint32_t extra = 0;
            std::memcpy (&extra, bytes + at + 4, sizeof (extra));
            length += static_cast<size_t> (extra) * 4;
        }
        at += length;
    }
    return false;
}
} // namespace

// The framework's own X connection is where the window's input waits: the
// events Xlib has read but nobody took yet, then the unread bytes.
bool isUserInputPending()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    XLockDisplay (display);
    const bool queued = queuedInputEvent (display);
    const int fd = ConnectionNumber (display);
    XUnlockDisplay (display);
    return queued || unreadInputEvent (fd);
}
} // namespace Virodad
