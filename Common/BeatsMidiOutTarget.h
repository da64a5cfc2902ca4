#pragma once

#include <juce_core/juce_core.h>

// Where a drum track's pattern plays its notes besides its own voices: a MIDI
// output device or another track. Kept inside the track's "beatsEngineState"
// ("midiOutTargetKind", "midiOutTargetId", "midiOutTargetName",
// "midiOutChannel"; older states name a device as "midiOutDeviceId" and
// "midiOutDeviceName").
namespace Virodad
{
struct BeatsMidiOutTarget
{
    enum Kind : int
    {
        none = 0,
        device = 1,
        track = 2
    };

    int kind = none;
    juce::String targetId; // the device id, or the target track's trackUid
    juce::String targetName;
    int channel = 10; // 1..16

    bool isSet() const noexcept { return kind != none && targetId.isNotEmpty(); }
};

BeatsMidiOutTarget readBeatsMidiOutTarget (const juce::var& beatsEngineState);
// The state without any MIDI-out target (a clone; a non-object comes back as it is).
juce::var clearBeatsMidiOutTarget (const juce::var& beatsEngineState);
} // namespace Virodad
