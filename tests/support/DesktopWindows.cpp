#include "support/DesktopWindows.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace VirodadTest
{
namespace
{
// The program gets a forgiving X error handler from the framework as a
// standalone application; a test executable is none, so Xlib's default one
// would end the process when a window of another test on the same display
// vanishes between a query and the next request.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void appendCard16 (std::vector<unsigned char>& bytes, unsigned int value)
{
    bytes.push_back ((unsigned char) (value & 0xff));
    bytes.push_back ((unsigned char) ((value >> 8) & 0xff));
}

void appendCard32 (std::vector<unsigned char>& bytes, unsigned int value)
{
    appendCard16 (bytes, value & 0xffff);
    appendCard16 (bytes, value >> 16);
}

void appendPadded (std::vector<unsigned char>& bytes, const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back (0);
}

// The framework asks the desktop's theme and scale when its desktop starts
// (again, too, when an X event reaches it late in the shutdown); without a
// settings manager on the display it forks "gsettings" for the answers. A
// fork from a process with many threads can leave the child stuck in a lock
// another thread held (the sanitizers' allocator), spinning long after the
// test. The kept connection therefore answers as a settings manager does,
// with the values the command would give on a bare server. A display that
// has a manager keeps it.
void answerDesktopSettings (Display* display)
{
    const Atom selection = XInternAtom (display, "_XSETTINGS_S0", False);
    if (XGetSelectionOwner (display, selection) != None)
        return;
    std::vector<unsigned char> bytes;
    bytes.push_back (LSBFirst);
    bytes.insert (bytes.end(), 3, 0);
    appendCard32 (bytes, 0); // serial
    appendCard32 (bytes, 2); // settings
    // Type (0 integer, 1 string), name, last-change serial, value.
    bytes.push_back (1);
    bytes.push_back (0);
    appendCard16 (bytes, (unsigned int) std::string ("Net/ThemeName").size());
    appendPadded (bytes, "Net/ThemeName");
    appendCard32 (bytes, 0);
    appendCard32 (bytes, (unsigned int) std::string ("Adwaita").size());
    appendPadded (bytes, "Adwaita");
    bytes.push_back (0);
    bytes.push_back (0);
    appendCard16 (bytes, (unsigned int) std::string ("Gdk/WindowScalingFactor").size());
    appendPadded (bytes, "Gdk/WindowScalingFactor");
    appendCard32 (bytes, 0);
    appendCard32 (bytes, 1);

    const Window owner = XCreateSimpleWindow (display, DefaultRootWindow (display), -1, -1, 1, 1, 0, 0, 0);
    const Atom settings = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (display, owner, settings, settings, 8, PropModeReplace, bytes.data(), (int) bytes.size());
    XSetSelectionOwner (display, selection, owner, CurrentTime);
}
} // namespace

bool prepareDesktopForWindows()
{
    static const bool handlerSet = (XSetErrorHandler (ignoreXError), true);
    juce::ignoreUnused (handlerSet);
    // An X server resets (dropping its atoms) when its last client leaves,
    // so one connection stays open for the life of the process; later calls
    // reuse it (a connection per test ran the server out of clients).
    static Display* keeper = nullptr;
    if (keeper != nullptr)
        return true;
    keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return false;
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom (keeper, name, False);
    answerDesktopSettings (keeper);
    // Done before the framework's own connection asks who answers.
    XSync (keeper, False);
    return true;
}
} // namespace VirodadTest

#include <X11/Xutil.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VirodadTest
{
namespace
{
// This process's own foreign window carries a name of its own, so that
// another test process's window on the same display is never taken for it.
const juce::String& foreignWindowName()
{
    static const juce::String name = "virodadfocus" + juce::String ((int) getpid());
    return name;
}

// The first viewable top-level window with that name.
Window findXmessage (Display* display)
{
    Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XClassHint hint{};
        if (XGetClassHint (display, children[i], &hint) != 0)
        {
            if (hint.res_name != nullptr && foreignWindowName() == juce::String (hint.res_name))
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];
            }
            XFree (hint.res_name);
            XFree (hint.res_class);
        }
    }
    XFree (children);
    return found;
}
} // namespace

bool refocusForeignWindow()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const Window window = findXmessage (display);
    bool focused = false;
    if (window != 0)
    {
        XRaiseWindow (display, window);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
        XSync (display, False);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        focused = focus == window;
    }
    XCloseDisplay (display);
    return focused;
}

int focusForeignWindow (int timeoutMs)
{
    pid_t pid = -1;
    char program[] = "/usr/bin/xmessage";
    char text[] = "elsewhere";
    char nameOption[] = "-name";
    juce::HeapBlock<char> name (foreignWindowName().getNumBytesAsUTF8() + 1, true);
    foreignWindowName().copyToUTF8 (name.get(), foreignWindowName().getNumBytesAsUTF8() + 1);
    char* argv[] = {program, nameOption, name.get(), text, nullptr};
    if (posix_spawn (&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < until)
    {
        if (refocusForeignWindow())
            return (int) pid;
        juce::Thread::sleep (20);
    }
    endForeignWindow ((int) pid);
    return -1;
}

void endForeignWindow (int pid)
{
    if (pid <= 0)
        return;
    kill ((pid_t) pid, SIGTERM);
    int status = 0;
    waitpid ((pid_t) pid, &status, 0);
}
} // namespace VirodadTest
