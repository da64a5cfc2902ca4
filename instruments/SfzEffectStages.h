#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The five-band EQ stage of the SFZ player's master output and of its output
// groups. The EQ chain kernel belongs to the effect framework; until it
// provides one this stage keeps its settings and passes the audio unchanged.
// Bands in order: high-pass (freq, Q), three peaks (freq, gain, Q), low-pass (freq, Q).
class SfzEqStage
{
public:
    using Values = std::array<float, 13>;

    void prepare (double, int, int) {}
    void reset() {}
    void updateBands (const Values& v) { values = v; }
    void process (juce::AudioBuffer<float>&) {}
    const Values& getValues() const { return values; }

private:
    Values values {};
};
