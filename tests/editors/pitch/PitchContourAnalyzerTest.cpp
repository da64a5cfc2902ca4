/*
 * Feeds synthetic signals of known pitch to the analyzer and compares its frames with the formula
 * that made the signal. Tones, a glide and a two-octave puzzle cover the tracking, while silence,
 * noise, a fade and a cancelled run cover the frames that must carry no pitch. In all of them a
 * frequency of 0 marks an unvoiced frame, so loops over frames have to deal with it before
 * converting to cents.
 */
#include "engine/pitch/PitchContourAnalyzer.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
Virodad::PitchContour analyse (const juce::AudioBuffer<float>& audio, double rate)
{
    return PitchContourAnalyzer::analyze (audio, rate, {});
}
} // namespace

TEST (PitchContourAnalyzer, SineIsTrackedWithinTwoCentsAtEachRate)
{
    struct Case
    {
        double rate;
        int window;
    };
    // The window doubles at 96 kHz and so spans roughly 43 to 46 ms at each rate. The hop stays at
    // 256 samples, which makes frames at 96 kHz lie closer together in time.
    for (const auto c : { Case { 44100.0, 2048 }, Case { 48000.0, 2048 }, Case { 96000.0, 4096 } })
    {
        SCOPED_TRACE (c.rate);
        const auto contour = analyse (synthesiseSine (c.rate, 1.0, 220.0), c.rate);
        EXPECT_EQ (contour.windowSize, c.window);
        EXPECT_EQ (contour.hopSize, 256);
        ASSERT_GT (contour.frames.size(), 50u);
        for (const auto& f : contour.frames)
        {
            ASSERT_GT (f.f0Hz, 0.0f);
            EXPECT_NEAR (centsBetween (f.f0Hz, 220.0), 0.0, 2.0);
            EXPECT_GT (f.clarity, 0.95f);
            EXPECT_NEAR (f.voicing, 0.97f, 1e-4f);
        }
    }
}

TEST (PitchContourAnalyzer, FrameCountFollowsTheWindow)
{
    // One sample short of the 2048-sample window gives no frame; exactly one window gives one.
    EXPECT_TRUE (analyse (synthesiseSine (44100.0, 2047.0 / 44100.0, 220.0), 44100.0).frames.empty());
    EXPECT_EQ (analyse (synthesiseSine (44100.0, 2048.0 / 44100.0, 220.0), 44100.0).frames.size(), 1u);
    // A zero sample rate or a buffer without channels gives an empty contour too.
    EXPECT_TRUE (analyse (juce::AudioBuffer<float> (1, 10000), 0.0).frames.empty());
    EXPECT_TRUE (analyse (juce::AudioBuffer<float>(), 44100.0).frames.empty());
}

TEST (PitchContourAnalyzer, SilenceIsUnvoiced)
{
    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    const auto contour = analyse (silence, 44100.0);
    // Silence still yields frames, so the timing survives; their level stops at a floor of -120
    // dB, where a plain logarithm of zero would be minus infinity.
    ASSERT_FALSE (contour.frames.empty());
    for (const auto& f : contour.frames)
    {
        EXPECT_EQ (f.f0Hz, 0.0f);
        EXPECT_EQ (f.voicing, 0.0f);
        EXPECT_EQ (f.levelDb, -120.0f);
    }
}

TEST (PitchContourAnalyzer, GlideIsFollowed)
{
    // 200 Hz held, then an exponential glide to 300 Hz over half a second.
    const double rate = 44100.0;
    // The exponent rises from 0 to 1 over the half second, so halfway, at 0.75 s, the pitch is 200
    // * sqrt(1.5), about 244.9 Hz.
    auto hz = [] (double t) { return t < 0.5 ? 200.0 : t < 1.0 ? 200.0 * std::pow (1.5, (t - 0.5) / 0.5) : 300.0; };
    const auto contour = analyse (synthesiseTone (rate, 1.5, hz), rate);
    int checked = 0;
    for (size_t k = 0; k < contour.frames.size(); ++k)
    {
        // A reading belongs to the middle of its window, so frame 0 stands for 1024 / 44100 s,
        // about 23 ms. Comparing it with the pitch at the window's start would show a false lag in
        // the glide.
        const double centre = (k * contour.hopSize + contour.windowSize * 0.5) / rate;
        ASSERT_GT (contour.frames[k].f0Hz, 0.0f) << k;
        EXPECT_NEAR (centsBetween (contour.frames[k].f0Hz, hz (centre)), 0.0, 10.0) << k;
        ++checked;
    }
    // 66150 samples give 251 frames; the limit keeps the loop from passing on a nearly empty
    // contour.
    EXPECT_GT (checked, 200);
}

