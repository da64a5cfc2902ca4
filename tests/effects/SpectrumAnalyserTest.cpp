/*
 * Feeds sine blocks to the spectrum analyser and reads its bands back through copyBins. That call
 * is also what keeps the analysis running, so most tests poll once before they push anything. The
 * tests cover band edges, start and stop of the analysis, decay, mono input and behaviour on the
 * audio thread. A final test compares the FFT with a directly computed transform.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/eq/SpectrumAnalyser.h"

#include <gtest/gtest.h>

namespace
{
// Pushes `blocks` blocks of 512 samples of a sine (or silence when amplitude is 0).
void push (SpectrumAnalyser& a, int blocks, double hz, float amplitude, int channels = 2, double rate = 48000.0)
{
    juce::AudioBuffer<float> b (channels, 512);
    for (int i = 0; i < blocks; ++i)
    {
        // Passing the block's first sample index lets the sine run on without a jump between the
        // blocks of one call.
        EffectTest::fillSine (b, hz, rate, amplitude, 0.0, i * 512LL);
        a.pushBlock (b);
    }
}

int loudestBand (const float* bins)
{
    return (int)(std::max_element (bins, bins + SpectrumAnalyser::numBins) - bins);
}
} // namespace

TEST (SpectrumAnalyser, BandEdgesFollowTheRate)
{
    SpectrumAnalyser a;
    a.prepare (96000.0);
    EXPECT_FLOAT_EQ (a.lowerEdge (0), 40.0f);
    EXPECT_NEAR (a.upperEdge (95), 18000.0f, 0.01f);
    a.prepare (22050.0);
    EXPECT_NEAR (a.upperEdge (95), 11025.0f, 0.01f);
    // The bands are evenly spaced in pitch, so the edge after 48 of 96 bands is the geometric mean
    // of both ends, about 664 Hz. The top edge is 18000 Hz or half the rate, whichever is lower.
    EXPECT_NEAR (a.upperEdge (47), std::sqrt (40.0f * 11025.0f), 0.01f);
}

TEST (SpectrumAnalyser, OnlyWhilePolled)
{
    SpectrumAnalyser a;
    a.prepare (48000.0);
    float bins[96];
    push (a, 20, 1000.0, 0.5f);
    // This poll returns false but switches the analysis on for the blocks that follow.
    EXPECT_FALSE (a.copyBins (bins)) << "nothing analysed before the first poll";
    // Every second block of 512 is used, so 8 blocks fill the 2048-sample FIFO.
    push (a, 7, 1000.0, 0.5f);
    EXPECT_FALSE (a.copyBins (bins));
    push (a, 1, 1000.0, 0.5f);
    ASSERT_TRUE (a.copyBins (bins));
    // 1 kHz lies in the band whose edges enclose it.
    const int band = loudestBand (bins);
    // With edges from 40 to 18000 Hz a band is about 6.6 percent wide, so the 3 percent margin is
    // less than half a band.
    EXPECT_LE (a.lowerEdge (band), 1000.0f * 1.03f);
    EXPECT_GE (a.upperEdge (band), 1000.0f / 1.03f);
    EXPECT_GT (bins[band], 0.6f);
    EXPECT_LT (bins[0], bins[band] - 0.2f);

    // 128 blocks after the last poll the analysis stops.
    a.reset();
    push (a, 128, 1000.0, 0.5f);
    // Clears what was analysed before the stop without counting as a poll. The 16 blocks that
    // follow would fill the FIFO twice if the analysis still ran.
    a.reset();
    push (a, 16, 1000.0, 0.5f);
    EXPECT_FALSE (a.copyBins (bins));
}

TEST (SpectrumAnalyser, SilenceDecaysEachAnalysisBy085)
{
    SpectrumAnalyser a;
    a.prepare (48000.0);
    float bins[96], after[96];
    a.copyBins (bins);
    push (a, 8, 1000.0, 0.5f);
    ASSERT_TRUE (a.copyBins (bins));
    const int band = loudestBand (bins);
    // Eight blocks make exactly one more analysis, hence a single factor of 0.85.
    push (a, 8, 0.0, 0.0f);
    ASSERT_TRUE (a.copyBins (after));
    EXPECT_FLOAT_EQ (after[band], bins[band] * 0.85f);
}

TEST (SpectrumAnalyser, MonoBuffersUseTheirOnlyChannel)
{
    SpectrumAnalyser a;
    a.prepare (48000.0);
    float bins[96];
    a.copyBins (bins);
    push (a, 8, 5000.0, 0.5f, 1);
    ASSERT_TRUE (a.copyBins (bins));
    const int band = loudestBand (bins);
    EXPECT_LE (a.lowerEdge (band), 5000.0f * 1.03f);
    EXPECT_GE (a.upperEdge (band), 5000.0f / 1.03f);
}

TEST (SpectrumAnalyser, PushNeitherAllocatesNorLocks)
{
    SpectrumAnalyser a;
    a.prepare (48000.0);
    float bins[96];
    // Without this poll pushBlock would skip the analysis and the check would prove little.
    a.copyBins (bins);
    juce::AudioBuffer<float> b (2, 512);
    EffectTest::fillSine (b, 300.0, 48000.0, 0.5f);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int i = 0; i < 40; ++i)
            a.pushBlock (b);
        // Copied out while the checker is alive, so that the expectation and its message text stay
        // outside the watched span.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}

TEST (RealtimeFft, MatchesADirectTransform)
{
    // Order 4 means 16 points. The extra 1 at index 3 reaches every bin with a different phase,
    // which exposes bins in the wrong order.
    RealtimeFft fft (4);
    std::complex<float> data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = {std::cos (0.3f * (float)i) + (i == 3 ? 1.0f : 0.0f), 0.0f};
    std::complex<double> expected[16];
    for (int k = 0; k < 16; ++k)
        for (int i = 0; i < 16; ++i)
            expected[k] +=
                (double)data[i].real() * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k * i / 16.0);
    fft.forward (data);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_NEAR (data[k].real(), expected[k].real(), 1e-4) << k;
        EXPECT_NEAR (data[k].imag(), expected[k].imag(), 1e-4) << k;
    }
}
