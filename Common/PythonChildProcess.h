#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace Virodad
{
// Runs one interpreter command as a child process on the calling worker
// thread. Python is never loaded into this process: pip, the separation
// package and the singing runtime all run through here or beside it.
class PythonChildProcess
{
public:
    using OutputCallback = std::function<void (const juce::String&)>;
    using CancelPredicate = std::function<bool()>;

    // Marker texts, sent to the output callback only.
    static constexpr const char* heartbeatMarker = "[process still running]";
    static constexpr const char* cancelMarker = "[process cancellation requested]";

    // command: the interpreter's full path, then one argument per element.
    // Returns true when the child was started, whatever its exit code; false
    // with exit code -1 and "Failed to start command:\n..." otherwise. On
    // cancel the exit code is the child's, -1 where that is 0, and the output
    // ends with "\nCancelled by user.". Blocks; never on the message thread.
    static bool run (const juce::StringArray& command, juce::String& output, int32_t& exitCode,
                     OutputCallback onOutput = {}, CancelPredicate shouldCancel = {});

    // The same, with variables added to (or replacing those of) the inherited
    // environment for this child only.
    static bool run (const juce::StringArray& command, const juce::StringPairArray& extraEnvironment,
                     juce::String& output, int32_t& exitCode, OutputCallback onOutput = {},
                     CancelPredicate shouldCancel = {});
};

// A child's output bytes as well-formed text, as every parse of it needs:
// malformed UTF-8 becomes U+FFFD, and so does a zero byte, which would
// otherwise end the text. Any thread.
juce::String childOutputText (const char* data, std::size_t size);

// "STATUS: text" of the system's own scripts: the overlay's detail line.
std::optional<juce::String> parseStatusLine (const juce::String& line);
// "PROGRESS: n" of the scripts, or a leading "37%" of a progress bar library.
// Not range-checked: callers clamp to 0..100.
std::optional<int32_t> parseProgressLine (const juce::String& line);

// Documents/Virodad/PythonPackages, where pip installs with "--target"
// (not created here).
juce::File userPythonPackagesFolder();
// Puts that folder's full path into this process's environment as
// VIRODAD_USER_PY_PACKAGES, so every child started later inherits it.
void exportUserPythonPackagesPath();
} // namespace Virodad
