#pragma once

// The controller target of a MIDI message: one text id per kind of controller
// data ("instrument:midi:modwheel", "instrument:midi:cc:<n>",
// "instrument:midi:pitch", "instrument:midi:aftertouch",
// "instrument:midi:poly_aftertouch:<note>") and its value as 0..1. The ids
// name clip-automation lanes and mapped controls alike; the channel plays no
// part. Which of them hold steps: `isMidiControllerAutomationTarget`
// (Common/TargetKeys.h). Any thread.

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// True, with both outputs filled, for a control change, pitch bend, channel
// pressure or polyphonic aftertouch; false and untouched for anything else.
bool controllerTargetFromMidi (const juce::MidiMessage& message, juce::String& targetId, float& value);

// The same test without the outputs: a status check only, for the MIDI thread.
inline bool hasControllerTarget (const juce::MidiMessage& m) noexcept
{
    return m.isController() || m.isPitchWheel() || m.isChannelPressure() || m.isAftertouch();
}
} // namespace Virodad
