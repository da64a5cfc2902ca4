/*
 * Checks the delay at three levels: its saved settings, the engine that turns a delay time and an
 * envelope into a table of echo taps, and the whole processor rendering blocks. Settings go in
 * through setState, are taken up by applyPendingState and reach the engine when a block is
 * processed. Most processor tests send an impulse, silence or noise and look for echoes at exact
 * sample positions. The later ones fill the ring with noise, clear it, and demand that nothing
 * from before is heard again.
 */
#include "TestSignals.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using EffectTest::object;

namespace
{
// The four weights read neighbouring samples of the ring to reach a position between two of them.
// Their sum is therefore the level of the echo, wherever between the samples it falls.
float weightSum (const EchoTapTable::Tap& tap)
{
    return tap.weights[0] + tap.weights[1] + tap.weights[2] + tap.weights[3];
}

// Renders an impulse through a prepared delay in 128-sample blocks.
std::vector<float> impulseResponse (DelayEffectProcessor& delay, int length, double bpm)
{
    // The result is rounded up to whole blocks and holds the left channel: a length of 12000
    // returns 94 blocks, or 12032 samples.
    std::vector<float> out;
    juce::AudioBuffer<float> b (2, 128);
    for (int start = 0; start < length; start += 128)
    {
        b.clear();
        if (start == 0)
            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
        delay.applyPendingState();
        delay.setTempo (bpm);
        delay.processBlock (b);
        for (int i = 0; i < 128; ++i)
            out.push_back (b.getSample (0, i));
    }
    return out;
}
} // namespace

TEST (DelayState, OlderMixKeyFeedsBothLevelsAndIsWrittenAsDryWet)
{
    const auto s = DelayState::fromVar (object ({{"mix", 0.8}}));
    EXPECT_FLOAT_EQ (s.echoVolume, 0.8f);
    EXPECT_FLOAT_EQ (s.dryWet, 0.8f);
    auto changed = s;
    changed.dryWet = 0.3f;
    // The echo volume is still 0.8 here, so 0.3 shows that the written mix comes from dryWet and
    // not from either value it once fed.
    EXPECT_NEAR ((double)changed.toVar()["mix"], 0.3, 1e-6);
}

TEST (DelayState, MissingRightValuesFollowTheLeftOnesBeforeLimiting)
{
    // The right side copies the raw 5 and 9 before any limit applies, and both sides are then
    // limited to 10 ms and division 5.
    const auto s = DelayState::fromVar (object ({{"time", 5}, {"syncDivision", 9}}));
    EXPECT_FLOAT_EQ (s.time, 10.0f);
    EXPECT_FLOAT_EQ (s.timeR, 10.0f);
    EXPECT_EQ (s.syncDivision, 5);
    EXPECT_EQ (s.syncDivisionR, 5);
}

TEST (DelayState, UnusableValuesReadAsDefaultsAndEveryKeyIsWrittenInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A number that is not finite, or a text, counts as missing: time falls back to 500 ms and
    // decay to 200 ms, and timeR takes the left value. A finite number out of range is limited
    // instead, so an attack of -20 becomes 0.
    const auto s = DelayState::fromVar (object ({{"time", nan},
                                                 {"timeR", "fast"},
                                                 {"attack", -20.0},
                                                 {"decay", std::numeric_limits<double>::infinity()},
                                                 {"drift", -1.0},
                                                 {"tone", juce::var (true)}}));
    EXPECT_FLOAT_EQ (s.time, 500.0f);
    EXPECT_FLOAT_EQ (s.timeR, 500.0f);
    EXPECT_FLOAT_EQ (s.attack, 0.0f);
    EXPECT_FLOAT_EQ (s.decay, 200.0f);
    EXPECT_FLOAT_EQ (s.drift, 0.0f);
    EXPECT_FLOAT_EQ (s.tone, 1.0f); // a bool is no number

    DelayEffectProcessor delay;
    // A state that is no object leaves the defaults, which makes this the full list of keys a
    // fresh delay writes.
    delay.setState (juce::var (42));
    const auto written = delay.getState();
    EXPECT_EQ (EffectTest::keysOf (written).joinIntoString (","),
               "enabled,time,timeR,mix,echoVolume,dryWet,attack,decay,sustain,release,tone,drift,tempoSync,"
               "syncDivision,syncDivisionR,stereoLinked,presetName,stateVersion");
    EXPECT_EQ ((int)written["stateVersion"], 1);
    // Reading the written state and writing it again must give the same text, key order included.
    EXPECT_EQ (juce::JSON::toString (DelayState::fromVar (written).toVar()), juce::JSON::toString (written));
}

