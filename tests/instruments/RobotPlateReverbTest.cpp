/*
 * Checks a stereo reverb sample by sample: the dry path, the tail after an impulse, clearing, and
 * the phase of its LFO. prepare comes first, since it sizes the delay lines for the sample rate,
 * and setMix then moves the output from dry to wet.
 */
#include "instruments/RobotPlateReverb.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RobotPlateReverb, DryAtMixZeroAndSizedForTheRate)
{
    RobotPlateReverb reverb;
    reverb.prepare (44100.0f);
    EXPECT_FLOAT_EQ (reverb.preDelay, 441.0f);
    EXPECT_EQ (reverb.preDelayLine.buffer.size(), 8192u);
    EXPECT_EQ (reverb.diffusers[0].length, 211); // ceil (142 x 1.4818)
    // The mix was not set, so it is still zero and the input must come through exactly. 2000
    // samples outlast the pre-delay of 441, which gives a leaking tail time to show.
    for (int i = 0; i < 2000; ++i)
    {
        const float l = std::sin (0.01f * static_cast<float> (i)), r = 0.3f * std::cos (0.02f * static_cast<float> (i));
        float outL = 0.0f, outR = 0.0f;
        reverb.process (l, r, outL, outR);
        ASSERT_EQ (outL, l);
        ASSERT_EQ (outR, r);
    }
}

TEST (RobotPlateReverb, ImpulseGivesADelayedDecayingStereoTail)
{
    RobotPlateReverb reverb;
    reverb.prepare (44100.0f);
    // With no dry sound, the impulse itself can't appear at sample 0 and upset the pre-delay
    // check.
    reverb.setMix (1.0f);

    const int length = 44100 * 3;
    std::vector<float> left (static_cast<std::size_t> (length)), right (static_cast<std::size_t> (length));
    {
        VirodadTest::RealtimeChecker checker;
        for (int i = 0; i < length; ++i)
            reverb.process (i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, left[static_cast<std::size_t> (i)],
                            right[static_cast<std::size_t> (i)]);
        EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
    }

    // Nothing comes out before the pre-delay (441 samples) has passed.
    for (int i = 0; i < 441; ++i)
        ASSERT_EQ (left[static_cast<std::size_t> (i)], 0.0f) << i;
    auto energy = [&] (const std::vector<float>& s, int from, int to)
    {
        double e = 0.0;
        for (int i = from; i < to; ++i)
            e += static_cast<double> (s[static_cast<std::size_t> (i)]) * s[static_cast<std::size_t> (i)];
        return e;
    };
    // The windows are 0 to 0.5 s and 2 to 2.5 s; a tenth of the energy is a fall of 10 dB.
    const double early = energy (left, 0, 22050), late = energy (left, 88200, 110250);
    EXPECT_GT (early, 1e-4);
    EXPECT_LT (late, early * 0.1);
    double difference = 0.0;
    for (int i = 0; i < length; ++i)
    {
        ASSERT_TRUE (std::isfinite (left[static_cast<std::size_t> (i)]));
        difference += std::abs (left[static_cast<std::size_t> (i)] - right[static_cast<std::size_t> (i)]);
    }
    EXPECT_GT (difference, 1e-3);

    reverb.clear();
    // Starting from 1 shows that process writes its outputs even when they are silent.
    float l = 1.0f, r = 1.0f;
    for (int i = 0; i < 20000; ++i)
    {
        reverb.process (0.0f, 0.0f, l, r);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (RobotPlateReverb, LfoPhaseWrapsToMinusPi)
{
    RobotPlateReverb::Tank tank;
    RobotPlateReverb reverb;
    reverb.prepare (48000.0f);
    // The tank is copied from a prepared reverb, which has been set up for the rate. 3.14159 lies
    // just under pi, so one sample takes the phase over it, and it restarts at -pi.
    tank = reverb.tankA;
    tank.lfoPhase = 3.14159f;
    tank.process (0.0f);
    EXPECT_FLOAT_EQ (tank.lfoPhase, -3.14159265358979f);
}
