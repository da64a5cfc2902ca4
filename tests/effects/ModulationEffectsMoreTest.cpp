/*
 * Drives the modulation effects with short sines, impulses, constants and silence, and compares
 * the output or the reported LFO phase with figures worked out by hand. States arrive as JSON
 * through setState, and the tempo and modulation ramps are set before processBlock renders in
 * place. Most cases use a fresh processor, because phase and delay contents carry over from block
 * to block. The last test runs six effects under the realtime checker.
 */
#include "TestSignals.h"
#include "effects/processors/JChorusEffectProcessor.h"
#include "effects/processors/MicroShiftEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::var parse (const char* json)
{
    return juce::JSON::parse (json);
}

// Searches from `from` up to but not including `to`, so a caller can look for a later peak past an
// earlier one. The first of equal peaks wins, and an all-zero range returns `from`.
int peakIndex (const float* data, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}
} // namespace

TEST (Viber, SpeedModulationSplitsTheBlockAtItsPoints)
{
    UniVibeEffectProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.setState (parse (R"({"speed":3})"));
    auto* ramp = p.getModulatableParameters()[0].ramp;
    ramp->active = true;
    ramp->pointCount = 5;
    // Each segment runs at the mean of its two end points: (2 + 4) / 2 = 3, then 5, 7 and (8 + 2)
    // / 2 = 5. The reported speed is that of the last segment.
    const float points[5] = {2.0f, 4.0f, 6.0f, 8.0f, 2.0f};
    for (int i = 0; i < 5; ++i)
        ramp->points[(size_t)i] = points[i];
    juce::AudioBuffer<float> b (2, 512);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.5f);
    p.processBlock (b);
    // Four segments of 128 samples at 3, 5, 7 and 5 Hz.
    EXPECT_NEAR (p.lfo().getReportedPhase(), (3.0 + 5.0 + 7.0 + 5.0) * 128.0 / 48000.0, 1e-5);
    EXPECT_FLOAT_EQ (p.lfo().getReportedSpeed(), 5.0f);

    // Synced: the points still split the block but the tempo sets the speed.
    UniVibeEffectProcessor synced;
    synced.prepareToPlay (48000.0, 512);
    // At 120 BPM code 16 means one cycle a beat, or 2 Hz, so 512 samples advance the phase by 2 x
    // 512 / 48000 whatever the ramp holds.
    synced.setState (parse (R"({"tempoSync":true,"syncDivision":16})"));
    synced.setTempo (120.0);
    auto* r2 = synced.getModulatableParameters()[0].ramp;
    *r2 = *ramp;
    // The buffer still holds the earlier output, which does not matter because only the phase is
    // checked.
    synced.processBlock (b);
    EXPECT_NEAR (synced.lfo().getReportedPhase(), 2.0 * 512.0 / 48000.0, 1e-5);

    // Synced without a tempo: the knob's speed, not the modulated one, in every part.
    UniVibeEffectProcessor noTempo;
    noTempo.prepareToPlay (48000.0, 512);
    noTempo.setState (parse (R"({"speed":3,"tempoSync":true})"));
    noTempo.setTempo (0.0);
    *noTempo.getModulatableParameters()[0].ramp = *ramp;
    noTempo.processBlock (b);
    EXPECT_NEAR (noTempo.lfo().getReportedPhase(), 3.0 * 512.0 / 48000.0, 1e-5);
    EXPECT_FLOAT_EQ (noTempo.lfo().getReportedSpeed(), 3.0f);
}

TEST (Viber, VibratoVolumeScalesOnlyTheShiftedSignal)
{
    // A fresh processor for each render gives both the same starting phase and empty delays, so
    // the two outputs can be compared sample by sample.
    auto render = [] (const char* json)
    {
        UniVibeEffectProcessor p;
        p.prepareToPlay (48000.0, 1024);
        p.setState (parse (json));
        juce::AudioBuffer<float> b (2, 1024);
        EffectTest::fillSine (b, 700.0, 48000.0, 0.5f);
        p.processBlock (b);
        return b;
    };
    const auto loud = render (R"({"mode":1,"volume":1})");
    const auto quiet = render (R"({"mode":1,"volume":0.7})");
    for (int i = 0; i < 1024; i += 37)
        EXPECT_NEAR (quiet.getSample (0, i), 0.7f * loud.getSample (0, i), 1e-5f) << i;
}