TEST (AdsrEchoEngine, EnvelopeShapesAndNormalisesTheEchoes)
{
    AdsrEchoEngine engine;
    engine.prepare (48000.0);
    EchoTapTable table;
    engine.buildEchoTaps (24000.0, table); // 500 ms, A 0, D 200, S 0.5, R 1000
    // The envelope falls to 0.5 in 200 ms, then to 0 over 1000 ms. At 500 ms it is 0.5 x 0.7 =
    // 0.35, at 1000 ms 0.5 x 0.2 = 0.1, and at 1500 ms it is over, which leaves two echoes.
    ASSERT_EQ (table.count, 2);
    // The offset points at the oldest of the four samples read, one further back than the delay
    // itself. Weight 1 then falls on the sample exactly 24000 back.
    EXPECT_EQ (table.taps[0].offset, 24001);
    EXPECT_FLOAT_EQ (table.taps[0].weights[1], 1.0f);
    EXPECT_NEAR (weightSum (table.taps[0]), 1.0f, 1e-6f);
    // All echoes are divided by the loudest, here the first, so the second stands at 0.1 / 0.35,
    // about 0.286.
    EXPECT_NEAR (weightSum (table.taps[1]), 0.1f / 0.35f, 1e-5f);

    engine.attackMs = 0.0f;
    engine.decayMs = 0.0f;
    engine.sustain = 1.0f;
    engine.releaseMs = 0.0f;
    engine.buildEchoTaps (24000.0, table);
    ASSERT_EQ (table.count, 1); // gain 0, raised to 0.1, normalised to 1
    EXPECT_NEAR (weightSum (table.taps[0]), 1.0f, 1e-6f);
}

