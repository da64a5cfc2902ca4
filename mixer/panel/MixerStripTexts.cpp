/*
 * Formats the readings of the input level bar and the delay bar from the values passed in.
 */
#include "mixer/panel/MixerStripTexts.h"

#include "mixer/MixerViewModel.h"

#include <algorithm>
#include <cmath>

namespace Virodad::Mixer
{
juce::String inputLevelText (float level)
{
    // A level of 0.5 reads "-40.0 dB" and 1 reads "20.0 dB", while the lowest half decibel reads
    // "-inf".
    const double db = (double)level * 120.0 - 100.0;
    if (db <= -99.5)
        return "-inf";
    const double shown = std::round (db * 10.0) / 10.0;
    return juce::String (shown == 0.0 ? 0.0 : shown, 1) + " dB"; // never "-0.0"
}

juce::String delayBarText (const ChannelVM& c, double sampleRate, std::pair<int, int> deviceLatency)
{
    // The floor of 1 avoids a division by zero when no sample rate is set.
    const double rate = std::max (sampleRate, 1.0);
    const auto ms = [rate] (double samples) { return juce::String (samples / rate * 1000.0, 1); };
    if (c.isMaster)
    {
        const double total = (double)deviceLatency.first + deviceLatency.second + c.compensationSamples
                             + c.chainLatencySamples;
        auto text = "RT " + ms (total) + "ms";
        if (c.compensationSamples > 0)
            text << " (PDC " << ms (c.compensationSamples) << ")";
        return text;
    }
    // At 48000 Hz, 480 samples read "10.0ms / 480smp"; compensation of 96 samples puts "PDC 2.0 +
    // " in front.
    auto text = ms (c.delaySamples) + "ms / " + juce::String (c.delaySamples) + "smp";
    if (c.compensationSamples > 0)
        text = "PDC " + ms (c.compensationSamples) + " + " + text;
    return text;
}
} // namespace Virodad::Mixer
