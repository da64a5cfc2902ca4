/*
 * Compares the staged convolution with a single JUCE convolution on the same noise response and
 * input. Both get the response of the file, process the same blocks in place, and must agree
 * sample by sample within a small part of the peak. The cases vary channel count, response length,
 * file rate and block pattern.
 */
#include "effects/dsp/StagedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A decaying noise response with leading silence, as a file holds it.
juce::AudioBuffer<float> noiseResponse (int channels, int length, int silentLead)
{
    juce::AudioBuffer<float> b (channels, silentLead + length);
    b.clear();
    juce::Random random (7);
    // One generator serves the channels in turn, so they differ and a swap would show. The level
    // falls to exp (-3), about 5 percent, at the end.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, silentLead + i, (random.nextFloat() - 0.5f) * (float)std::exp (-3.0 * i / length));
    return b;
}

// One response and the way it is played. No entry in blocks may exceed blockSize, the maximum that
// prepare is told.
struct Case
{
    const char* name;
    int channels, length;
    double fileRate;
    int blockSize;
    std::vector<int> blocks; // the sizes played in turn
};

// The stages against one JUCE convolution with a 256-sample head given the file's response as it stands.
TEST (StagedConvolution, EqualsOneConvolutionOfTheWholeResponseWithinRounding)
{
    const Case cases[] = {
        {"2 s stereo at the processing rate", 2, 96000, 48000.0, 128, {128}},
        {"mono at 44.1 kHz, uneven blocks", 1, 30000, 44100.0, 128, {37, 128, 1, 90, 128, 64}},
        {"shorter than the head's span", 2, 3000, 48000.0, 256, {256, 100}},
        {"blocks too long for later stages", 2, 30000, 48000.0, 8192, {8192, 5000}},
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = noiseResponse (c.channels, c.length, 300);
        const juce::dsp::ProcessSpec spec{rate, (juce::uint32)c.blockSize, 2};

        // Declared before the convolution that uses it, so it is destroyed after it.
        juce::dsp::ConvolutionMessageQueue queue;
        juce::dsp::Convolution reference (juce::dsp::Convolution::NonUniform{256}, queue);
        // The loader takes over its buffer, so it gets a copy and file stays usable below. Loading
        // before prepare makes the response active from the first block. Trimming and normalising
        // happen here, so conditionedResponse must do the same for the outputs to match.
        reference.loadImpulseResponse (juce::AudioBuffer<float> (file), c.fileRate, juce::dsp::Convolution::Stereo::yes,
                                       juce::dsp::Convolution::Trim::yes, juce::dsp::Convolution::Normalise::yes);
        reference.prepare (spec);
        reference.reset();
        StagedConvolution staged (conditionedResponse (file, c.fileRate, rate));
        staged.prepare (spec);

        const int total = c.length + 20000;
        juce::AudioBuffer<float> input (2, total), expected (2, total), actual (2, total);
        juce::Random random (3);
        // Bursts of 4000 noisy samples followed by 5000 silent ones, so the response's tail is
        // also heard alone.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                input.setSample (ch, i, i % 9000 < 4000 ? random.nextFloat() * 2.0f - 1.0f : 0.0f);
        expected.makeCopyOf (input);
        actual.makeCopyOf (input);
        for (int at = 0, k = 0; at < total; ++k)
        {
            // Cycles through the block sizes and shortens the last block to fit: 116000 samples in
            // blocks of 128 end with one of 32.
            const int n = std::min (c.blocks[(size_t)k % c.blocks.size()], total - at);
            juce::dsp::AudioBlock<float> e (expected.getArrayOfWritePointers(), 2, (size_t)at, (size_t)n);
            juce::dsp::AudioBlock<float> a (actual.getArrayOfWritePointers(), 2, (size_t)at, (size_t)n);
            reference.process (juce::dsp::ProcessContextReplacing<float> (e));
            staged.process (juce::dsp::ProcessContextReplacing<float> (a));
            at += n;
        }
        const float peak = expected.getMagnitude (0, total);
        // Against a nearly silent reference the relative limit below would say little.
        ASSERT_GT (peak, 0.01f);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                worst = std::max (worst, std::abs (actual.getSample (ch, i) - expected.getSample (ch, i)));
        // The limit is 100 dB below the peak, for example 5e-6 for a peak of 0.5.
        EXPECT_LT (worst, peak * 1.0e-5f) << "peak " << peak;
    }
}
} // namespace
