#pragma once

// Symbolised stack text outside a signal handler: the start-up watchdog's
// report and tests. Frame lines read "i: module!symbol + 0xd (module+0xoffset)".

#include <juce_core/juce_core.h>

namespace CrashReporter
{
juce::String formatStackFrames (void* const* frames, int count);

// "=== THREAD <id> ===" and the frames of every other thread but skipThreadId,
// then the count line or "(No other threads found)"; when the thread list cannot
// be read, only "Failed to create thread snapshot. Error: <errno>".
// captured is false when another capture held the threads for too long.
juce::String captureOtherThreadStacks (int skipThreadId, bool& captured);
} // namespace CrashReporter
