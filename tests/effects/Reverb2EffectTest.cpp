/*
 * Checks a reverb effect together with the DSP parts under it: a grain pitch shifter, a diffusion
 * tank and the one-pole damping coefficient. The processor tests prepare a Reverb2EffectProcessor,
 * give it a state, push blocks through processBlock and judge the samples that come back. Since
 * processBlock overwrites its buffer, tests that compare with the input copy it first, and tail
 * tests clear the buffer before each block so the output isn't fed back in. Renders that are
 * compared with one another come from separate processors, so they share no tail.
 */
#include "TestSignals.h"
#include "effects/dsp/DiffusionTank.h"
#include "effects/dsp/GrainPitchShifter.h"
#include "effects/processors/Reverb2EffectProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <limits>

using EffectTest::object;

namespace
{
// The default boost of 10/11 gives unity gain, so tests that leave it alone can compare output
// with input directly. Version 1 marks the state as current, so the migration of older states
// doesn't rewrite its values.
juce::var reverbState (int mode, double mix, double boost = 10.0 / 11.0)
{
    return object ({{"mode", mode}, {"mix", mix}, {"boost", boost}, {"stateVersion", 1}});
}

// Energy of a sine component by correlation.
double toneEnergy (const std::vector<float>& x, double hz, double sr)
{
    // Correlating with both cosine and sine makes the result independent of the tone's phase. The
    // sums aren't normalised and grow with the length, so only results from vectors of equal
    // length can be compared.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * (double)i / sr;
        re += x[i] * std::cos (w);
        im += x[i] * std::sin (w);
    }
    return re * re + im * im;
}

std::vector<float> impulseTail (int mode, int blocks, double sr = 48000.0)
{
    // Mix 1.0 leaves only the wet signal, of which the left channel is returned: 750 blocks give
    // 192000 samples, or 4 s at 48 kHz.
    Reverb2EffectProcessor reverb;
    reverb.prepareToPlay (sr, 256);
    reverb.setState (reverbState (mode, 1.0));
    std::vector<float> out;
    juce::AudioBuffer<float> b (2, 256);
    for (int block = 0; block < blocks; ++block)
    {
        b.clear();
        if (block == 0)
            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
        reverb.processBlock (b);
        for (int i = 0; i < 256; ++i)
            out.push_back (b.getSample (0, i));
    }
    return out;
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to; ++i)
        e += (double)x[i] * x[i];
    return e;
}
} // namespace

TEST (GrainPitchShifter, SizesFollowTheGrainAndRate)
{
    GrainPitchShifter s;
    s.prepare (44100.0, 2.0, 2.0, {3600, 0.25f, true});
    EXPECT_EQ (s.grainLength(), 3600);
    EXPECT_EQ (s.baseDelay(), 4500);
    EXPECT_EQ (s.ringLength(), 9408);
    EXPECT_EQ (s.maximumDelay(), 4904);
    // The grain scales with the rate and the fraction is dropped: 3600 x 96000 / 44100 is about
    // 7836.7 and gives 7836.
    s.prepare (96000.0, 2.0, 2.0, {3600, 0.25f, true});
    EXPECT_EQ (s.grainLength(), 7836);
}

TEST (GrainPitchShifter, RatioTwoShiftsAnOctaveUp)
{
    const double sr = 44100.0;
    GrainPitchShifter s;
    s.prepare (sr, 2.0, 2.0, {3600, 0.25f, true});
    std::vector<float> out;
    for (int i = 0; i < 44100; ++i)
    {
        const float y = s.process ((float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sr));
        // The first half second is left out so that the shifter has settled. The 22050 samples
        // kept hold 110 whole cycles of 220 Hz and 220 of 440 Hz, so neither tone leaks into the
        // other's correlation.
        if (i >= 22050)
            out.push_back (y);
    }
    EXPECT_GT (toneEnergy (out, 440.0, sr), 20.0 * toneEnergy (out, 220.0, sr));
}

TEST (DiffusionTank, LinesScaleWithTheRate)
{
    DiffusionTank t;
    t.prepare (44100.0);
    EXPECT_EQ (t.lineLength (0), 742);
    t.prepare (96000.0);
    EXPECT_EQ (t.lineLength (0), 1612);
}

