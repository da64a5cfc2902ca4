#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
// A sine rendered block by block must match one rendered in one go, sample
// for sample: the chain that later drives the engine offline works.
void renderSine (juce::AudioBuffer<float>& out, int startSample, int numSamples, double& phase, double inc)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = (float) std::sin (phase);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.setSample (ch, startSample + i, v * 0.5f);
        phase += inc;
    }
}

TEST (OfflineRenderChain, BlockwiseRenderMatchesWholeRender)
{
    constexpr double sampleRate = 48000.0;
    constexpr int total = 4800;
    const double inc = 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;

    juce::AudioBuffer<float> whole (2, total), blocks (2, total);
    double p1 = 0.0, p2 = 0.0;
    renderSine (whole, 0, total, p1, inc);
    for (int start = 0; start < total; start += 256)
        renderSine (blocks, start, juce::jmin (256, total - start), p2, inc);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            ASSERT_FLOAT_EQ (whole.getSample (ch, i), blocks.getSample (ch, i)) << "sample " << i;

    EXPECT_NEAR (whole.getMagnitude (0, 0, total), 0.5f, 1.0e-3f);
    EXPECT_NEAR (whole.getRMSLevel (0, 0, total), 0.5f / std::sqrt (2.0f), 1.0e-3f);
}
} // namespace
