// Linked into every fuzz target: its log goes beside the executable, never
// into the user's log, and is not echoed over the fuzzer's own output.

#include "Common/AppLog.h"

namespace
{
const bool logPlaced = []
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    Virodad::AppLog::setLogFile (
        self.getParentDirectory().getChildFile ("fuzz-logs").getChildFile (self.getFileNameWithoutExtension() + ".log"));
    Virodad::AppLog::setEcho (Virodad::AppLog::Echo::none);
    return true;
}();
} // namespace
