#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

// Generated test audio: a tone whose frequency and level follow functions of
// time, integrated so glides and vibrato stay phase-continuous.
inline juce::AudioBuffer<float> synthesiseTone (double rate, double seconds, std::function<double (double)> hzAt,
                                                std::function<double (double)> gainAt = {}, int channels = 1)
{
    const int n = (int)std::lround (rate * seconds);
    juce::AudioBuffer<float> b (channels, n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double hz = hzAt (t);
        const double g = gainAt ? gainAt (t) : 0.5;
        // A few harmonics so the voice is not a bare sine.
        const float v = hz > 0.0 ? (float)(g * (0.7 * std::sin (phase) + 0.2 * std::sin (2 * phase) + 0.1 * std::sin (3 * phase))) : 0.0f;
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, v);
        phase += juce::MathConstants<double>::twoPi * hz / rate;
        if (phase > 1e6)
            phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
    }
    return b;
}

inline juce::AudioBuffer<float> synthesiseSine (double rate, double seconds, double hz, float gain = 0.5f)
{
    const int n = (int)std::lround (rate * seconds);
    juce::AudioBuffer<float> b (1, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, gain * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}

inline double centsBetween (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}
