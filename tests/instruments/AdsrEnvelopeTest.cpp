/*
 * Checks the envelope by counting samples: each test sets times in seconds, triggers a note, steps
 * level by level and compares the stage lengths and levels with values worked out from the sample
 * rate. Level and stage carry over from call to call, so the sample rate, curve and parameters are
 * set before noteOn, and noteOff follows once the wanted stage is reached. The last test drives
 * two equally seeded envelopes side by side, one level at a time and in runs, and demands
 * identical output.
 */
#include "instruments/AdsrEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// At this rate times turn into round counts: 0.01 s is 441 samples and 0.5 s is 22050.
AdsrEnvelope envelopeAt44100()
{
    AdsrEnvelope e;
    e.setSampleRate (44100.0);
    return e;
}
} // namespace

TEST (AdsrEnvelopeTest, DefaultAttackTakes441SamplesThenDecaysTowardsSustain)
{
    auto e = envelopeAt44100();
    e.noteOn();
    double level = 0.0;
    int samples = 0;
    // The cap of 1000 turns an attack that never ends into a failed count instead of a hang.
    while (e.getStage() == AdsrEnvelope::attack && samples < 1000)
    {
        level = e.nextSample();
        ++samples;
    }
    EXPECT_NEAR (samples, 441, 1);
    EXPECT_EQ (level, 1.0);
    const double next = e.nextSample();
    // One exponential step from 1.0 towards the sustain of 0.7. 13230 is 0.3 s at 44100 Hz, so the
    // step is about 0.3 / 13230 and the level lands near 0.9999773.
    EXPECT_NEAR (next, 1.0 + (0.7 - 1.0) * (1.0 - std::exp (-1.0 / 13230.0)), 1e-12);
}

TEST (AdsrEnvelopeTest, ZeroAttackReachesPeakInOneSample)
{
    auto e = envelopeAt44100();
    e.setParameters (0.0f, 0.3f, 0.7f, 0.3f);
    e.noteOn();
    EXPECT_EQ (e.nextSample(), 1.0);
    EXPECT_EQ (e.getStage(), AdsrEnvelope::decay);
}

TEST (AdsrEnvelopeTest, ExponentialReleaseFallsToIdleInReleaseTime)
{
    auto e = envelopeAt44100();
    e.setCurve (1);
    // With no attack, no decay and full sustain, ten samples are enough to hold level 1.0, so the
    // release is measured over the full range.
    e.setParameters (0.0f, 0.0f, 1.0f, 1.0f);
    e.noteOn();
    for (int i = 0; i < 10; ++i)
        e.nextSample();
    e.noteOff();
    int samples = 0;
    while (!e.isIdle() && samples < 100000)
    {
        e.nextSample();
        ++samples;
    }
    EXPECT_NEAR (samples, 44100, 2);
    // Exact on purpose: idle must mean a level of zero, not a small remainder.
    EXPECT_EQ (e.getLevel(), 0.0);
}

TEST (AdsrEnvelopeTest, LinearCurveIsStraight)
{
    auto e = envelopeAt44100();
    e.setCurve (2);
    e.setParameters (0.0f, 1.0f, 0.5f, 0.5f);
    e.noteOn();
    e.nextSample(); // peak
    double halfway = 0.0;
    int samples = 0;
    while (e.getStage() == AdsrEnvelope::decay)
    {
        const double v = e.nextSample();
        // The peak was taken before the count began, so sample 22050 is half of the 1 s decay:
        // halfway from 1.0 to 0.5 is 0.75.
        if (++samples == 22050)
            halfway = v;
    }
    EXPECT_NEAR (samples, 44100, 1);
    EXPECT_NEAR (halfway, 0.75, 1e-6);
    // The release time covers the drop from the held level, so 0.5 to zero takes the whole 0.5 s,
    // not half of it.
    e.noteOff();
    samples = 0;
    while (!e.isIdle())
    {
        e.nextSample();
        ++samples;
    }
    EXPECT_NEAR (samples, 22050, 5); // stops at 1e-4, about two steps early
}

TEST (AdsrEnvelopeTest, ParameterEdges)
{
    AdsrEnvelope e;
    // Rates of zero or below must leave 44100, since stage lengths are worked out from the rate.
    e.setSampleRate (-5.0);
    EXPECT_EQ (e.getSampleRate(), 44100.0);
    e.setSampleRate (0.0);
    EXPECT_EQ (e.getSampleRate(), 44100.0);
    e.setParameters (-1.0f, 0.2f, 1.5f, 0.1f);
    EXPECT_EQ (e.getAttack(), 0.0f);
    EXPECT_EQ (e.getSustain(), 1.0f);
    e.noteOff();
    EXPECT_TRUE (e.isIdle());
    e.nextSample();
    EXPECT_TRUE (e.isIdle());
}

