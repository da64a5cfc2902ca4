#pragma once

#include "effects/eq/ParametricEqChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The five-band EQ stage of the SFZ player's master output and of its output
// groups, run by the shared EQ chain. Values in order: high-pass (freq, Q),
// low-pass (freq, Q), then three peaks (freq, gain, Q each). Bands run
// high-pass, the three peaks, low-pass; a band at its neutral setting is off.
// prepare and reset on the message thread; updateBands and process on the
// audio thread (changed bands are rewritten in place, nothing allocates).
class SfzEqStage
{
public:
    using Values = std::array<float, 13>;

    void prepare (double sampleRate, int maximumBlockSize, int numChannels)
    {
        chain.prepare ({sampleRate > 0.0 ? sampleRate : 44100.0, (juce::uint32)std::max (1, maximumBlockSize),
                        (juce::uint32)std::max (1, numChannels)});
        chain.setSettings (toSettings (values));
    }
    void reset() { chain.reset(); }
    void updateBands (const Values& v) noexcept
    {
        values = v;
        chain.updateSettings (toSettings (v));
    }
    void process (juce::AudioBuffer<float>& buffer) noexcept { chain.process (buffer); }
    const Values& getValues() const { return values; }

    // The frequency range of the controls: a high-pass at the bottom, a
    // low-pass at the top and a flat peak are off, so the default EQ is
    // transparent.
    static constexpr float lowestFrequency = 20.0f, highestFrequency = 20000.0f;

    static EqChainSettings toSettings (const Values& v) noexcept
    {
        EqChainSettings s;
        s.bandCount = 5;
        s.bands[0] = {0, v[0], v[1], 0.0f, v[0] > lowestFrequency};
        for (size_t p = 0; p < 3; ++p)
            s.bands[1 + p] = {2, v[4 + 3 * p], v[6 + 3 * p], v[5 + 3 * p], v[5 + 3 * p] != 0.0f};
        s.bands[4] = {1, v[2], v[3], 0.0f, v[2] < highestFrequency};
        return s;
    }

private:
    Values values{20.0f, 0.707f, 20000.0f, 0.707f, 200.0f, 0.0f, 0.707f, 1000.0f, 0.0f, 0.707f, 4000.0f, 0.0f, 0.707f};
    ParametricEqChain chain;
};