TEST (Viber, HissOnlyWithVintage)
{
    for (const float vintage : {0.0f, 1.0f})
    {
        UniVibeEffectProcessor p;
        p.prepareToPlay (48000.0, 2048);
        p.setState (EffectTest::object ({{"vintage", vintage}}));
        juce::AudioBuffer<float> b (2, 2048);
        // With silent input, any output above zero is made by the effect itself.
        b.clear();
        p.processBlock (b);
        EXPECT_EQ (b.getMagnitude (0, 0, 2048) > 0.0f, vintage > 0.0f) << vintage;
    }
    // Out-of-range values go to the nearest limit (mode 3 to 1, speed 20 to 8), division 3 reads
    // as 4, and a missing tempoSync means off.
    const auto s = UniVibeState::fromVar (parse (R"({"mode":3,"speed":20,"syncDivision":3})"));
    EXPECT_EQ (s.mode, 1);
    EXPECT_FLOAT_EQ (s.speed, 8.0f);
    EXPECT_EQ (s.syncDivision, 4);
    EXPECT_FALSE (s.tempoSync);
}

TEST (MicroShift, WithoutDetuneBothVoicesArePureDelays)
{
    MicroShiftEffectProcessor p;
    p.prepareToPlay (48000.0, 2048);
    // Width 0 puts the same mid signal on both outputs, so the left channel shows both voices
    // although each input feeds just one. With mix 1 the dry impulse is gone and only the delayed
    // peaks remain.
    p.setState (parse (R"({"detune":0,"mod":0,"mix":1,"width":0,"feedback":0,"tone":1})"));
    juce::AudioBuffer<float> b (2, 2048);
    b.clear();
    b.setSample (0, 0, 1.0f); // voice A: 512 + 0.78 x 768 = 1111.04 samples
    b.setSample (1, 0, 1.0f); // voice B: 512 + 1.22 x 768 = 1448.96 samples
    p.processBlock (b);
    // The two ranges meet at 1300, between the expected delays of 1111 and 1449 samples, so each
    // search can find only its own voice.
    EXPECT_NEAR (peakIndex (b.getReadPointer (0), 1, 1300), 1111, 1);
    EXPECT_NEAR (peakIndex (b.getReadPointer (0), 1300, 2048), 1449, 1);
    for (int i = 0; i < 2048; ++i)
        ASSERT_FLOAT_EQ (b.getSample (0, i), b.getSample (1, i)) << i; // width 0: only mid
}

TEST (MicroShift, StateReadingRules)
{
    // Delay 0.5 is raised to 1, feedback 0.9 lowered to 0.6 and modRate 0 raised to 0.05.
    const auto s =
        MicroShiftState::fromVar (parse (R"({"delayMs":0.5,"feedback":0.9,"modRate":0,"presetName":"Wide"})"));
    EXPECT_FLOAT_EQ (s.delayMs, 1.0f);
    EXPECT_FLOAT_EQ (s.feedback, 0.6f);
    EXPECT_FLOAT_EQ (s.modRate, 0.05f);
    // This pins key order, defaults and number format. Values stored as float are widened to
    // double, so 0.35 prints as 0.3499999940395355.
    EXPECT_EQ (
        juce::JSON::toString (s.toVar(), true),
        R"({"enabled": true, "mix": 0.3499999940395355, "detune": 9.0, "delayMs": 1.0, "width": 1.0, "mod": 0.1500000059604645, "modRate": 0.05000000074505806, "feedback": 0.6000000238418579, "tone": 0.6499999761581421, "presetName": "Wide"})");
}

