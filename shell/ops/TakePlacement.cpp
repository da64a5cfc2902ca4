/*
 * Works out where a take lands from its start, its length and the device latency, and words the
 * result for the log. Beats and seconds are converted by the caller's functions, so the song's
 * tempo changes are respected.
 */
#include "shell/ops/TakePlacement.h"

namespace Virodad
{
TakePlacement placeAudioTake (const TakePlacementInput& in)
{
    TakePlacement out;
    const int lin = juce::jmax (0, in.inputLatencySamples), lout = juce::jmax (0, in.outputLatencySamples);
    out.latencySamples = lin + lout;
    out.latencySeconds = in.sampleRate > 0.0 ? (double)out.latencySamples / in.sampleRate : 0.0;

    double x = in.startBeat;
    double z = in.beatsToSeconds (x);
    double trimBeats = 0.0;
    if (out.latencySamples >= 1)
    {
        // At 120 BPM, a take from beat 0 with 960 samples of latency at 48000 Hz gives d = -0.02:
        // it stays at beat 0 and 0.02 seconds, or 0.04 beats, are trimmed.
        const double d = z - out.latencySeconds;
        z = juce::jmax (d, 0.0);
        x = in.secondsToBeats (z);
        if (d < 0.0)
            out.trimSeconds = -d;
        if (out.trimSeconds > 0.0)
            trimBeats = out.trimSeconds / (60.0 / juce::jmax (in.tempoAt (x), 1.0));
    }
    out.startBeat = x;
    // The end is found in seconds and then converted, so a tempo change inside the take counts.
    const double length = in.secondsToBeats (juce::jmax (in.takeSeconds - out.trimSeconds, 0.0) + z) - x;
    out.lengthBeats = juce::jmax (length, 1.0);
    out.contentStartOffset = in.contentStartOffset + trimBeats;
    return out;
}

juce::String takePlacementLogLine (int trackIndex, const TakePlacement& placed, int inputLatency, int outputLatency)
{
    if (placed.latencySamples <= 0)
        return {};
    auto line = "[RECORDING] take on track " + juce::String (trackIndex) + " placed " + juce::String (placed.latencySamples)
                + " samples (" + juce::String (placed.latencySeconds * 1000.0, 1)
                + " ms) earlier than its record-start beat: device input latency "
                + juce::String (juce::jmax (0, inputLatency)) + " + output latency "
                + juce::String (juce::jmax (0, outputLatency));
    if (placed.trimSeconds > 0.0)
        line << " (start clamped to beat 0, " << juce::String (placed.trimSeconds * 1000.0, 1)
             << " ms taken off the head as a trim)";
    return line;
}

double countInMilliseconds (int numerator, int denominator, double bpm)
{
    // 6/8 at 120 BPM gives 6 x 240000 / (8 x 120) = 1500 ms.
    const double tempo = bpm > 1.0e-6 ? bpm : 120.0;
    return (double)juce::jmax (1, numerator) * 240000.0 / ((double)juce::jmax (1, denominator) * tempo);
}
} // namespace Virodad
