#pragma once

// The JSON documents of the test harness: the test audio device's state and
// capture, and the MIDI traffic log. Message thread; the device and the log
// are read only through their own locks.
#include "Common/MidiTrafficLog.h"
#include "remote/ControlCommandHost.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
juce::var testAudioStateToVar (const TestAudioFacts& facts);
// {"state", "channels"}: per output channel its newest samples, at most
// maxSamples (held to 0..4096), oldest first.
juce::var testAudioCaptureToVar (TestAudioAccess& device, int maxSamples);
juce::var midiTrafficEventToVar (const TestHostIo::MidiTrafficEntry& entry);
// {"count", "events"}, oldest first, from one copy of the log.
juce::var midiTrafficLogToVar();
} // namespace Virodad
