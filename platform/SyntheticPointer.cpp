/*
 * Moves and clicks the real pointer through XTest, and finds out which top-level window lies
 * beneath it. Every X call uses the calling thread's own connection, and without a display or
 * XTest the functions return early. The guarded click takes the top-level window under the
 * pointer, checks whether one of this program's visible peers sits inside it, and only then sends
 * press and release.
 */
#include "platform/SyntheticPointer.h"

#include "Common/AppLog.h"
#include "platform/XDisplayConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Virodad::Platform
{
namespace
{
// This thread's connection, when the server offers XTest.
Display* display()
{
    auto* dpy = threadDisplayConnection();
    // Evaluated once per thread and then reused, so the extension query costs one round trip
    // rather than one per call.
    thread_local const bool hasXTest = [dpy]
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return dpy != nullptr && XTestQueryExtension (dpy, &event, &error, &major, &minor);
    }();
    return hasXTest ? dpy : nullptr;
}
} // namespace

bool absolutePointerPosition (int x, int y, const DesktopArea& d, juce::Point<int>& out) noexcept
{
    if (d.width < 2 || d.height < 2)
        return false;
    // Scales so that the last pixel reaches 65535: with width 1920 and left 0, x 1919 gives 65535
    // and x 960 gives 32784, cut towards zero. A width of 1 would divide by zero, hence the check
    // above; points outside the area are not clamped.
    out = {(int)((double)(x - d.left) * 65535.0 / (double)(d.width - 1)),
           (int)((double)(y - d.top) * 65535.0 / (double)(d.height - 1))};
    return true;
}

DesktopArea systemDesktopArea()
{
    auto* dpy = display();
    if (dpy == nullptr)
        return {};
    const int screen = DefaultScreen (dpy);
    return {0, 0, DisplayWidth (dpy, screen), DisplayHeight (dpy, screen)};
}

void moveSystemPointerTo (int x, int y)
{
    const auto desktop = systemDesktopArea();
    juce::Point<int> absolute;
    if (!absolutePointerPosition (x, y, desktop, absolute))
        return;
    auto* dpy = display();
    // XTest takes screen pixels; the absolute form above is what the pixel maps to.
    XTestFakeMotionEvent (dpy, DefaultScreen (dpy), x, y, CurrentTime);
    // Requests wait in Xlib's output buffer until flushed, so without this the move could be
    // delayed indefinitely.
    XFlush (dpy);
}

int clickSystemPointer()
{
    auto* dpy = display();
    if (dpy == nullptr)
        return 0;
    // Both in one flush, so no other input falls between them.
    int accepted = XTestFakeButtonEvent (dpy, 1, True, CurrentTime) ? 1 : 0;
    accepted += XTestFakeButtonEvent (dpy, 1, False, CurrentTime) ? 1 : 0;
    XFlush (dpy);
    // 2 means that both press and release were accepted.
    return accepted;
}

unsigned long topLevelWindowUnderPointer()
{
    auto* dpy = display();
    if (dpy == nullptr)
        return 0;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer (dpy, DefaultRootWindow (dpy), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return 0;
    // This is 0 over the bare root window, the same value as for a failed query.
    return child;
}

bool isInsideTopLevel (unsigned long window, unsigned long topLevel)
{
    auto* dpy = display();
    if (dpy == nullptr || window == 0 || topLevel == 0)
        return false;
    // Window managers put a frame around ours: walk up to the root's child.
    for (Window w = window; w != 0;)
    {
        if (w == topLevel)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree (dpy, w, &root, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree (children);
        // w was itself a top-level window and not the one sought. With client 30 inside frame 20,
        // a search for 20 climbs once and matches; a search for 40 ends here.
        if (parent == root)
            return false;
        w = parent;
    }
    return false;
}

int clickSystemPointerOverOwnWindow()
{
    // Limits the log to one line per run of skipped clicks; a click that goes ahead arms it again.
    static bool loggedSkip = false;
    const auto topLevel = topLevelWindowUnderPointer();
    bool ours = false;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers() && !ours; ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        if (peer == nullptr || !peer->getComponent().isShowing() || peer->isMinimised())
            continue;
        // The native handle is an X window id carried in a pointer, so it is converted through an
        // integer of pointer size. A topLevel of 0 matches no peer, and the click is skipped.
        ours = isInsideTopLevel ((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle(), topLevel);
    }
    if (!ours)
    {
        if (!loggedSkip)
            AppLog::write ("[Tutorial] Click skipped: the pointer is not over a Virodad window");
        loggedSkip = true;
        return 0;
    }
    loggedSkip = false;
    return clickSystemPointer();
}
} // namespace Virodad::Platform
