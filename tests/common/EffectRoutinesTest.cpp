/*
 * Checks the arithmetic behind several effects, the taper between knob position and gain, and the
 * wrap test of the turntable. Most are plain functions with worked expected values; only the wrap
 * test carries state from call to call. The taper is tested in decibels, as gain and through the
 * range object built on it, so all three views have to agree.
 */
#include "Common/EffectRoutines.h"
#include "Common/GainTaper.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace Virodad;

TEST (EffectRoutines, PathsDelaysFeedbackAndCeilings)
{
    const auto orbit = pan3dMotionPositions (0, 0.0f, 0.1f, 0.2f);
    EXPECT_NEAR (orbit.lx, 0.0f, 1e-6f);
    EXPECT_NEAR (orbit.ly, 0.8f, 1e-6f);
    EXPECT_NEAR (orbit.rx, 0.0f, 1e-6f);
    EXPECT_NEAR (orbit.ry, -0.8f, 1e-6f);
    EXPECT_EQ (orbit.lz, 0.1f);
    EXPECT_EQ (pan3dMotionPositions (42, 0.0f, 0, 0).ly, orbit.ly) << "unknown modes orbit";
    EXPECT_EQ (pan3dMotionPositions (7, 1.0f, 0, 0).lz, 0.8f);

    EXPECT_DOUBLE_EQ (delayTimeSamples (48000.0, 250.0, false, 120.0, 0, 96000), 12000.0);
    // With sync on, the 250 ms are ignored: this setting lasts one beat, half a second at 120 bpm,
    // or 24000 samples.
    EXPECT_DOUBLE_EQ (delayTimeSamples (48000.0, 250.0, true, 120.0, 2, 96000), 24000.0);
    // Half a millisecond would be 24 samples; the result is raised to 1 ms, which is 48.
    EXPECT_DOUBLE_EQ (delayTimeSamples (48000.0, 0.5, false, 120.0, 0, 96000), 48.0);
    // 5000 ms would need 240000 samples, so the delay stops 4 samples short of the buffer's 4804.
    EXPECT_DOUBLE_EQ (delayTimeSamples (48000.0, 5000.0, false, 120.0, 0, 4804), 4800.0) << "what the buffer holds";

    EXPECT_GE (aeroReverbFeedback (0.0f, 0.0f), 0.45f);
    // Feedback has to stay below 1 even at the top settings, or the tail would not die away.
    EXPECT_LE (aeroReverbFeedback (100.0f, 1.0f), 0.985f);

    // Moderate levels pass unchanged, and only loud ones are bent towards 1 or -1, alike for both
    // signs.
    EXPECT_EQ (limiterSoftCeiling (0.5f), 0.5f);
    EXPECT_EQ (limiterSoftCeiling (-0.5f), -0.5f);
    EXPECT_NEAR (limiterSoftCeiling (50.0f), 1.0f, 1e-5f);
    EXPECT_NEAR (limiterSoftCeiling (-50.0f), -1.0f, 1e-5f);

    // The codes do not follow the order of the types, so inserting or reordering types has to keep
    // this table in step.
    const int codes[] = {9, 3, 4, 11, 12, 1, 2, 0, 9};
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ (filterDesignTypeCode (t), codes[t]) << t;
}

