/*
 * Runs TapeEffectProcessor on known input and compares the result with arithmetic on that input:
 * an exact delay, a level ratio, silence or an impulse's centre. Settings enter through setState,
 * prepareToPlay fixes rate and block size, and processBlock overwrites the buffer it is given, so
 * the tests read or copy the input first. The delay line carries history between blocks, so blocks
 * have to follow each other in time order and each test builds its own processor.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/TapeEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::object;

namespace
{
// With type 0 and each amount at 0 only the delay is left, which lets the tests predict exact
// samples. Each call builds a new object, so a caller may add properties to it, as the disabling
// test does.
juce::var cleanAtZero()
{
    return object ({{"type", 0}, {"wow", 0.0}, {"flutter", 0.0}, {"drive", 0.0}, {"noise", 0.0}, {"tone", 0.0}, {"age", 0.0}});
}
} // namespace

TEST (TapeState, ReadsClampsAndWritesInOrder)
{
    struct Row
    {
        const char* json;
        int type;
        float wow;
    };
    // The type is cut to a whole number and held to 0..3, and wow to 0..1. A numeric string is
    // read as its number, while "nan" and "x" fall back to the defaults 0.1 and 0.
    const Row rows[] = {{R"({"type":7})", 3, 0.1f},  {R"({"type":-1})", 0, 0.1f}, {R"({"type":2.9})", 2, 0.1f},
                        {R"({"wow":"0.5"})", 0, 0.5f}, {R"({"wow":"nan","type":"x"})", 0, 0.1f}, {R"({"wow":9})", 0, 1.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        TapeEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        // Reading the saved state back checks the full round trip, not just the values setState
        // took in.
        const auto s = TapeState::fromVar (p.getState());
        EXPECT_EQ (s.type, row.type);
        EXPECT_FLOAT_EQ (s.wow, row.wow);
        EXPECT_EQ (EffectTest::keysOf (p.getState()).joinIntoString (","),
                   "enabled,wow,flutter,drive,noise,type,tone,age,presetName");
    }
}

TEST (TapeEffect, CleanWithEveryControlAtZeroIsAPureDelayOfTheReportedLatency)
{
    // 480 samples at 44100 Hz become 960 at 88200 Hz. Both are whole numbers, so the output can be
    // compared sample for sample.
    for (const auto& [rate, expected] : {std::pair<double, int>{44100.0, 480}, {88200.0, 960}})
    {
        SCOPED_TRACE (rate);
        TapeEffectProcessor p;
        p.setState (cleanAtZero());
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.getLatencySamples(), expected);
        const int total = 8192;
        juce::AudioBuffer<float> in (2, total), out (2, total);
        juce::Random r (5);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < total; ++i)
                in.setSample (c, i, r.nextFloat() - 0.5f);
        out.makeCopyOf (in);
        for (int start = 0; start < total; start += 256)
        {
            // The view refers to out's own memory, so processing it writes straight into out while
            // in keeps the input.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 256);
            p.processBlock (view);
        }
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < total; ++i)
            {
                // Output i holds input i - expected; before that the line is still empty and has
                // to give zeros.
                const float want = i >= expected ? in.getSample (c, i - expected) : 0.0f;
                worst = std::max (worst, std::abs (out.getSample (c, i) - want));
            }
        EXPECT_LT (worst, 1e-6f);
        EXPECT_EQ (p.compensationDb(), 0.0f);
    }
}

TEST (TapeEffect, EveryTypeStaysNearTheInputLevelAndMonoGetsNoAzimuth)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (TapeState::typeNames()[type]);
        TapeEffectProcessor p;
        p.setState (object ({{"type", type}, {"drive", 0.6}, {"tone", 0.5}, {"age", 0.5}, {"noise", 0.3}}));
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> b (3, 512);
        double inEnergy = 0.0, outEnergy = 0.0;
        // The first 100 blocks, about 1.07 s, let the processor settle and are not measured. RMS
        // is an amplitude, hence 20 log10 below; 3 dB allows a factor from about 0.71 to 1.41.
        for (int k = 0; k < 200; ++k)
        {
            EffectTest::fillSine (b, 440.0, 48000.0, 0.3f, 0.0, k * 512LL);
            const float third = b.getSample (2, 17);
            if (k >= 100)
                inEnergy += b.getRMSLevel (0, 0, 512);
            p.processBlock (b);
            ASSERT_EQ (b.getSample (2, 17), third) << "a third channel is left alone";
            if (k >= 100)
                outEnergy += b.getRMSLevel (0, 0, 512);
        }
        ASSERT_TRUE (EffectTest::allFinite (b));
        EXPECT_NEAR (20.0 * std::log10 (outEnergy / inEnergy), 0.0, 3.0);

        juce::AudioBuffer<float> mono (1, 512);
        EffectTest::fillSine (mono, 440.0, 48000.0, 0.3f);
        p.processBlock (mono);
        EXPECT_TRUE (EffectTest::allFinite (mono));
    }
}

TEST (TapeEffect, DisablingClearsTheHistoryOnceAndKeepsProcessing)
{
    TapeEffectProcessor p;
    p.setState (cleanAtZero());
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    // One block of 256 is shorter than the 480-sample delay, so the whole sine is still in the
    // line when the effect is disabled.
    EffectTest::fillSine (b, 300.0, 44100.0, 0.5f);
    p.processBlock (b);
    auto disabled = cleanAtZero();
    disabled.getDynamicObject()->setProperty ("enabled", false);
    p.setState (disabled);
    b.clear();
    // Left in the line, the sine would come out at samples 480 to 735. The second of these two
    // blocks covers 512 to 767, so its magnitude would show it.
    p.processBlock (b);
    p.processBlock (b);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f) << "the history is gone, so the delayed sine never comes out";
}

TEST (TapeEffect, RendersRealtimeSafeInEveryTypeWithModulationAndLongBlocks)
{
    TapeEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    // The long block exceeds the 128 samples prepared for, so it shows that larger blocks need no
    // allocation either.
    juce::AudioBuffer<float> b (2, 128), longBlock (2, 300);
    long long t = 0;
    for (int type = 0; type < 4; ++type)
    {
        p.setState (object ({{"type", type}, {"wow", 0.7}, {"flutter", 0.6}, {"drive", 0.8}, {"noise", 0.4},
                             {"tone", 0.6}, {"age", 1.0}}));
        auto* wow = p.getModulatableParameters()[0].value;
        VirodadTest::RealtimeCounts counts;
        {
            // Counting lasts as long as this object, so the counts are copied out before the scope
            // ends, and building the state and the messages stays outside it.
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 40; ++k, t += 128)
            {
                *wow = 0.5f + 0.5f * std::sin ((float)k); // what the modulation writer does
                EffectTest::fillSine (b, 200.0, 48000.0, 0.5f, 0.0, t);
                p.processBlock (b);
            }
            EffectTest::fillSine (longBlock, 200.0, 48000.0, 0.5f, 0.0, t);
            p.processBlock (longBlock);
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (longBlock));
    }
}

// Between whole samples the line delays by the nominal sampleRate x 480 / 44100
// (an impulse's centre lands there), while the rounded value is reported.
TEST (TapeEffect, TheCleanPathDelaysByTheNominalLatencyAtEveryRate)
{
    for (const double rate : {48000.0, 96000.0})
    {
        SCOPED_TRACE (rate);
        TapeEffectProcessor p;
        p.setState (cleanAtZero());
        p.prepareToPlay (rate, 512);
        // At 48000 Hz this is 522.449, reported as 522; at 96000 Hz it is 1044.898, reported as
        // 1045.
        const double nominal = rate * 480.0 / 44100.0;
        EXPECT_EQ (p.getLatencySamples(), (int)std::lround (nominal));
        juce::AudioBuffer<float> b (2, 2048);
        b.clear();
        b.setSample (0, 100, 1.0f);
        b.setSample (1, 100, 1.0f);
        for (int start = 0; start < 2048; start += 512)
        {
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 512);
            p.processBlock (view);
        }
        // The centre is the mean position weighted by sample value. Weights of 0.551 at 622 and
        // 0.449 at 623, say, give 622.449; less the impulse's position 100 that is a delay of
        // 522.449, a fraction the loudest sample alone would not show.
        double sum = 0.0, moment = 0.0;
        for (int i = 0; i < 2048; ++i)
            sum += b.getSample (0, i), moment += (double)i * b.getSample (0, i);
        EXPECT_NEAR (sum, 1.0, 1e-4);
        EXPECT_NEAR (moment / sum - 100.0, nominal, 0.01);
    }
}
