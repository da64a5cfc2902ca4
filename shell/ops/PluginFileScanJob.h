#pragma once

// Looks inside one plug-in file with the scanner program, behind a progress
// window with Cancel: a plug-in that crashes or hangs while it is examined
// takes only the scanner down, never the program. The rows move to the
// completion on the message thread once the worker has ended. Made with new
// and opened at once; nobody keeps a pointer to it, and it deletes itself
// after the completion.

#include "plugins/PluginDatabase.h"
#include "widgets/ThemedProgressWindow.h"

#include <atomic>
#include <functional>

namespace Virodad
{
class PluginFileScanJob final : public ThemedProgressWindow, private juce::Thread::Listener
{
public:
    using Completion = std::function<void (const PluginRows& rows, bool cancelled)>;

    PluginFileScanJob (const juce::String& pluginPath, juce::Component* parent, Completion completion);
    ~PluginFileScanJob() override;

    void run() override;
    void finished (bool cancelled) override;

    // The scanner program the jobs start; an empty file: the one that ships
    // beside the running program. Message thread.
    // Kept for tests: they run a stand-in scanner.
    static void setScannerFile (const juce::File& scanner);

private:
    void exitSignalSent() override { scanning.store (false); }

    const juce::String path;
    const juce::File scanner;
    // Cleared by Cancel (through the thread's exit signal); the scanner is
    // killed at its next poll.
    std::atomic<bool> scanning{true};
    // Written by the worker only; read in finished(), after the worker ended.
    PluginRows rows;
    Completion completion;
};

// While one lives, a load of its file takes the file as it stands, without
// a look inside: the load that follows a scan, and the start-up command line,
// which loads before the first state. Message thread.
class LoadWithoutFileScan
{
public:
    explicit LoadWithoutFileScan (const juce::String& path);
    ~LoadWithoutFileScan();
    static bool covers (const juce::String& path);

private:
    juce::String previous;
};

// The rows of a scan that name a usable plug-in, in the scanner's order.
PluginRows usablePluginRows (const PluginRows& rows);
} // namespace Virodad