TEST (Reverb2Effect, ZeroMixPassesTheInputInEveryMode)
{
    for (int mode : {0, 1, 2})
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, 256);
        reverb.setState (reverbState (mode, 0.0));
        juce::AudioBuffer<float> b (2, 256);
        EffectTest::fillSine (b, 500.0, 48000.0, 0.5f);
        const juce::AudioBuffer<float> in (b);
        reverb.processBlock (b);
        // Exact equality on the first block after setState means that neither a parameter ramp nor
        // rounding in the mix may touch the dry signal.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (1, i), in.getSample (1, i)) << mode;
    }
}

TEST (Reverb2Effect, OutputLevelFollowsBoost)
{
    // The factor 1.9952623 is 10^(6/20), so full boost is +6 dB, while boost 0 has to silence the
    // output. Mix 0 keeps the reverb out, so a single sample shows the gain.
    struct Case
    {
        double boost;
        float gain;
    };
    for (const auto c : {Case{0.0, 0.0f}, Case{10.0 / 11.0, 1.0f}, Case{1.0, 1.9952623f}})
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, 128);
        reverb.setState (reverbState (0, 0.0, c.boost));
        juce::AudioBuffer<float> b (2, 128);
        EffectTest::fillSine (b, 500.0, 48000.0, 0.5f);
        const juce::AudioBuffer<float> in (b);
        reverb.processBlock (b);
        EXPECT_NEAR (b.getSample (0, 40), in.getSample (0, 40) * c.gain, 1e-5f) << c.boost;
    }
}

TEST (Reverb2Effect, RetiredModeRendersAsJpverb)
{
    // A fresh processor per call gives both renders the same starting point, so two modes that are
    // treated alike must match bit for bit.
    auto render = [] (int mode)
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, 256);
        reverb.setState (reverbState (mode, 0.7));
        juce::AudioBuffer<float> b (2, 256);
        EffectTest::fillSine (b, 300.0, 48000.0, 0.5f);
        reverb.processBlock (b);
        return b;
    };
    const auto jp = render (1), retired = render (4);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (jp.getSample (0, i), retired.getSample (0, i));
}

TEST (Reverb2Effect, ImpulseTailsDecayInEveryMode)
{
    for (int mode : {0, 1, 2})
    {
        const auto tail = impulseTail (mode, 750); // 4 s
        // Compares the first second with the fourth, which ends exactly at the last of the 192000
        // samples. The floor of 1e-4 makes sure there is a real tail to decay.
        const double first = energy (tail, 0, 48000), last = energy (tail, 144000, 192000);
        EXPECT_GT (first, 1e-4) << mode;
        EXPECT_LT (last, first) << mode;
        for (float x : tail)
            ASSERT_TRUE (std::isfinite (x)) << mode;
    }
}

// Whatever ran before, a reset or a prepare leaves no tail: silence in gives silence out.
TEST (Reverb2Effect, AResetOrPrepareAfterSoundLeavesSilence)
{
    // An impulse step runs 20 blocks, about 107 ms, with the impulse in the first, so the next
    // step interrupts a sounding tail. A quiet step runs as many blocks of silence.
    enum Step { impulse, reset, prepare, quiet };
    // Steps are repeated on purpose: a second reset in a row, or another impulse after a reset or
    // prepare, must end as the first did. Prepare reuses the same rate and block size, so clearing
    // can't depend on buffers changing size.
    const std::vector<std::vector<Step>> sequences = {
        {impulse, reset},
        {impulse, prepare},
        {reset, impulse, reset},
        {prepare, reset, impulse, quiet, reset},
        {impulse, reset, reset},
        {impulse, reset, impulse, reset},
        {impulse, prepare, impulse, prepare},
    };
    for (int mode : {0, 1, 2})
        for (size_t s = 0; s < sequences.size(); ++s)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", sequence " + std::to_string (s));
            Reverb2EffectProcessor reverb;
            reverb.prepareToPlay (48000.0, 256);
            reverb.setState (reverbState (mode, 1.0));
            juce::AudioBuffer<float> b (2, 256);
            for (const auto step : sequences[s])
            {
                if (step == reset)
                    reverb.reset();
                else if (step == prepare)
                    reverb.prepareToPlay (48000.0, 256);
                else
                    for (int block = 0; block < 20; ++block)
                    {
                        b.clear();
                        if (step == impulse && block == 0)
                            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
                        reverb.processBlock (b);
                    }
            }
            // These 40 blocks last about 213 ms, which gives a leftover deep in a delay line time
            // to come out. The level must be exactly zero, so even a tiny remainder fails.
            for (int block = 0; block < 40; ++block)
            {
                b.clear();
                reverb.processBlock (b);
                ASSERT_EQ (b.getMagnitude (0, 256), 0.0f) << "block " << block;
            }
        }
}

