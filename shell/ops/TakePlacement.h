#pragma once

// Where a recorded audio take lands: the device's input and output latency
// move it earlier; a take that would start before beat 0 keeps beat 0 and
// loses the head as a trim (a larger content start offset). And how long a
// one-bar count-in lasts. Free functions over plain values.

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
struct TakePlacementInput
{
    double startBeat = 0.0;          // the take clip's record-start beat
    double contentStartOffset = 0.0; // beats
    double takeSeconds = 0.0;        // captured samples / rate
    double sampleRate = 0.0;
    int inputLatencySamples = 0, outputLatencySamples = 0;
    std::function<double (double)> beatsToSeconds, secondsToBeats, tempoAt;
};

struct TakePlacement
{
    double startBeat = 0.0, lengthBeats = 1.0, contentStartOffset = 0.0;
    int latencySamples = 0;
    double latencySeconds = 0.0, trimSeconds = 0.0;
};

TakePlacement placeAudioTake (const TakePlacementInput& in);

// "[RECORDING] take on track ... placed ... earlier ..."; empty without latency.
juce::String takePlacementLogLine (int trackIndex, const TakePlacement& placed, int inputLatency, int outputLatency);

// One bar in milliseconds: numerator x 240000 / (denominator x BPM).
double countInMilliseconds (int numerator, int denominator, double bpm);
} // namespace Virodad
