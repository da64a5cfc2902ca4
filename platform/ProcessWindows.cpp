#include "platform/ProcessWindows.h"

#include "platform/XDisplayConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace Virodad::Platform
{
namespace
{
long windowPid (Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                            &data)
            == Success
        && data != nullptr && count == 1 && format == 32)
        pid = (long) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

juce::String textProperty (Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    juce::String text;
    if (XGetWindowProperty (display, window, property, 0, 256, False, type, &actualType, &format, &count, &remaining,
                            &data)
            == Success
        && data != nullptr && format == 8)
        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
    if (data != nullptr)
        XFree (data);
    return text;
}

// _NET_WM_NAME first, then WM_NAME in whatever encoding it was stored (JUCE stores UTF-8).
juce::String windowTitle (Display* display, Window window, Atom nameAtom, Atom utf8Atom)
{
    auto title = textProperty (display, window, nameAtom, utf8Atom);
    if (title.isEmpty())
        title = textProperty (display, window, XA_WM_NAME, AnyPropertyType);
    return title.substring (0, 256);
}

void collect (Display* display, Window window, int depth, juce::StringArray& titles, Atom pidAtom, Atom nameAtom,
              Atom utf8Atom)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (windowPid (display, children[i], pidAtom) == (long) getpid())
            titles.add (windowTitle (display, children[i], nameAtom, utf8Atom));
        else if (depth == 0)
            collect (display, children[i], 1, titles, pidAtom, nameAtom, utf8Atom); // frames of a window manager
    }
    if (children != nullptr)
        XFree (children);
}
} // namespace

juce::StringArray listProcessWindowTitles()
{
    juce::StringArray titles;
    auto* display = threadDisplayConnection();
    if (display == nullptr)
        return titles;

    // Windows of other processes may vanish while we walk the tree: Xlib's
    // default handler would end the process on the BadWindow that follows.
    // A permissive handler is put in place before every walk and never taken
    // out: swapping it in and out races with JUCE (ours, or a plug-in's own
    // copy) installing and restoring its handler on another thread, and could
    // leave Xlib's default behind. JUCE's handler ignores errors as well.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    const auto nameAtom = XInternAtom (display, "_NET_WM_NAME", False);
    const auto utf8Atom = XInternAtom (display, "UTF8_STRING", False);
    collect (display, DefaultRootWindow (display), 0, titles, pidAtom, nameAtom, utf8Atom);
    return titles;
}
} // namespace Virodad::Platform
