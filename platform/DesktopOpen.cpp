/*
 * Runs the opener as a child process, kept in a static list until a later call finds it finished.
 */
#include "platform/DesktopOpen.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Virodad::Platform
{
bool openWithDesktop (const juce::String& pathOrAddress, const juce::String& opener)
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> running;
    running.erase (std::remove_if (running.begin(), running.end(), [] (auto& p) { return !p->isRunning(); }),
                   running.end());
    auto process = std::make_unique<juce::ChildProcess>();
    // Flags of 0 ask for no output stream, since nothing here reads one.
    if (!process->start (juce::StringArray{opener, pathOrAddress}, 0))
        return false;
    running.push_back (std::move (process));
    return true;
}
} // namespace Virodad::Platform
