// Linked into every fuzz target: its log, JUCE's logger included, never goes
// into the user's log nor over the fuzzer's own output. Readers log a line for
// most damaged inputs, and a file opened for each line cost some targets more
// than their reader, so the log is kept only where VIRODAD_FUZZ_LOG names a
// file (to replay a finding with its log).

#include "Common/AppLog.h"

#include <cstdlib>

namespace
{
const bool logPlaced = []
{
    const char* const wanted = std::getenv ("VIRODAD_FUZZ_LOG");
    // No file: each entry is dropped before anything is opened.
    Virodad::AppLog::setLogFile (wanted != nullptr && *wanted != 0
                                     ? juce::File::getCurrentWorkingDirectory().getChildFile (wanted)
                                     : juce::File());
    Virodad::AppLog::setEcho (Virodad::AppLog::Echo::none);
    Virodad::AppLog::install();
    std::atexit ([] { Virodad::AppLog::uninstall(); });
    return true;
}();
} // namespace
