/*
 * Builds test input and inspects results for the effect tests: sines, state objects, a finite
 * check and a key list.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace EffectTest
{
// The phase comes from the absolute sample index, so passing block * blockSize as startSample
// continues the sine across blocks without a jump.
inline void fillSine (juce::AudioBuffer<float>& b, double frequency, double sampleRate, float amplitude,
                      double phase = 0.0, long long startSample = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i,
                         amplitude * (float)std::sin (2.0 * juce::MathConstants<double>::pi * frequency *
                                                          (double)(startSample + i) / sampleRate +
                                                      phase));
}

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The var holds a counted reference, so the object is deleted with the last var that refers to
    // it.
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// Keys keep the order they were set in, so tests can compare order too; a var that is no object
// gives an empty list.
inline juce::StringArray keysOf (const juce::var& v)
{
    juce::StringArray keys;
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}
} // namespace EffectTest