TEST (Reverb2Effect, MonoBufferIsRenderedOnItsOneChannel)
{
    Reverb2EffectProcessor reverb;
    reverb.prepareToPlay (48000.0, 256);
    reverb.setState (reverbState (0, 1.0));
    juce::AudioBuffer<float> b (1, 256);
    double e = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        b.clear();
        if (block == 0)
            b.setSample (0, 0, 1.0f);
        reverb.processBlock (b);
        ASSERT_TRUE (EffectTest::allFinite (b));
        e += b.getRMSLevel (0, 0, 256);
    }
    EXPECT_GT (e, 0.0);
}

TEST (Reverb2Effect, NaNInputTripsTheGuardAndTheEffectRecovers)
{
    Reverb2EffectProcessor reverb;
    const double sr = 48000.0;
    reverb.prepareToPlay (sr, 480);
    reverb.setState (reverbState (0, 0.5));
    juce::AudioBuffer<float> b (2, 480);
    EffectTest::fillSine (b, 300.0, sr, 0.5f);
    reverb.processBlock (b);
    b.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    reverb.processBlock (b);
    EXPECT_EQ (reverb.consecutiveTrips(), 1);
    // The mute lasts one second, and the block that trips the guard isn't counted against it.
    EXPECT_EQ (reverb.muteSamplesLeft(), 48000);

    // During the mute only the dry share is heard.
    EffectTest::fillSine (b, 300.0, sr, 0.5f);
    const juce::AudioBuffer<float> in (b);
    reverb.processBlock (b);
    EXPECT_NEAR (b.getSample (0, 77), 0.5f * in.getSample (0, 77), 1e-6f);

    // The block above left 47520 muted samples, or 99 blocks. Of these 300 blocks 201 are
    // therefore unmuted, about 2 s, and the trip count still stands afterwards.
    for (int block = 0; block < 300; ++block)
    {
        EffectTest::fillSine (b, 300.0, sr, 0.5f, 0.0, block * 480LL);
        reverb.processBlock (b);
        ASSERT_TRUE (EffectTest::allFinite (b)) << block;
    }
    EXPECT_EQ (reverb.muteSamplesLeft(), 0);
    EXPECT_EQ (reverb.consecutiveTrips(), 1); // fewer than five healthy seconds so far
}

TEST (Reverb2Effect, GetStateIgnoresModulatedValues)
{
    Reverb2EffectProcessor reverb;
    reverb.setState (object ({{"decay", 3.0}, {"stateVersion", 1}}));
    const auto& params = reverb.getModulatableParameters();
    ASSERT_EQ (params.size(), 43u);
    EXPECT_EQ (params[1].id, "decay");
    EXPECT_EQ (params[4].flags, ModulatableParameter::logarithmic);
    *params[1].value = 12.0f;
    // The 12 written through the value pointer plays the part of modulation. If getState picked it
    // up, saving during modulation would overwrite the user's 3.0.
    EXPECT_DOUBLE_EQ ((double)reverb.getState()["decay"], 3.0);
}

TEST (Reverb2Effect, BlocksNeitherAllocateNorLock)
{
    for (int mode : {0, 1, 2})
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, 256);
        reverb.setState (
            object ({{"mode", mode}, {"maximize", 0.5}, {"shimmer", 1.0}, {"presetName", "Long name here"}}));
        juce::AudioBuffer<float> b (2, 256);
        VirodadTest::RealtimeCounts counts;
        {
            // Construction, prepare and setState stay outside this scope because they may
            // allocate; the block loop is what gets measured. The counts are copied out so that
            // the message below is built after the checker is gone.
            VirodadTest::RealtimeChecker armed;
            for (int block = 0; block < 30; ++block)
            {
                EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 256LL);
                reverb.processBlock (b);
            }
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << mode << ": " << counts.allocations << " allocations, " << counts.frees
                                     << " frees, " << counts.blockingLocks << " locks";
    }
}

