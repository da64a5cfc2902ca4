#include "TestSignals.h"

#include "effects/dsp/FastMath.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/TubeEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using EffectTest::object;

namespace
{
constexpr double rate = 48000.0;

// Half a second (188 blocks) of decaying chords with noise, hot enough to drive every model hard.
juce::AudioBuffer<float> programme (float level)
{
    juce::AudioBuffer<float> b (2, 128 * 188);
    juce::Random random (3);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = (i % 6000) / rate;
        const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate) +
                            0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 2750.0 * i / rate);
        const float v = level * (float)(std::exp (-t * 5.0) * tone);
        b.setSample (0, i, v + 0.02f * (random.nextFloat() - 0.5f));
        b.setSample (1, i, -0.8f * v + 0.02f * (random.nextFloat() - 0.5f));
    }
    return b;
}

template <typename Processor> juce::AudioBuffer<float> render (const juce::var& state, bool exact, float level)
{
    Processor p;
    p.setExactShapingForTesting (exact);
    p.setState (state);
    p.prepareToPlay (rate, 128);
    auto b = programme (level);
    for (int start = 0; start < b.getNumSamples(); start += 128)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 128);
        p.applyPendingState();
        p.processBlock (view);
    }
    return b;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}
} // namespace

TEST (FastMath, ArrayFormsKeepTheScalarAccuracy)
{
    // Odd lengths so that both the four-lane part and the tail are measured.
    std::vector<float> x, z;
    for (float v = -12.0f; v <= 12.0f; v += 3.7e-5f)
        x.push_back (v);
    for (float v = -60.0f; v <= 60.0f; v += 1.3e-4f)
        z.push_back (v);
    auto tanhOut = x, softOut = z;
    FastMath::tanh (tanhOut.data(), (int)tanhOut.size());
    FastMath::softPlus (softOut.data(), (int)softOut.size());
    double worstTanh = 0.0, worstSoft = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        worstTanh = std::max (worstTanh, std::abs ((double)tanhOut[i] - std::tanh ((double)x[i])));
    for (size_t i = 0; i < z.size(); ++i)
        worstSoft = std::max (worstSoft, std::abs ((double)softOut[i] - std::log1p (std::exp ((double)z[i]))));
    EXPECT_LT (worstTanh, 5.0e-7);
    EXPECT_LT (worstSoft, 2.0e-6);
}

TEST (SaturationAccuracy, OverdriveStaysWithinTenMillionthsOfTheExactForm)
{
    // Every model at full drive and +12 dB output: the fast tanh moves no
    // output sample by more than 1e-5 (-100 dBFS; 6e-6 measured).
    for (int model = 0; model < 5; ++model)
    {
        const auto state = object ({{"model", model}, {"drive", 1.0}, {"tone", 0.8}, {"gainDb", 12.0}});
        const auto fast = render<OverdriveEffectProcessor> (state, false, 0.9f);
        const auto exact = render<OverdriveEffectProcessor> (state, true, 0.9f);
        EXPECT_LT (largestDifference (fast, exact), 1.0e-5f) << "model " << model;
        EXPECT_GT (exact.getMagnitude (0, 0, exact.getNumSamples()), 0.1f) << "model " << model;
        EXPECT_TRUE (EffectTest::allFinite (fast));
    }
}

TEST (SaturationAccuracy, TubeStaysWithinThreeMillionthsOfTheExactForm)
{
    // Full drive and sag, loud and quiet (where the make-up gain of up to x10
    // magnifies the curve's error): no output sample moves by more than 3e-6
    // (-110 dBFS; 1e-6 measured).
    for (int model = 1; model < 5; ++model)
        for (float level : {0.9f, 0.05f})
        {
            const auto state = object ({{"model", model}, {"drive", 1.0}, {"sag", 1.0}, {"presence", 0.8}});
            const auto fast = render<TubeEffectProcessor> (state, false, level);
            const auto exact = render<TubeEffectProcessor> (state, true, level);
            EXPECT_LT (largestDifference (fast, exact), 3.0e-6f) << "model " << model << " level " << level;
            EXPECT_TRUE (EffectTest::allFinite (fast));
        }
}
