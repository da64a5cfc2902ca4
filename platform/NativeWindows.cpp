/*
 * Creates, moves, inspects and destroys X11 windows by id, and tests whether this application is
 * in front. Each call works on the connection that threadDisplayConnection returns; without one,
 * the window calls do nothing or return an empty result, while the foreground test trusts JUCE's
 * answer. The calls that are given a window id hold a QuietErrors for their duration, since that
 * window may vanish at any moment.
 */
#include "platform/NativeWindows.h"

#include "platform/XDisplayConnection.h"


#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace Virodad::Platform
{
namespace
{
// Errors for windows that went away meanwhile are expected; they must not end the program.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

// Replaces the Xlib error handler for one scope. The handler belongs to the whole process and not
// to one display, so the scope should stay short and the previous handler must come back.
struct QuietErrors
{
    Display* display;
    XErrorHandler previous;
    explicit QuietErrors (Display* d) : display (d), previous (XSetErrorHandler (ignoreXErrors)) {}
    ~QuietErrors()
    {
        // Errors arrive some time after the request that caused them. Waiting for the server here
        // delivers them while they are still ignored; after the next line they would reach the
        // previous handler, and Xlib's default one ends the program. It also sends requests still
        // waiting in the buffer.
        XSync (display, False);
        XSetErrorHandler (previous);
    }
};

// Reads a property that holds exactly one 32-bit value. Gives -1 when it is absent, of another
// type or of another shape, which callers can tell apart from a stored 0.
long cardinalProperty (Display* display, Window window, const char* name, Atom type)
{
    // True means look up only: a name that no client has ever registered gives None, and no atom
    // is created.
    const Atom atom = XInternAtom (display, name, True);
    if (atom == None)
        return -1;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty (display, window, atom, 0, 1, False, type, &actual, &format, &count, &remaining, &data) == Success
        && data != nullptr && count == 1 && format == 32)
        value = (long) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return value;
}
} // namespace

NativeWindowId createContainerWindow (NativeWindowId parent, int width, int height, const juce::String& caption)
{
    auto* display = threadDisplayConnection();
    if (display == nullptr || parent == 0)
        return 0;
    QuietErrors quiet (display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel (display, DefaultScreen (display));
    // Xlib picks the id itself without waiting for the server, so a value other than 0 does not
    // yet prove that the window exists. The size is at least 1 by 1 because X refuses a width or
    // height of 0.
    const auto window = XCreateWindow (display, (Window) parent, 0, 0, (unsigned) juce::jmax (1, width),
                                       (unsigned) juce::jmax (1, height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWBackPixel, &attributes);
    if (window == 0)
        return 0;
    XStoreName (display, window, caption.toRawUTF8());
    XMapWindow (display, window);
    XSync (display, False);
    // A parent that does not exist leaves no window behind.
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    // This query needs an answer from the server, so it fails if the creation was refused.
    if (XQueryTree (display, window, &root, &parentOut, &children, &n) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return (NativeWindowId) window;
}

void destroyNativeWindow (NativeWindowId window)
{
    if (auto* display = threadDisplayConnection(); display != nullptr && window != 0)
    {
        QuietErrors quiet (display);
        // X destroys all windows inside this one too, so a child that must live on has to be given
        // another parent first.
        XDestroyWindow (display, (Window) window);
    }
}

void moveNativeWindow (NativeWindowId window, int x, int y)
{
    if (auto* display = threadDisplayConnection(); display != nullptr && window != 0)
    {
        QuietErrors quiet (display);
        XMoveWindow (display, (Window) window, x, y);
    }
}

void resizeNativeWindow (NativeWindowId window, int width, int height)
{
    if (auto* display = threadDisplayConnection(); display != nullptr && window != 0)
    {
        QuietErrors quiet (display);
        // A size of 0 would be refused by the server and leave the old size in place, so it
        // becomes 1.
        XResizeWindow (display, (Window) window, (unsigned) juce::jmax (1, width), (unsigned) juce::jmax (1, height));
    }
}

NativeWindowBounds nativeWindowGeometry (NativeWindowId window)
{
    auto* display = threadDisplayConnection();
    if (display == nullptr || window == 0)
        return {};
    QuietErrors quiet (display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry (display, (Window) window, &root, &x, &y, &w, &h, &border, &depth) == 0)
        return {};
    return {x, y, (int) w, (int) h};
}

void raiseNativeWindow (NativeWindowId window)
{
    if (auto* display = threadDisplayConnection(); display != nullptr && window != 0)
    {
        QuietErrors quiet (display);
        XRaiseWindow (display, (Window) window);
    }
}

NativeWindowId nativeWindowParent (NativeWindowId window)
{
    auto* display = threadDisplayConnection();
    if (display == nullptr || window == 0)
        return 0;
    QuietErrors quiet (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree (display, (Window) window, &root, &parent, &children, &n) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return (NativeWindowId) parent;
}

// The children come in stacking order from bottom to top, so a window just raised is the last in
// the list. Failure and no children both give an empty list.
juce::Array<NativeWindowId> nativeChildWindows (NativeWindowId window)
{
    juce::Array<NativeWindowId> out;
    auto* display = threadDisplayConnection();
    if (display == nullptr || window == 0)
        return out;
    QuietErrors quiet (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree (display, (Window) window, &root, &parent, &children, &n) != 0 && children != nullptr)
    {
        for (unsigned int i = 0; i < n; ++i)
            out.add ((NativeWindowId) children[i]);
        XFree (children);
    }
    return out;
}

bool isApplicationForeground()
{
    if (!juce::Process::isForegroundProcess())
        return false;
    auto* display = threadDisplayConnection();
    if (display == nullptr)
        return true;
    const auto active = cardinalProperty (display, DefaultRootWindow (display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // Covers both -1, when nothing is announced, and 0, when no window is active.
    if (active <= 0)
        return true;
    const auto pid = cardinalProperty (display, (Window) active, "_NET_WM_PID", XA_CARDINAL);
    // A window without a process id counts as ours. With our id 1234, an active window that names
    // 4321 gives false.
    return pid < 0 || pid == (long) getpid();
}
} // namespace Virodad::Platform
