/*
 * Connects the recorder to program start-up. One path turns the presence of an environment
 * variable into a recording in the working directory, the other loads a trace and replays it,
 * blocking the caller until the last action is dispatched.
 */
#include "store/recorder/AutoRecord.h"

#include "Common/AppLog.h"
#include "store/recorder/ActionRecorder.h"

#include <cstdlib>

namespace VirodadStore
{
bool isAutoRecordRequested (const std::optional<juce::String>& value)
{
    return value.has_value();
}

bool startAutoRecordingIfRequested (ActionRecorder& recorder)
{
    std::optional<juce::String> value;
    // An unset variable gives null and leaves the value empty. A variable set to "0" or to nothing
    // still holds a string, so it starts a recording.
    if (const auto* raw = std::getenv (autoRecordVariable))
        value = juce::String::fromUTF8 (raw);

    if (!isAutoRecordRequested (value))
    {
        Virodad::AppLog::write ("Action auto-recording disabled (set VIRODAD_AUTO_RECORD_ACTIONS=1 to enable).");
        return false;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (autoRecordFileName);
    Virodad::AppLog::write ("Action auto-recording enabled via VIRODAD_AUTO_RECORD_ACTIONS: " + file.getFullPathName());
    return recorder.startRecording (file);
}

bool replayTraceAtStartup (ActionRecorder& recorder, const juce::File& traceFile)
{
    Virodad::AppLog::write ("Starting action replay...");

    if (!traceFile.existsAsFile() || !recorder.loadFromFile (traceFile))
    {
        Virodad::AppLog::write ("Action replay failed - check file path: " + traceFile.getFullPathName());
        return false;
    }

    // The index counts from zero and includes the initial state, which reports no progress, so a
    // usual trace of four entries logs 2/4 first.
    recorder.replayWithProgress (
        100, [] (const Action&, int index, int count)
        { Virodad::AppLog::write ("Replaying action " + juce::String (index + 1) + "/" + juce::String (count)); });

    Virodad::AppLog::write ("Action replay completed successfully");
    return true;
}
} // namespace VirodadStore