TEST (Reverb2Effect, ShimmerHaloGathersOnlyAfterHalfASecondOfTail)
{
    auto render = [] (double shimmer)
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, 256);
        reverb.setState (object ({{"mode", 0}, {"mix", 1.0}, {"shimmer", shimmer}, {"stateVersion", 1}}));
        std::vector<float> out;
        juce::AudioBuffer<float> b (2, 256);
        for (int block = 0; block < 400; ++block)
        {
            b.clear();
            if (block == 0)
                b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
            reverb.processBlock (b);
            for (int i = 0; i < 256; ++i)
                out.push_back (b.getSample (0, i));
        }
        return out;
    };
    const auto plain = render (0.0), halo = render (1.0);
    for (size_t i = 0; i < 24000; ++i) // the first half second of tail has no halo at all
        ASSERT_EQ (plain[i], halo[i]) << i;
    double difference = 0.0;
    for (size_t i = 72000; i < 96000; ++i)
        difference += std::abs (plain[i] - halo[i]);
    EXPECT_GT (difference, 1e-3);
}

TEST (Reverb2Effect, TheHaloAmountIsTakenOncePerBlock)
{
    // The same impulse rendered in blocks of one sample and of 4,096: the
    // halo's share follows the build-up at each block's start, so the two
    // agree until the halo starts gathering and part from then on.
    auto render = [] (int blockSize)
    {
        Reverb2EffectProcessor reverb;
        reverb.prepareToPlay (48000.0, blockSize);
        reverb.setState (object ({{"mode", 0}, {"mix", 1.0}, {"shimmer", 1.0}, {"stateVersion", 1}}));
        std::vector<float> out;
        juce::AudioBuffer<float> b (2, blockSize);
        // The total of 98304 samples is a multiple of both block sizes (24 blocks of 4096), so the
        // two renders have equal length and reach past sample 96000.
        for (int done = 0; done < 96 * 1024; done += blockSize)
        {
            b.clear();
            if (done == 0)
                b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
            reverb.processBlock (b);
            for (int i = 0; i < blockSize; ++i)
                out.push_back (b.getSample (0, i));
        }
        return out;
    };
    const auto fine = render (1), coarse = render (4096);
    ASSERT_EQ (fine.size(), coarse.size());
    // Sample 24000 lies in the coarse render's sixth block, which starts at 20480. Its halo share
    // was taken there, before any build-up, so it is still zero.
    for (size_t i = 0; i < 24000; ++i)
        ASSERT_EQ (fine[i], coarse[i]) << i;
    double difference = 0.0;
    for (size_t i = 72000; i < 96000; ++i)
        difference += std::abs (fine[i] - coarse[i]);
    EXPECT_GT (difference, 1e-4);
}

// The reverb's damping pole: the corner held below 0.499 x the rate, 0 where
// no pole exists, at most 0.999.
TEST (ReverbDampingPole, OnePoleCoefficientFollowsTheCornerAndTheStages)
{
    // Finds the pole a of y = (1 - a) * x + a * y1 whose squared gain at f is p = 0.5^(1/n), so
    // that n equal stages in a row reach half power at the corner. That is a quadratic in a with g
    // = 1 - p * cos (w) and h = 1 - p; its roots multiply to 1, and the smaller is the stable one.
    // With n = 1 and f = sr / 4, g is 1 and h is 0.5, so a is about 0.268.
    const auto expected = [] (double sr, double f, int n)
    {
        f = std::clamp (f, 10.0, 0.499 * sr);
        const double p = std::pow (0.5, 1.0 / std::max (n, 1));
        const double g = 1.0 - p * std::cos (2.0 * juce::MathConstants<double>::pi * f / sr), h = 1.0 - p;
        return (float) std::clamp ((g - std::sqrt (g * g - h * h)) / h, 0.0, 0.999);
    };
    const struct
    {
        const char* name;
        double sr;
        float f;
        int stages;
        float pole;
    } cases[]{
        {"30 kHz at 48 kHz is held at 23952 Hz", 48000.0, 30000.0f, 16, expected (48000.0, 23952.0, 16)},
        {"1.5 kHz, 16 stages", 48000.0, 1500.0f, 16, expected (48000.0, 1500.0, 16)},
        {"stages below 1 count as 1", 44100.0, 5000.0f, 0, expected (44100.0, 5000.0, 1)},
        {"below 10 Hz counts as 10", 44100.0, 1.0f, 1, expected (44100.0, 10.0, 1)},
    };
    for (const auto& c : cases)
    {
        const float pole = onePoleCoefficient (c.sr, c.f, c.stages);
        EXPECT_NEAR (pole, c.pole, 1.0e-6f) << c.name;
        EXPECT_GE (pole, 0.0f) << c.name;
        EXPECT_LE (pole, 0.999f) << c.name;
    }
    EXPECT_GT (onePoleCoefficient (48000.0, 1500.0f, 16), onePoleCoefficient (48000.0, 12000.0f, 16))
        << "a lower corner damps more";
}
