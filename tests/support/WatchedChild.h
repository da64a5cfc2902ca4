#pragma once

// A child process whose exit code survives being asked whether it still runs:
// JUCE's ChildProcess reads the status again on every isRunning() and, once the
// child has been reaped, reports 0 from then on, so a test polling it and then
// asking for the code would see success whatever the child said.

#include <juce_core/juce_core.h>

namespace VirodadTest
{
class WatchedChild
{
public:
    bool start (const juce::StringArray& arguments, int streamFlags)
    {
        return process.start (arguments, streamFlags);
    }
    bool isRunning()
    {
        if (ended)
            return false;
        if (process.isRunning())
            return true;
        ended = true;
        code = process.getExitCode();
        return false;
    }
    bool kill() { return process.kill(); }
    juce::String readAllProcessOutput() { return process.readAllProcessOutput(); }
    juce::uint32 getExitCode()
    {
        isRunning();
        return code;
    }

private:
    juce::ChildProcess process;
    bool ended = false;
    juce::uint32 code = 0;
};
} // namespace VirodadTest