TEST (AdsrEchoEngine, TapTableEdges)
{
    struct Case
    {
        const char* name;
        double delay;
        float attack, decay, sustain, release;
        int count, firstOffset;
        // Where each group of taps ends. The ends double from 1 to 64 and are limited to the tap
        // count, so one tap gives all ones and an empty table all zeros.
        std::array<int, EchoTapTable::groupCount> groups;
    };
    AdsrEchoEngine engine;
    engine.prepare (48000.0);
    const double tooLong = engine.capacity() - 2.0;
    // With taps 10 samples apart, an envelope of 1200 ms would need 5760 echoes, so the table is
    // cut at its limit of 64. The first offset is the delay rounded up plus one: 100 gives 101 and
    // 100.25 gives 102.
    const Case cases[] = {
        {"beyond the ring", tooLong, 0, 200, 0.5f, 1000, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
        {"silent envelope, whole samples", 100.0, 0, 0, 1.0f, 0, 1, 101, {1, 1, 1, 1, 1, 1, 1}},
        {"spacing below 1 ms", 10.0, 0, 200, 0.5f, 1000, 64, 11, {1, 2, 4, 8, 16, 32, 64}},
        {"fractional spacing", 100.25, 0, 200, 0.5f, 1000, 64, 102, {1, 2, 4, 8, 16, 32, 64}},
    };
    for (const auto& c : cases)
    {
        engine.attackMs = c.attack;
        engine.decayMs = c.decay;
        engine.sustain = c.sustain;
        engine.releaseMs = c.release;
        EchoTapTable table;
        // A stale count shows whether the build also resets the table when it finds no echo to
        // place.
        table.count = 99;
        engine.buildEchoTaps (c.delay, table);
        EXPECT_EQ (table.count, c.count) << c.name;
        EXPECT_EQ (table.groupEnds, c.groups) << c.name;
        if (c.count > 0)
        {
            EXPECT_EQ (table.taps[0].offset, c.firstOffset) << c.name;
        }
    }

    // A whole-sample tap reads its one sample; the envelope's zero gain became 0.1, normalised to 1.
    engine.attackMs = engine.decayMs = engine.releaseMs = 0.0f;
    EchoTapTable table;
    engine.buildEchoTaps (100.0, table);
    EXPECT_EQ (table.taps[0].weights, (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.0f}));

    // A cut tail fades the last eight taps: the last by 1/9 of its gain at the envelope.
    engine.attackMs = 0.0f;
    engine.decayMs = 200.0f;
    engine.sustain = 0.5f;
    engine.releaseMs = 1000.0f;
    engine.buildEchoTaps (10.0, table);
    // Tap 63 is the 64th echo, 64 x 10 = 640 samples back. The loudest is the first echo, since
    // with no attack the envelope falls from the start.
    const float last = engine.echoEnvelopeAt (640.0 / 48000.0), loudest = engine.echoEnvelopeAt (10.0 / 48000.0);
    EXPECT_NEAR (weightSum (table.taps[63]), last / 9.0f / loudest, 1e-5f);
    // Tap 55 lies 560 samples back, just ahead of the last eight, and must keep its full envelope
    // gain.
    EXPECT_NEAR (weightSum (table.taps[55]), engine.echoEnvelopeAt (560.0 / 48000.0) / loudest, 1e-5f) << "not faded";

    // The four weights start 102 samples back; on a straight line they land
    // 1.75 samples later, exactly 100.25 behind the write position.
    engine.buildEchoTaps (100.25, table);
    const auto& w = table.taps[0].weights;
    EXPECT_NEAR (weightSum (table.taps[0]), 1.0f, 1e-6f);
    EXPECT_NEAR (w[1] * 1.0f + w[2] * 2.0f + w[3] * 3.0f, 1.75f, 1e-5f);
}

TEST (AdsrEchoEngine, SlowSyncedDivisionIsLimitedToTheRing)
{
    AdsrEchoEngine engine;
    engine.prepare (48000.0);
    engine.tempoSync = true;
    engine.tempo = 24.0;
    // At this tempo the division is longer than the ring. The limit stays clear of capacity minus
    // 2, the delay for which TapTableEdges expects no taps at all.
    EXPECT_DOUBLE_EQ (engine.echoDelaySamples (500.0f, 0), engine.capacity() - 4.0);
    engine.tempo = 120.0;
    // One beat at 120 BPM is half a second, 24000 samples, so the limit leaves a delay that fits
    // as it is.
    EXPECT_DOUBLE_EQ (engine.echoDelaySamples (500.0f, 2), 24000.0);
}

TEST (DelayEffect, SyncedEchoesLandOnTheSampleAtTheTempo)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    delay.setState (object ({{"tempoSync", true}, {"syncDivision", 3}, {"echoVolume", 1.0}, {"dryWet", 1.0}}));
    const auto out = impulseResponse (delay, 48000, 100.0); // half a beat at 100 BPM = 14400 samples

    EXPECT_NEAR (out[14400], 1.0f, 1e-6f);
    // The default envelope is 0.45 at 300 ms, 0.3 at 600 ms and 0.15 at 900 ms. Dividing by the
    // first gives 1, 0.667 and 0.333.
    EXPECT_NEAR (out[28800], 0.3f / 0.45f, 1e-5f);
    EXPECT_NEAR (out[43200], 0.15f / 0.45f, 1e-5f);
    // The neighbours of each echo must be silent, since a whole-sample delay needs no
    // interpolation. Sample 0 is silent too because the mix is fully wet.
    for (int i : {0, 14399, 14401, 28799, 28801, 43199, 43201, 47000})
        EXPECT_NEAR (out[(size_t)i], 0.0f, 1e-7f) << i;
}