TEST (Pan2D, PathShapesAtChosenPhases)
{
    struct Case
    {
        float phase, roundness, expected;
    };
    // With roundness 0 the path is a straight-sided triangle: 1 at phase 0, 0.5 at a quarter and 0
    // at a half. Phases wrap, so 1.25 and -0.75 give the same value as 0.25. Full roundness no
    // longer starts at 1.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f},          {0.25f, 0.0f, 0.5f},       {0.5f, 0.0f, 0.0f},        {0.0f, 1.0f / 3.0f, 1.0f},
        {0.25f, 1.0f / 3.0f, 0.5f},  {0.0f, 2.0f / 3.0f, 1.0f}, {0.5f, 2.0f / 3.0f, 0.0f}, {0.0f, 1.0f, 0.27745479f},
        {0.125f, 1.0f, 0.65458155f}, {1.25f, 0.0f, 0.5f},       {-0.75f, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (pan2DPathShape (c.phase, c.roundness), c.expected, 1e-5f) << c.phase << " " << c.roundness;
}

TEST (Pan2D, TremoloSwingsBetweenOneMinusSpreadAndOne)
{
    Pan2DEffectProcessor p;
    // At 10 Hz a cycle takes 4800 samples, exactly one block, so both ends of the swing occur in
    // it. The constant input of 1 makes the output equal to the gain.
    p.setState (parse (R"({"mode":1,"spread":0.5,"speed":10,"roundness":0})"));
    p.prepareToPlay (48000.0, 4800);
    juce::AudioBuffer<float> b (2, 4800);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 4800);
    p.processBlock (b);
    auto range = b.findMinMax (0, 0, 4800);
    EXPECT_NEAR (range.getStart(), 0.5f, 1e-3f);
    EXPECT_NEAR (range.getEnd(), 1.0f, 1e-3f);
}

TEST (Pan2D, PanAtPathTopPutsBothInputsHardRight)
{
    Pan2DEffectProcessor p;
    // At 0.1 Hz the path barely moves in 16 samples, so the first sample shows the pan at its top.
    // The power of both inputs ends up on the right: 1 + 1 = 2, an amplitude of sqrt(2).
    p.setState (parse (R"({"mode":0,"spread":1,"speed":0.1,"roundness":0,"phase":0})"));
    p.prepareToPlay (48000.0, 16);
    juce::AudioBuffer<float> b (2, 16);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 16);
    p.processBlock (b);
    EXPECT_NEAR (b.getSample (0, 0), 0.0f, 5e-3f); // the path has moved one sample off its top
    EXPECT_NEAR (b.getSample (1, 0), std::sqrt (2.0f), 2e-3f);
}

TEST (Pan2D, MonoStaysUntouchedWhileThePathMovesAndFastRatesAreCapped)
{
    Pan2DEffectProcessor p;
    p.setState (parse (R"({"speed":0.5})"));
    p.prepareToPlay (48000.0, 4800);
    juce::AudioBuffer<float> mono (1, 4800);
    EffectTest::fillSine (mono, 300.0, 48000.0, 0.5f);
    juce::AudioBuffer<float> copy (mono);
    p.processBlock (mono);
    // The path advances although the audio is left alone: 0.5 Hz x 4800 / 48000 = 0.05 of a cycle.
    EXPECT_NEAR (p.path().readReported().phase, 0.05f, 1e-6f);
    for (int i = 0; i < 4800; i += 97)
        ASSERT_EQ (mono.getSample (0, i), copy.getSample (0, i));

    // 960 BPM at an eighth of a beat a cycle asks for 128 Hz; 30 Hz runs.
    Pan2DEffectProcessor fast;
    fast.setState (parse (R"({"tempoSync":true,"syncDivision":128})"));
    fast.setTempo (960.0);
    fast.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> shortMono (1, 480);
    shortMono.clear();
    fast.processBlock (shortMono);
    // 30 Hz over 480 samples is 0.3 of a cycle. An uncapped 128 Hz would give 1.28 cycles and wrap
    // to 0.28, which the tolerance tells apart.
    EXPECT_NEAR (fast.path().readReported().phase, 0.3f, 1e-5f);
    EXPECT_FALSE (Pan2DState::fromVar (parse ("{}")).tempoSync);
}