TEST (AdsrEnvelopeTest, SeedZeroMatchesDefaultSeed)
{
    AdsrEnvelope a, b;
    a.seedVariation (0);
    // Zero is a fixed point of xorshift: every shift and xor of it gives zero again. A zero seed
    // therefore has to stand for a nonzero one.
    b.seedVariation (0x6D2B79F5);
    for (int k = 1; k <= 7; ++k)
    {
        EXPECT_EQ (a.getVariation (k), b.getVariation (k));
        EXPECT_GE (a.getVariation (k), -1.0f);
        EXPECT_LT (a.getVariation (k), 1.0f);
    }
    // first xorshift32 step from 0x6D2B79F5, worked by hand
    std::uint32_t x = 0x6D2B79F5u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Read as signed, the 32 bits span -2^31 to 2^31 - 1, so dividing by 2^31 gives -1 up to just
    // below 1.
    EXPECT_FLOAT_EQ (a.getVariation (1), (float)((std::int32_t)x / 2147483648.0));
}

TEST (AdsrEnvelopeTest, SustainChangeJumpsWithoutGlideAndGlidesWithOne)
{
    for (float glide : {0.0f, 0.02f})
    {
        auto e = envelopeAt44100();
        e.setSustainGlide (glide);
        e.setParameters (0.0f, 0.001f, 0.8f, 0.3f);
        e.noteOn();
        // 4410 samples are 0.1 s, a hundred times the decay time, so the sustain stage is surely
        // reached.
        for (int i = 0; i < 4410; ++i)
            e.nextSample();
        ASSERT_EQ (e.getStage(), AdsrEnvelope::sustain);
        e.setParameters (0.0f, 0.001f, 0.4f, 0.3f);
        const double first = e.nextSample();
        // Without a glide the new level holds at once. With 0.02 s the first step covers only
        // about 1/882 of the way, from 0.8 to roughly 0.79955.
        if (glide == 0.0f)
            EXPECT_NEAR (first, 0.4, 1e-7);
        else
            EXPECT_NEAR (first, 0.8 + (0.4 - 0.8) * (1.0 - std::exp (-1.0 / (0.02 * 44100.0))), 1e-6);
    }
}

TEST (AdsrEnvelopeTest, AnalogueAmountZeroIgnoresVariations)
{
    AdsrEnvelope plain = envelopeAt44100();
    AdsrEnvelope seeded = envelopeAt44100();
    seeded.seedVariation (1234);
    plain.noteOn();
    seeded.noteOn();
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (plain.nextSample(), seeded.nextSample());
}

// Runs of levels from one call are the levels one call each gives, through
// every stage, for each curve, with and without the analogue variations and a
// sustain glide; the run that stops at idle stops right after the idle call.
TEST (AdsrEnvelopeTest, RunsOfLevelsEqualLevelByLevel)
{
    for (int curve : {0, 1, 2})
        for (float analogue : {0.0f, 0.7f})
            for (float glide : {0.0f, 0.01f})
            {
                AdsrEnvelope single, runs;
                for (auto* e : {&single, &runs})
                {
                    e->setSampleRate (48000.0);
                    e->seedVariation (1234 + curve);
                    e->setCurve (curve);
                    e->setAnalogAmount (analogue);
                    e->setSustainGlide (glide);
                    e->setParameters (0.004f, 0.01f, 0.5f, 0.003f);
                    e->noteOn();
                }
                std::vector<double> one, many;
                // Advances both envelopes by one run and compares count and stage. New slots start
                // at -1.0, so a level the run leaves unwritten shows up in the final comparison. A
                // failed ASSERT leaves only this lambda, not the test.
                const auto step = [&] (int length, bool untilIdle)
                {
                    many.resize (one.size() + (size_t)length + 1, -1.0);
                    double* into = many.data() + one.size();
                    const int made = untilIdle ? runs.nextSamplesUntilIdle (into, length) : (runs.nextSamples (into, length), length);
                    int expected = 0;
                    while (expected < length)
                    {
                        one.push_back (single.nextSample());
                        ++expected;
                        // Checked after the push, because the call that reaches idle still yields
                        // a level that counts.
                        if (untilIdle && single.isIdle())
                            break;
                    }
                    many.resize (one.size());
                    ASSERT_EQ (made, expected) << "curve " << curve << " analogue " << analogue << " glide " << glide;
                    ASSERT_EQ (runs.getStage(), single.getStage());
                };
                // Uneven lengths put stage changes inside runs: the 200 run covers levels 72 to
                // 271, and the nominal attack ends at 192. Length 0 must change nothing.
                for (int length : {1, 64, 7, 200, 0, 300})
                    step (length, length == 64);
                single.noteOff();
                runs.noteOff();
                for (int i = 0; i < 200 && !single.isIdle(); ++i)
                    step (64, true);
                ASSERT_TRUE (single.isIdle()) << "the release ends within the table";
                // On an envelope already idle, a run until idle still makes one level, while the
                // plain run after it makes all five.
                step (64, true);
                step (5, false);
                for (size_t i = 0; i < one.size(); ++i)
                    ASSERT_EQ (one[i], many[i]) << "curve " << curve << " analogue " << analogue << " glide " << glide << " level " << i;
            }
}