TEST (DelayEffect, MillisecondEchoesAndStereoLink)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (44100.0, 128);
    delay.setState (object ({{"time", 250.0}, {"timeR", 900.0}, {"echoVolume", 1.0}, {"dryWet", 1.0}}));
    const auto out = impulseResponse (delay, 12000, 120.0);
    // 250 ms at 44100 Hz is exactly 11025 samples, so the echo lands on one sample at full level.
    EXPECT_NEAR (out[11025], 1.0f, 1e-6f);
    EXPECT_NEAR (out[11024], 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ (delay.engine().timeRightMs, 250.0f); // linked: the right follows the left
}

TEST (DelayEffect, ModulatedDivisionIsTruncated)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    delay.setState (object ({{"tempoSync", true}}));
    // The state is taken up first, so the modulated value written next is the one the block reads.
    delay.applyPendingState();
    *delay.getModulatableParameters()[2].value = 2.9f; // syncDivisionL
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    delay.processBlock (b);
    // Rounding would give 3. The right side shows the same division because the channels are
    // linked by default.
    EXPECT_EQ (delay.engine().divisionLeft, 2);
    EXPECT_EQ (delay.engine().divisionRight, 2);
}

TEST (DelayEffect, MonoPassesAndExtraChannelsAreUntouched)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> mono (1, 128), three (3, 128);
    EffectTest::fillSine (mono, 440.0, 48000.0, 0.5f);
    EffectTest::fillSine (three, 440.0, 48000.0, 0.5f);
    const juce::AudioBuffer<float> monoIn (mono), threeIn (three);
    delay.processBlock (mono);
    delay.processBlock (three);
    EXPECT_EQ (mono.getSample (0, 50), monoIn.getSample (0, 50));
    EXPECT_EQ (three.getSample (2, 50), threeIn.getSample (2, 50));
    // The first echo is 500 ms away, so the change within this first block comes from the dry
    // signal being turned down by the mix.
    EXPECT_NE (three.getSample (0, 50), threeIn.getSample (0, 50)); // half dry
}

TEST (DelayEffect, ToneAndDriftSwitchTheColourStage)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    // With the default tone of 1 and no drift, the colour stage must stay out of the path.
    delay.processBlock (b);
    EXPECT_FALSE (delay.engine().colourStage().isActive());

    delay.setState (object ({{"tone", 0.5}, {"drift", 0.5}}));
    delay.applyPendingState();
    for (int i = 0; i < 20; ++i)
        delay.processBlock (b);
    EXPECT_TRUE (delay.engine().colourStage().isActive());
    // A lower tone gives the high bands more stages than the low ones, and drift modulates them
    // more deeply.
    EXPECT_GT (delay.engine().colourStage().polesOf (6), delay.engine().colourStage().polesOf (0));
    EXPECT_GT (delay.engine().colourStage().depthOf (6), delay.engine().colourStage().depthOf (1));
    // A reset starts the bands afresh; the next block sets them going again.
    delay.reset();
    EXPECT_FALSE (delay.engine().colourStage().isActive());
    delay.processBlock (b);
    EXPECT_TRUE (delay.engine().colourStage().isActive());
}

TEST (DelayEffect, NonFiniteInputDoesNotEchoOn)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    // Twenty milliseconds are 960 samples, 7.5 blocks, so whatever block 3 leaves in the ring
    // comes round within the 100 blocks. The tone and drift bring in the band filters, whose
    // memory would hold a NaN for good.
    delay.setState (object ({{"time", 20.0}, {"tone", 0.6}, {"drift", 0.4}}));
    juce::AudioBuffer<float> b (2, 128);
    for (int block = 0; block < 100; ++block)
    {
        EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 128LL);
        if (block == 3)
            b.setSample (0, 5, std::numeric_limits<float>::quiet_NaN()),
                b.setSample (1, 9, std::numeric_limits<float>::infinity());
        delay.applyPendingState();
        delay.processBlock (b);
        ASSERT_TRUE (EffectTest::allFinite (b)) << block;
    }
}