TEST (Scratch, RateOneIsTransparentAndHoldingFadesOut)
{
    ScratchEffectProcessor p;
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> b (2, 480), dry;
    for (int block = 0; block < 4; ++block)
    {
        // The last argument is the sample position of the block, which keeps the sine continuous
        // across block borders.
        EffectTest::fillSine (b, 440.0, 48000.0, 0.5f, 0.0, block * 480LL);
        dry.makeCopyOf (b);
        if (block == 1)
            p.playbackRate.store (2.0f); // no lag to catch up: stays 1
        // The NaN stays stored for blocks 2 and 3, and both must still pass the input through bit
        // for bit.
        if (block == 2)
            p.playbackRate.store (std::nanf (""));
        p.processBlock (b);
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (b.getSample (0, i), dry.getSample (0, i)) << block << " " << i;
    }

    p.playbackRate.store (0.0f);
    p.setHandInput (1.0f, 0.0f, false);
    // Holding for 10 x 480 samples builds a lag of 4800 samples, which is 0.01 of the 480000
    // samples that lagFraction is measured against.
    for (int block = 0; block < 10; ++block)
    {
        EffectTest::fillSine (b, 440.0, 48000.0, 0.5f, 0.0, block * 480LL);
        p.processBlock (b);
    }
    // Just the last 80 samples of the last block are measured, when the fade has run out.
    EXPECT_LT (b.getMagnitude (0, 400, 80), 1e-6f);
    EXPECT_NEAR (p.lagFraction.load(), 4800.0f / 480000.0f, 1e-6f);
}

TEST (Scratch, MonoWritesChannelZeroOnly)
{
    ScratchEffectProcessor p;
    p.prepareToPlay (44100.0, 64);
    // There is only one channel here, so a processor that wrote a second one would go out of
    // bounds.
    juce::AudioBuffer<float> b (1, 64);
    EffectTest::fillSine (b, 440.0, 44100.0, 0.5f);
    juce::AudioBuffer<float> dry (b);
    p.processBlock (b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (b.getSample (0, i), dry.getSample (0, i));
    EXPECT_EQ (juce::JSON::toString (p.getState(), true), R"({"enabled": true})");
}

TEST (ModulationEffects, ProcessBlockNeitherAllocatesNorLocks)
{
    JChorusEffectProcessor chorus;
    PhaserEffectProcessor phaser;
    UniVibeEffectProcessor viber;
    MicroShiftEffectProcessor shift;
    Pan2DEffectProcessor pan;
    ScratchEffectProcessor scratch;
    // The order must match `states` below, and the loop count of 6 must match both arrays.
    InternalEffectProcessor* all[] = {&chorus, &phaser, &viber, &shift, &pan, &scratch};
    const char* states[] = {R"({"mode":3,"tempoSync":true})", R"({"mode":2,"stages":12,"feedback":0.9})",
                            R"({"vintage":1,"mode":0})",      R"({"feedback":0.5})",
                            R"({"roundness":1,"phase":0.3})", R"({"enabled":true})"};
    for (int i = 0; i < 6; ++i)
    {
        all[i]->setState (parse (states[i]));
        all[i]->prepareToPlay (48000.0, 256);
        all[i]->setTempo (128.0);
    }
    // A negative rate is set along with the hand input, so the scratch path does not run in its
    // transparent case.
    scratch.playbackRate.store (-1.5f);
    scratch.setHandInput (1.0f, 0.8f, true);
    juce::AudioBuffer<float> b (2, 256);
    VirodadTest::RealtimeCounts counts;
    {
        // Construction, setState and prepareToPlay are done by now. The checker covers only the
        // work of the block loop, which includes applyPendingState.
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 40; ++block)
            for (auto* p : all)
            {
                EffectTest::fillSine (b, 220.0, 48000.0, 0.8f, 0.0, block * 256LL);
                p->applyPendingState();
                p->processBlock (b);
            }
        // Counts are copied out before the checker goes out of scope, so the expectations and
        // their messages run outside the measured part.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // The buffer is shared and refilled for each effect, so this looks at the scratch output of
    // the last block.
    EXPECT_TRUE (EffectTest::allFinite (b));
}
