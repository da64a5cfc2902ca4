#pragma once

// Start-up uses of the action recorder: recording requested through the
// environment, and replaying a trace given on the command line.

#include <juce_core/juce_core.h>

#include <optional>

namespace VirodadStore
{
class ActionRecorder;

inline constexpr const char* autoRecordVariable = "VIRODAD_AUTO_RECORD_ACTIONS";
inline constexpr const char* autoRecordFileName = "virodad_actions.json";

// Whether the variable asks for recording: it does whenever it exists,
// whatever its value.
bool isAutoRecordRequested (const std::optional<juce::String>& value);

// Reads the variable, logs the outcome and, when asked, records into
// "virodad_actions.json" in the current working directory. Returns whether a
// recording was started.
bool startAutoRecordingIfRequested (ActionRecorder& recorder);

// Loads and replays the trace 100 ms apart, writing progress and the outcome
// to the application log; false when the file is missing or no trace.
bool replayTraceAtStartup (ActionRecorder& recorder, const juce::File& traceFile);
} // namespace VirodadStore