TEST (DelayEffect, BlocksNeitherAllocateNorLock)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 512);
    // The state is set before the checker is armed, but applyPendingState first runs inside it, so
    // taking up new settings must not allocate or lock either.
    delay.setState (object ({{"tone", 0.3}, {"drift", 0.7}, {"time", 120.0}}));
    juce::AudioBuffer<float> b (2, 512);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 40; ++block)
        {
            EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, block * 512LL);
            delay.applyPendingState();
            delay.setTempo (100.0 + block);
            *delay.getModulatableParameters()[0].value = 100.0f + (float)block; // a moving time rebuilds the taps
            delay.processBlock (b);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                 << counts.blockingLocks << " locks";
}

TEST (DelayEffect, TimeChangeDuringACrossfadeWaitsForTheFadeToEnd)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128);
    // Each call asks for a delay time and renders one block of silence, so the test can follow the
    // tap table block by block.
    auto block = [&] (double timeMs)
    {
        delay.setState (object ({{"time", timeMs}}));
        delay.applyPendingState();
        b.clear();
        delay.processBlock (b);
    };
    block (100.0);
    block (200.0); // a 5 ms (240-sample) fade to the new table starts
    // The current table is already the new one when the fade begins: 200 ms is 9600 samples, plus
    // one for the oldest sample read.
    EXPECT_EQ (delay.engine().currentTable (0).taps[0].offset, 9601);
    EXPECT_TRUE (delay.engine().crossfading());
    // Only 128 of the 240 samples have been faded when this block starts. Swapping tables now
    // would cut off one that is still heard.
    block (300.0); // requested while fading: waits
    EXPECT_EQ (delay.engine().currentTable (0).taps[0].offset, 9601);
    // The fade ran out within the block before, at 240 of 256 samples, so the waiting 300 ms can
    // now be built.
    block (300.0);
    EXPECT_EQ (delay.engine().currentTable (0).taps[0].offset, 14401);
}

TEST (DelayEffect, SyncedDelayIgnoresMillisecondChanges)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    delay.setState (object ({{"tempoSync", true}, {"time", 100.0}}));
    delay.applyPendingState();
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    // Four blocks are 512 samples, longer than a 240-sample fade, so a fade seen later can only
    // come from the new state.
    for (int i = 0; i < 4; ++i)
        delay.processBlock (b);
    const int offset = delay.engine().currentTable (0).taps[0].offset;
    delay.setState (object ({{"tempoSync", true}, {"time", 900.0}}));
    delay.applyPendingState();
    delay.processBlock (b);
    EXPECT_FALSE (delay.engine().crossfading());
    EXPECT_EQ (delay.engine().currentTable (0).taps[0].offset, offset);
    // The millisecond time is still stored while the tempo rules.
    EXPECT_FLOAT_EQ (delay.engine().timeLeftMs, 900.0f);
}

TEST (DelayEffect, TwoStatesBeforeABlockLeaveTheSecond)
{
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 128);
    // No block or applyPendingState comes between the two calls, so the first state is replaced as
    // a whole and none of its values may show up later.
    delay.setState (object ({{"time", 300.0}, {"echoVolume", 0.2}}));
    delay.setState (object ({{"time", 700.0}, {"echoVolume", 0.9}}));
    delay.applyPendingState();
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    delay.processBlock (b);
    EXPECT_FLOAT_EQ (delay.engine().timeLeftMs, 700.0f);
    EXPECT_FLOAT_EQ (delay.engine().echoVolumeTarget.load(), 0.9f);
    EXPECT_NEAR ((double)delay.getState()["time"], 700.0, 1e-4);
}

