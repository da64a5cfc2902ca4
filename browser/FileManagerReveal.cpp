#include "browser/FileManagerReveal.h"

#include "platform/DesktopOpen.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace Virodad::FileManagerReveal
{
namespace
{
constexpr int callTimeoutMs = 5000;

int runProgram (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;
    if (!process.start (arguments, 0))
        return -1;
    if (!process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }
    return (int) process.getExitCode();
}

// One worker for every request, so clicks in a row never start a crowd of
// threads. A job holds only a path and the seams, never a component, and hands
// its fallback back to the message thread; at exit the pool waits for a
// running job at most as long as one call may take.
juce::ThreadPool& worker()
{
    static juce::ThreadPool pool (1);
    return pool;
}
} // namespace

juce::String fileUri (const juce::File& file)
{
    juce::String out ("file://");
    for (auto* p = reinterpret_cast<const unsigned char*> (file.getFullPathName().toRawUTF8()); *p != 0; ++p)
    {
        const auto c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            out << juce::String::charToString ((juce::juce_wchar) c);
        else
            out << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

juce::StringArray showItemsCall (const juce::File& file)
{
    // A percent-encoded address holds no comma, which dbus-send would take as a list separator.
    return {"dbus-send",
            "--session",
            "--print-reply",
            "--reply-timeout=" + juce::String (callTimeoutMs),
            "--dest=org.freedesktop.FileManager1",
            "--type=method_call",
            "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + fileUri (file),
            "string:"};
}

void show (const juce::File& target, Runner run, Opener open)
{
    if (!run)
        run = runProgram;
    if (!open)
        open = [] (const juce::String& folder) { Platform::openWithDesktop (folder); };
    if (target.isDirectory())
    {
        open (target.getFullPathName());
        return;
    }
    worker().addJob ([target, run = std::move (run), open = std::move (open)]
    {
        if (run (showItemsCall (target), callTimeoutMs + 1000) == 0)
            return;
        const auto folder = target.getParentDirectory().getFullPathName();
        juce::MessageManager::callAsync ([open, folder] { open (folder); });
    });
}
} // namespace Virodad::FileManagerReveal