TEST (EffectRoutines, TheGainTaper)
{
    const GainTaper range{-60.0f, 6.0f, 0.75f};
    EXPECT_FLOAT_EQ (taperPositionFromDb (range, 0.0f), 0.75f);
    EXPECT_FLOAT_EQ (taperPositionFromDb (range, 6.0f), 1.0f);
    // Above 0 dB the taper is linear in decibels: 3 of 6 dB covers half of the remaining 0.25, so
    // 0.75 + 0.125.
    EXPECT_FLOAT_EQ (taperPositionFromDb (range, 3.0f), 0.875f);
    EXPECT_FLOAT_EQ (taperPositionFromDb (range, -60.0f), 0.0f);
    EXPECT_FLOAT_EQ (taperPositionFromDb (range, -90.0f), 0.0f);
    EXPECT_FLOAT_EQ (gainToTaperPosition (range, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (gainToTaperPosition (range, 1.0f), 0.75f);
    // The values lie on both sides of the bend at 0 dB but inside the ends, since clamped values
    // cannot be recovered.
    for (const float db : {-59.0f, -30.0f, -12.0f, -3.0f, 0.0f, 4.5f})
        EXPECT_NEAR (taperDbFromPosition (range, taperPositionFromDb (range, db)), db, 1e-3f) << db;
}

TEST (EffectRoutines, APositionOnTheLevelKnobsTaperIsAGain)
{
    // The level knobs' taper: -65 dB at the bottom, 0 dB at 0.8, gain 2 at the top.
    const GainTaper range{-65.0f, 20.0f * std::log10 (2.0f), 0.8f};
    struct Case
    {
        float position, db;
    };
    // Below unity the taper is not one straight line: 0.32 is 0.4 of the way to 0.8, where a line
    // from -65 dB would give -39 dB instead of -18.2.
    for (const auto& c : {Case{0.8f, 0.0f}, Case{1.0f, 6.0206f}, Case{0.52f, -9.1f}, Case{0.32f, -18.2f},
                          Case{0.16f, -33.15f}, Case{0.06f, -52.0f}, Case{0.9f, 3.0103f}})
    {
        const float gain = taperPositionToGain (range, c.position);
        EXPECT_NEAR (20.0f * std::log10 (gain), c.db, 1e-3f) << c.position;
        EXPECT_NEAR (gainToTaperPosition (range, gain), c.position, 1e-5f) << c.position;
    }
    // The bottom is silence, not -65 dB; beyond the ends the ends hold.
    EXPECT_EQ (taperPositionToGain (range, 0.0f), 0.0f);
    EXPECT_EQ (taperPositionToGain (range, -0.5f), 0.0f);
    EXPECT_NEAR (taperPositionToGain (range, 1.5f), 2.0f, 1e-4f);
}

// The one range the level knobs and the track volume controls use, and the
// free conversions the mixer strips use with their own ends.
TEST (EffectRoutines, TheGainTaperRangeAndItsEnds)
{
    const auto range = gainTaperRange (0.0, 2.0);
    // An interval of 0 means that values are not snapped to steps.
    EXPECT_EQ (range.interval, 0.0);
    struct Case
    {
        double gain, position;
    };
    // This range takes gains, not decibels, and gains outside 0..2 land on the nearest end.
    for (const auto& c : {Case{1.0, 0.8}, Case{2.0, 1.0}, Case{0.0, 0.0}, Case{-1.0, 0.0}, Case{4.0, 1.0}})
        EXPECT_NEAR (range.convertTo0to1 (c.gain), c.position, 1e-6) << c.gain;
    EXPECT_EQ (range.convertFrom0to1 (0.0), 0.0); // silence, not -65 dB
    EXPECT_NEAR (range.convertFrom0to1 (0.8), 1.0, 1e-6);

    // The top is now a gain of 1.5, about 3.52 dB, yet unity gain remains at position 0.8.
    const GainTaper master{-65.0f, 20.0f * std::log10 (1.5f), 0.8f};
    EXPECT_NEAR (taperPositionToGain (master, 1.0f), 1.5f, 1e-4f);
    EXPECT_NEAR (gainToTaperPosition (master, 1.0f), 0.8f, 1e-6f);
    const auto forEnd = gainTaperForEnd (1.5f);
    EXPECT_EQ (forEnd.minDb, master.minDb);
    EXPECT_FLOAT_EQ (forEnd.maxDb, master.maxDb);
    EXPECT_EQ (forEnd.unityPosition, 0.8f);
    EXPECT_NEAR (GainTaper{}.maxDb, 6.0206f, 1e-4f);
}

TEST (EffectRoutines, TheTurntableWrapTest)
{
    TurntableWrapState s{1.2f, 1};
    // The angle jumps by 2.7 and changes sign, which counts as a wrap. The call also stores the
    // new side, and the next check depends on that.
    EXPECT_TRUE (scratchAngleWrapped (s, -1.5f)) << "across the back with a big jump";
    EXPECT_EQ (s.previousSign, -1);
    EXPECT_FALSE (scratchAngleWrapped (s, -1.6f)) << "same side";
    TurntableWrapState small{0.2f, 1};
    // The sign changes here too, but the move is only 0.4, so a change of sign alone is not
    // enough.
    EXPECT_FALSE (scratchAngleWrapped (small, -0.2f)) << "a small move through the front";
}