namespace
{
// Ten seconds and more of loud noise, so every ring position holds audio
// that must never be heard again once the line is cleared.
void fillTheLineWithNoise (DelayEffectProcessor& delay, double sampleRate)
{
    juce::Random random (7);
    juce::AudioBuffer<float> b (2, 512);
    // Eleven seconds at 48000 Hz are 528000 samples. The blocks of 512 are larger than the 128 the
    // callers prepared for, which the delay has to cope with.
    for (int done = 0; done < (int)(11.0 * sampleRate); done += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                b.setSample (ch, i, random.nextFloat() - 0.5f);
        delay.applyPendingState();
        delay.processBlock (b);
    }
}

// The ways in which the delay line must forget its past.
enum class Clearing
{
    prepareAgain,
    prepareAtAnotherRate,
    reset
};

// Returns the sample rate in force afterwards, which the caller needs to turn seconds into
// samples.
double clearTheLine (DelayEffectProcessor& delay, Clearing how)
{
    switch (how)
    {
    case Clearing::prepareAgain:
        delay.prepareToPlay (48000.0, 128);
        return 48000.0;
    case Clearing::prepareAtAnotherRate:
        delay.prepareToPlay (44100.0, 128);
        return 44100.0;
    case Clearing::reset:
        delay.reset();
        return 48000.0;
    }
    // Reached only by a value outside the enum, so that every path returns a rate.
    return 48000.0;
}
} // namespace

TEST (DelayEffect, AClearedLineIsSilentUntilInputArrives)
{
    struct Case
    {
        const char* name;
        Clearing how;
        double tone;
    };
    const Case cases[] = {{"prepare again, plain", Clearing::prepareAgain, 1.0},
                          {"prepare at another rate, plain", Clearing::prepareAtAnotherRate, 1.0},
                          {"reset, plain", Clearing::reset, 1.0},
                          {"prepare again, coloured", Clearing::prepareAgain, 0.4},
                          {"reset, coloured", Clearing::reset, 0.4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DelayEffectProcessor delay;
        delay.prepareToPlay (48000.0, 128);
        // Echoes every 1.8 s for 5 s: taps reach 5.4 s back into the ring.
        delay.setState (object ({{"time", 1800.0},
                                 {"attack", 0.0},
                                 {"decay", 0.0},
                                 {"sustain", 1.0},
                                 {"release", 5000.0},
                                 {"echoVolume", 1.0},
                                 {"dryWet", 1.0},
                                 {"tone", c.tone}}));
        fillTheLineWithNoise (delay, 48000.0);

        const double rate = clearTheLine (delay, c.how);
        juce::AudioBuffer<float> b (2, 128);
        float loudest = 0.0f;
        // Six seconds of silence go past the deepest tap, so each position the taps can reach is
        // read at least once.
        for (int done = 0; done < (int)(6.0 * rate); done += 128)
        {
            b.clear();
            delay.applyPendingState();
            delay.processBlock (b);
            loudest = std::max (loudest, b.getMagnitude (0, 128));
        }
        // The output must be exactly zero, because even a faint remainder would mean that old
        // audio is still in the ring or in the band filters.
        EXPECT_EQ (loudest, 0.0f);

        // The colour stage spreads an impulse over many samples, so the exact echo is checked for
        // the plain cases alone.
        if (c.tone == 1.0)
        {
            // 1.8 s is 86400 samples at 48000 Hz and 79380 at 44100 Hz. The settings were not sent
            // again after the clear, so the echo also shows that they survived it.
            const int echo = (int)std::lround (1.8 * rate);
            const auto out = impulseResponse (delay, echo + 256, 120.0);
            EXPECT_NEAR (out[(size_t)echo], 1.0f, 1e-6f);
            EXPECT_NEAR (out[(size_t)echo - 1], 0.0f, 1e-7f);
        }
    }
}

TEST (DelayEffect, ALongerDelayAfterAClearNeverReplaysWhatCameBefore)
{
    for (const auto how : {Clearing::prepareAgain, Clearing::reset})
    {
        SCOPED_TRACE (how == Clearing::reset ? "reset" : "prepare again");
        DelayEffectProcessor delay;
        delay.prepareToPlay (48000.0, 128);
        // One echo of unit weight: the wet output is the input, delayed.
        delay.setState (object ({{"time", 100.0},
                                 {"attack", 0.0},
                                 {"decay", 0.0},
                                 {"sustain", 1.0},
                                 {"release", 0.0},
                                 {"echoVolume", 1.0},
                                 {"dryWet", 1.0}}));
        fillTheLineWithNoise (delay, 48000.0);
        clearTheLine (delay, how);
        delay.applyPendingState();

        // One second of a sine at a 100 ms delay, then silence at 1500 ms: the
        // new echo reads half a second from before the clear, which must be silence.
        juce::AudioBuffer<float> b (2, 128), sine (2, 48000);
        EffectTest::fillSine (sine, 300.0, 48000.0, 0.5f);
        std::vector<float> out;
        // Room for all 128000 samples is set aside beforehand, or push_back would allocate while
        // the checker is armed.
        out.reserve (130000);
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int done = 0; done < 128000; done += 128)
            {
                b.clear();
                // 48000 is 375 whole blocks, so the copy never reads past the end of the sine.
                if (done < 48000)
                    for (int ch = 0; ch < 2; ++ch)
                        b.copyFrom (ch, 0, sine, ch, done, 128);
                // 1500 ms is 72000 samples, so at output 48000 the new tap reads 24000 samples
                // before the clear. No state is applied in this loop that could replace the
                // modulated time.
                if (done == 48000)
                    *delay.getModulatableParameters()[0].value = 1500.0f; // timeL
                delay.processBlock (b);
                for (int i = 0; i < 128; ++i)
                    out.push_back (b.getSample (0, i));
            }
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                     << counts.blockingLocks << " locks";

        EXPECT_NEAR (out[4800 + 100], sine.getSample (0, 100), 1e-6f); // the 100 ms echo
        int staleAt = -1;
        // The 256 samples skipped are two blocks, enough for the 240-sample fade. From 72000 on
        // the tap reaches the sine, so everything between must be zero.
        for (int i = 48000 + 256; i < 72000 && staleAt < 0; ++i) // after the 5 ms fade, before the new echo
            if (out[(size_t)i] != 0.0f)
                staleAt = i;
        EXPECT_EQ (staleAt, -1) << out[(size_t)std::max (0, staleAt)];
        float error = 0.0f;
        for (int i = 72000; i < 120000; ++i) // the sine again, 1.5 s late
            error = std::max (error, std::abs (out[(size_t)i] - sine.getSample (0, i - 72000)));
        EXPECT_LT (error, 1e-6f);
    }
}

