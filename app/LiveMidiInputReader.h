#pragma once

#include "Common/MusicalTime.h"
#include "engine/Track.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

namespace Virodad
{
using MidiBlockSnapshot = Track::MidiInputAnchor;

// Timing figures of a take, logged when recording stops.
struct MidiTimingStats
{
    int64_t agedEvents = 0; // timestamped events that had an anchor: the ages measured
    double minDriverToBlockAgeMs = 0.0, maxDriverToBlockAgeMs = 0.0;
    int64_t timestampEvents = 0;
    int64_t fallbackEvents = 0;
};

struct MidiReadContext
{
    int trackSlot = 0;
    std::optional<MidiBlockSnapshot> drainSnapshot; // the drain's own, when usable
    double engineSampleRate = 0.0;
    const TempoMap* tempoMap = nullptr;
    double offsetSamples = 0.0;
    MidiTimingStats* stats = nullptr;
    // True when a mapped control takes this controller (number 0..127, channel 1..16).
    std::function<bool (int cc, int channel)> consumedByMappedControl;
    // The live recorder: track slot, message, beat position.
    std::function<void (int, const juce::MidiMessage&, double)> record;
};

// Reads every new event of the track's MIDI record ring from the cursor on
// (message thread; the ring's one reader).
void readTrackMidiInputRing (const Track& track, uint32_t& cursor, const MidiReadContext& context);

void handleCapturedMidiEvent (const MidiReadContext& context, const juce::MidiMessage& message, double beat,
                              double arrivalSeconds, const MidiBlockSnapshot& snapshot);

// The event's sample position from its block's wall-clock time, or the fallback.
double compensatedSamplePosition (const std::optional<MidiBlockSnapshot>& snapshot, double arrivalSeconds,
                                  double fallbackSamples, double offsetSamples, bool& usedFallback);
} // namespace Virodad