TEST (PitchContourAnalyzer, OctaveAmbiguousToneStaysOnOneOctave)
{
    // Strong second harmonic, weak fundamental: the lag of the fundamental and
    // of its half both peak; the path must not jump between them.
    const double rate = 44100.0;
    juce::AudioBuffer<float> b (1, 44100);
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / rate, w = juce::MathConstants<double>::twoPi * 150.0 * t;
        // The factor swings between 0.2 and 1.0 three times a second, so the fundamental falls as
        // low as 0.04 against 0.5 for the second harmonic.
        const double wobble = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
        b.setSample (0, i, (float)(0.2 * wobble * std::sin (w) + 0.5 * std::sin (2 * w) + 0.1 * std::sin (3 * w)));
    }
    const auto contour = analyse (b, rate);
    double first = 0.0;
    size_t voiced = 0;
    for (const auto& f : contour.frames)
    {
        if (f.f0Hz <= 0.0f)
            continue;
        ++voiced;
        // Each voiced frame is compared with the voiced one before it, since first moves along.
        // Either octave is accepted, but a jump of 1200 cents breaks the limit of 50.
        if (first != 0.0)
        {
            EXPECT_NEAR (centsBetween (f.f0Hz, first), 0.0, 50.0);
        }
        first = f.f0Hz;
    }
    // Without this, a contour that calls the difficult frames unvoiced would pass.
    EXPECT_GT (voiced, contour.frames.size() * 8 / 10);
}

TEST (PitchContourAnalyzer, CancelKeepsLevelsButNoPitch)
{
    std::atomic<int> asked { 0 };
    float lastProgress = 0.0f;
    PitchContourAnalyzer::Params p;
    // Answers yes on the third call. The count of exactly 3 below shows that the analyzer stops
    // asking once it has been told to cancel.
    p.shouldCancel = [&] { return ++asked > 2; };
    p.progress = [&] (float v) { lastProgress = v; };
    const auto contour = PitchContourAnalyzer::analyze (synthesiseSine (44100.0, 3.0, 220.0), 44100.0, p);
    EXPECT_EQ (asked.load(), 3);
    EXPECT_LT (lastProgress, 1.0f);
    // A cancelled run returns its frames with their measured levels, and not a contour pitched
    // only up to the point of the cancel.
    ASSERT_FALSE (contour.frames.empty());
    for (const auto& f : contour.frames)
    {
        EXPECT_EQ (f.f0Hz, 0.0f);
        EXPECT_GT (f.levelDb, -20.0f);
    }
}

TEST (PitchContourAnalyzer, DecayIntoNoiseLosesItsTail)
{
    const double rate = 44100.0;
    // After half a second the level falls by 80 dB per second, so it ends 40 dB down, at an
    // amplitude of 0.005.
    auto b = synthesiseTone (rate, 1.0, [] (double) { return 220.0; },
                             [] (double t) { return t < 0.5 ? 0.5 : 0.5 * std::pow (10.0, -(t - 0.5) * 80.0 / 20.0); });
    const auto contour = analyse (b, rate);
    ASSERT_GT (contour.frames.front().f0Hz, 0.0f);
    EXPECT_EQ (contour.frames.back().f0Hz, 0.0f);
}

TEST (PitchContourAnalyzer, SummaryFlagsUnpitchedNoise)
{
    // A fixed seed gives the same noise on each run.
    juce::Random random (7);
    juce::AudioBuffer<float> noise (1, 44100);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, random.nextFloat() - 0.5f);
    EXPECT_FALSE (summarizePitchContour (analyse (noise, 44100.0)).looksPitched);
    EXPECT_TRUE (summarizePitchContour (analyse (synthesiseSine (44100.0, 1.0, 220.0), 44100.0)).looksPitched);
    // An empty contour is not reported as unpitched, since nothing was measured that could say so.
    EXPECT_TRUE (summarizePitchContour ({}).looksPitched);
}