TEST (DelayEffect, RingsLeftUnbackedEchoTheSameToTheBit)
{
    // An offline-only process maps the rings without backing them; a second
    // preparation at the same rate keeps the written ring, which must not echo.
    const auto render = [] (bool backed)
    {
        // This setting is shared by all delays and has to be in place before prepareToPlay maps
        // the rings. The lambda turns it back on at its end, so other tests see the usual
        // behaviour.
        setPagesBackedWhenPrepared (backed);
        DelayEffectProcessor delay;
        delay.prepareToPlay (44100.0, 128);
        delay.setState (object ({{"time", 250.0}, {"timeR", 900.0}, {"echoVolume", 0.9}, {"dryWet", 0.5}}));
        auto out = impulseResponse (delay, 48000, 120.0);
        // Only the block size differs from the first preparation, so the ring keeps its size with
        // the first impulse still in it.
        delay.prepareToPlay (44100.0, 512);
        const auto again = impulseResponse (delay, 48000, 120.0);
        out.insert (out.end(), again.begin(), again.end());
        setPagesBackedWhenPrepared (true);
        return out;
    };
    const auto backed = render (true);
    const auto unbacked = render (false);
    ASSERT_EQ (backed.size(), unbacked.size());
    // Two silent renders would also be equal. The range starts after the impulse and the first
    // echo at 11025, and ends with the first render, so the later echoes must be there.
    EXPECT_GT (*std::max_element (backed.begin() + 20000, backed.begin() + 48000), 0.1f); // it echoes
    for (size_t i = 0; i < backed.size(); ++i)
        ASSERT_EQ (backed[i], unbacked[i]) << i;
}
