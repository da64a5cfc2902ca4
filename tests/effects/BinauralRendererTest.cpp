/*
 * Checks binaural rendering against a small response file whose taps are simple numbers, so
 * expected outputs can be added up by hand. The fixture writes and loads that file, and the
 * renderer tests hand its data set to a renderer through prepare, then set a direction and process
 * samples. A slow per-sample model with the same crossfade rules serves as the yardstick for the
 * block convolution. The panner and the channel renderer are tested on top of this, including
 * blocks longer than the prepared size.
 */
#include "support/HrtfTestFiles.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/hrtf/BinauralChannelRenderer.h"
#include "effects/hrtf/BinauralPanner.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
struct Binaural : ::testing::Test
{
    // Deletes its file when the test ends, so it has to live as long as anything that reads the
    // file.
    juce::TemporaryFile temp{".bin"};
    juce::File file;
    // Renderers receive the address of this set, so it has to outlive them; as a fixture member it
    // does.
    HrtfDataSet set;

    void SetUp() override
    {
        file = writeHrtfFile (temp.getFile(), smallHrtfFile());
        // An assertion rather than an expectation, since the tests mean nothing without the data.
        ASSERT_TRUE (set.loadFromFile (file));
    }
};

std::vector<float> impulse (int n)
{
    std::vector<float> x ((size_t)n, 0.0f);
    x[0] = 1.0f;
    return x;
}
} // namespace

TEST_F (Binaural, ImpulseGivesTheResponseInTimeOrderWithoutLatency)
{
    HrirRenderer r;
    r.prepare (48000.0, 64, &set);
    // The first direction after prepare takes effect at once, without a crossfade. At distance 1
    // the gain is 1, so the taps appear unscaled.
    r.setDirection (90.0f, 0.0f, 1.0f);
    const auto x = impulse (8);
    float l[8], rr[8];
    r.process (x.data(), l, rr, 8);
    // The first tap comes out on the same sample as the impulse, which is what rules out latency.
    // After four taps the output is zero.
    const float expectedLeft[8] = {11, 12, 13, 14, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (l[i], expectedLeft[i]) << i;
        EXPECT_FLOAT_EQ (rr[i], -expectedLeft[i]) << i;
    }
}

TEST_F (Binaural, DistanceGainAndCrossfadeLength)
{
    struct Case
    {
        float distance, gain;
    };
    // The gain is 1 / sqrt(distance), held between 0.65 and 1.35. Distance 2 gives 0.707; distance
    // 4 would give 0.5 and is raised to 0.65, while 0.2 hits the upper limit.
    for (const auto& c : {Case{0.2f, 1.35f}, Case{1.0f, 1.0f}, Case{2.0f, 0.70710677f}, Case{4.0f, 0.65f}})
    {
        HrirRenderer r;
        r.prepare (48000.0, 64, &set);
        r.setDirection (0.0f, 0.0f, c.distance);
        EXPECT_FLOAT_EQ (r.getTargetGain(), c.gain) << c.distance;
    }
    HrirRenderer r;
    r.prepare (48000.0, 64, &set);
    // 20 ms in samples: 0.02 * 48000 = 960, and 0.02 * 22050 = 441 after preparing again.
    EXPECT_EQ (r.getCrossfadeLength(), 960);
    r.prepare (22050.0, 64, &set);
    EXPECT_EQ (r.getCrossfadeLength(), 441);
}

TEST_F (Binaural, ANewDirectionCrossfadesOver20ms)
{
    HrirRenderer r;
    r.prepare (48000.0, 2048, &set);
    r.setDirection (90.0f, 0.0f, 1.0f);
    // A constant input of 1 makes each output the sum of the taps, so a crossfade shows up as a
    // straight line between two sums.
    std::vector<float> dc (2048, 1.0f), l (2048), rr (2048);
    r.process (dc.data(), l.data(), rr.data(), 16);
    EXPECT_FLOAT_EQ (l[15], 50.0f); // 11 + 12 + 13 + 14
    r.setDirection (90.5f, 0.0f, 1.0f);
    EXPECT_FALSE (r.isCrossfading()) << "moves under a degree are ignored";
    r.setDirection (0.0f, 0.0f, 1.0f);
    EXPECT_TRUE (r.isCrossfading());
    r.process (dc.data(), l.data(), rr.data(), 2048);
    // The new direction has weight 0 on the first sample, so the output starts where it was. At
    // 480 the weight is one half: 0.5 * 50 + 0.5 * 10 = 30.
    EXPECT_FLOAT_EQ (l[0], 50.0f);
    EXPECT_FLOAT_EQ (l[480], 30.0f); // halfway from 50 to 1 + 2 + 3 + 4
    EXPECT_FLOAT_EQ (l[960], 10.0f);
    EXPECT_FALSE (r.isCrossfading());
}

// The per-sample form the block convolution replaced: each output a dot product of the newest
// inputs (oldest first) with the stored pair, crossfades frozen and restarted on every turn.
struct PerSampleReference
{
    const HrtfDataSet& set;
    int fadeLength;
    HrirPair current, target;
    float currentGain = 1, targetGain = 1;
    bool fading = false, started = false;
    int counter = 0;
    // Starts with maxTaps zeros so that a full window exists before the first input arrives.
    std::vector<float> inputs = std::vector<float> (HrirPair::maxTaps, 0.0f);

    void turn (float azimuth, float distance)
    {
        HrirPair p;
        set.interpolate (azimuth, 0.0f, p);
        // Distance is limited to 0.5 to 10 before the root and the gain again after it.
        const float g = juce::jlimit (0.65f, 1.35f, 1.0f / std::sqrt (juce::jlimit (0.5f, 10.0f, distance)));
        if (!started)
        {
            // The first turn has nothing to fade from, so both pairs take the new response.
            current = target = p;
            currentGain = g;
            started = true;
        }
        else if (fading)
        {
            // Freezes the blend reached so far and fades on from there. With counter 240 of 960, h
            // is 0.25 and the new current is 0.75 of the old one plus 0.25 of the old target. Taps
            // and gain are frozen at the same weight, so the output does not jump.
            const float h = (float)counter / (float)fadeLength;
            for (int j = 0; j < set.getNumTaps(); ++j)
            {
                current.left[j] = current.left[j] * (1 - h) + target.left[j] * h;
                current.right[j] = current.right[j] * (1 - h) + target.right[j] * h;
            }
            // Needs the old targetGain, which is why the new gain is stored at the end of the
            // method.
            currentGain = (1 - h) * currentGain + h * targetGain;
            target = p;
        }
        else
        {
            target = p;
            fading = true;
        }
        counter = 0;
        targetGain = g;
    }
    void process (float x, float& left, float& right)
    {
        inputs.push_back (x);
        const int taps = set.getNumTaps();
        // The window runs from oldest to newest and is multiplied in the same direction, so the
        // last tap of the stored pair meets the newest input.
        const float* window = inputs.data() + inputs.size() - (size_t)taps;
        auto dot = [&] (const float* h)
        {
            float sum = 0;
            for (int k = 0; k < taps; ++k)
                sum += window[k] * h[k];
            return sum;
        };
        if (!fading)
        {
            left = dot (current.left) * currentGain;
            right = dot (current.right) * currentGain;
            return;
        }
        // Taps and gain are blended separately and then multiplied. The weight runs from 0 to
        // (fadeLength - 1) / fadeLength.
        const float o = (float)counter / (float)fadeLength;
        const float g = o * targetGain + (1 - o) * currentGain;
        left = ((1 - o) * dot (current.left) + o * dot (target.left)) * g;
        right = ((1 - o) * dot (current.right) + o * dot (target.right)) * g;
        // The first sample rendered from the target alone is the one after fadeLength samples.
        if (++counter >= fadeLength)
        {
            fading = false;
            current = target;
            currentGain = targetGain;
        }
    }
};

TEST (BinauralBlocks, TheBlockConvolutionMatchesThePerSampleFormThroughTurnsAndPieces)
{
    for (const int taps : {128, 7})
    {
        juce::TemporaryFile temp {".bin"};
        HrtfDataSet set;
        ASSERT_TRUE (set.loadFromFile (writeHrtfFile (temp.getFile(), hrtfFile (48000, taps, {{0, 5}, {20, 3}}))));
        ASSERT_EQ (set.getNumTaps(), taps);
        HrirRenderer renderer;
        renderer.prepare (48000.0, 128, &set);
        // Takes the fade length from the renderer so both fade over the same number of samples.
        // The data set is held by reference.
        PerSampleReference reference {set, renderer.getCrossfadeLength()};
        // A fixed seed per tap count makes every run use the same turns and samples.
        juce::Random random (taps);
        // Pieces shorter than, equal to and longer than the prepared size; turns every few
        // blocks, so some land inside a running crossfade and some after it ends.
        const int lengths[] = {1, 5, 128, 300, 64, 129, 17, 512, 2};
        // Has to hold the longest entry in lengths, 512.
        std::vector<float> x (512), l (512), r (512);
        float worst = 0.0f;
        for (int block = 0; block < 60; ++block)
        {
            // Block 1 starts a fade and block 3 turns again 5 + 128 = 133 samples later, which
            // exercises the frozen blend.
            if (block % 3 == 0 || block == 1)
            {
                const float azimuth = random.nextFloat() * 360.0f - 180.0f, distance = random.nextFloat() * 4.0f;
                renderer.setDirection (azimuth, 0.0f, distance);
                // The model fades for any move, while the renderer ignores very small ones, so the
                // two only agree when successive directions are clearly apart.
                reference.turn (azimuth, distance);
            }
            const int n = lengths[block % 9];
            for (int i = 0; i < n; ++i)
                x[(size_t)i] = random.nextFloat() * 2.0f - 1.0f;
            renderer.process (x.data(), l.data(), r.data(), n);
            for (int i = 0; i < n; ++i)
            {
                float el, er;
                reference.process (x[(size_t)i], el, er);
                // Dividing by 1 + |expected| makes the error absolute for small outputs and
                // relative for large ones, so values near zero do not inflate it.
                worst = std::max ({worst, std::abs (l[(size_t)i] - el) / (1.0f + std::abs (el)),
                                   std::abs (r[(size_t)i] - er) / (1.0f + std::abs (er))});
            }
        }
        EXPECT_LE (worst, 1e-6f) << taps << " taps";
    }
}

TEST_F (Binaural, WithoutDataTheInputIsCopied)
{
    HrtfDataSet empty;
    HrirRenderer r;
    r.prepare (48000.0, 64, &empty);
    r.setDirection (90.0f, 0.0f, 1.0f);
    const float x[3] = {0.25f, -0.5f, 1.0f};
    float l[3], rr[3];
    // Neither direction nor gain is applied in this case; both ears get the exact input.
    r.process (x, l, rr, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (l[i], x[i]);
        EXPECT_EQ (rr[i], x[i]);
    }
}

TEST (BinauralSource, PositionsGiveDirections)
{
    struct Case
    {
        float x, y, z, azimuth, elevation, distance;
    };
    // x points right, y ahead and z up, so azimuth grows clockwise from the front and directly
    // behind is 180, not -180. The source at 0.1 reports distance 0.5, the lower limit, and (1, 1,
    // 0) gives 45 degrees at sqrt(2).
    const Case cases[] = {
        {0, 1, 0, 0, 0, 1},  {1, 0, 0, 90, 0, 1},      {-1, 0, 0, -90, 0, 1},        {0, -1, 0, 180, 0, 1},
        {0, 0, 1, 0, 90, 1}, {0, 0.1f, 0, 0, 0, 0.5f}, {1, 1, 0, 45, 0, 1.4142135f},
    };
    for (const auto& c : cases)
    {
        const auto d = BinauralSource::directionOf (c.x, c.y, c.z);
        EXPECT_NEAR (d.azimuth, c.azimuth, 1e-3) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR (d.elevation, c.elevation, 1e-3);
        EXPECT_NEAR (d.distance, c.distance, 1e-5);
    }
}

TEST_F (Binaural, PannerMixAndMonoInput)
{
    BinauralPanner panner;
    panner.getDataSet().loadFromFile (file);
    panner.prepare (48000.0, 512);
    juce::AudioBuffer<float> in (2, 1000), out (2, 1000);
    // The right input stays silent, which lets the dry check tell the two channels apart.
    in.clear();
    for (int i = 0; i < 1000; ++i)
        in.setSample (0, i, std::sin (0.05f * (float)i));

    // A mix of 0 has to return the input bit for bit from the first sample on.
    panner.setMix (0.0f);
    panner.process (in.getReadPointer (0), in.getReadPointer (1), out.getWritePointer (0), out.getWritePointer (1),
                    1000);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i));
        ASSERT_EQ (out.getSample (1, i), 0.0f);
    }

    panner.setMix (1.0f);
    panner.setMonoInput (true);
    panner.process (in.getReadPointer (0), in.getReadPointer (1), out.getWritePointer (0), out.getWritePointer (1),
                    1000);
    // Past the prepared block of 512 the second piece is rendered too.
    EXPECT_GT (out.getMagnitude (0, 600, 400), 0.1f);
    EXPECT_GT (out.getMagnitude (1, 600, 400), 0.1f);
}

TEST_F (Binaural, PannerInPlaceMatchesSeparateBuffers)
{
    BinauralPanner a, b;
    // Both panners get identical settings, so any difference can only come from sharing the
    // buffers.
    for (auto* p : {&a, &b})
    {
        p->getDataSet().loadFromFile (file);
        p->prepare (48000.0, 256);
        p->setLeftPosition (-1.0f, 0.3f, 0.0f);
        p->setRightPosition (1.0f, 0.3f, 0.2f);
    }
    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        in.setSample (0, i, std::sin (0.1f * (float)i));
        in.setSample (1, i, std::cos (0.07f * (float)i));
    }
    a.process (in.getReadPointer (0), in.getReadPointer (1), out.getWritePointer (0), out.getWritePointer (1), 256);
    // Has to run after the first panner, because it overwrites the input both of them read. From
    // here on, in holds the in-place result.
    b.process (in.getReadPointer (0), in.getReadPointer (1), in.getWritePointer (0), in.getWritePointer (1), 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (in.getSample (c, i), out.getSample (c, i)) << c << " " << i;
}

TEST_F (Binaural, ChannelRendererAddsEachChannelAndRespectsItsBlock)
{
    BinauralChannelRenderer r;
    r.setCandidateFiles ({file});
    // Zero channels are refused even though a usable file is listed, and the renderer then counts
    // as unprepared.
    EXPECT_FALSE (r.prepare (48000.0, 512, 0));
    EXPECT_FALSE (r.isPrepared());
    ASSERT_TRUE (r.prepare (48000.0, 512, 2));
    r.setChannelDirection (1, 90.0f, 0.0f);
    r.setChannelDirection (5, 90.0f, 0.0f); // ignored
    const auto x = impulse (1000);
    // The left output starts at 1 instead of 0 to show that rendering adds to what is there: l[3]
    // becomes 1 + 14 = 15, and l[4], past the last tap, stays 1.
    std::vector<float> l (1000, 1.0f), rr (1000, 0.0f);
    r.renderChannel (1, x.data(), l.data(), rr.data(), 1000);
    EXPECT_FLOAT_EQ (l[0], 12.0f); // 1 + 11
    EXPECT_FLOAT_EQ (l[3], 15.0f);
    EXPECT_FLOAT_EQ (rr[1], -12.0f);
    EXPECT_FLOAT_EQ (l[4], 1.0f);
    // No expectation follows these two calls; a null output and a channel of -1 just have to
    // return.
    r.renderChannel (1, x.data(), nullptr, rr.data(), 1000);
    r.renderChannel (-1, x.data(), l.data(), rr.data(), 1000);

    BinauralChannelRenderer missing;
    missing.setCandidateFiles ({});
    // The channel count is valid here, so the refusal comes from having no file to load.
    EXPECT_FALSE (missing.prepare (48000.0, 512, 6));
}

TEST_F (Binaural, RenderingNeitherAllocatesNorLocks)
{
    BinauralPanner panner;
    panner.getDataSet().loadFromFile (file);
    // Loading and preparing stay outside the armed scope; only the work done per block is counted.
    panner.prepare (48000.0, 128);
    BinauralChannelRenderer channels;
    channels.setCandidateFiles ({file});
    ASSERT_TRUE (channels.prepare (48000.0, 128, 6));
    juce::AudioBuffer<float> b (2, 128), out (2, 128);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
        {
            for (int i = 0; i < 128; ++i)
                b.setSample (0, i, std::sin (0.01f * (float)(block * 128 + i)));
            b.copyFrom (1, 0, b, 0, 0, 128);
            // Positions and channel directions change while the checker is armed, so taking in a
            // new direction is measured along with the rendering.
            panner.setLeftPosition (std::sin (0.1f * (float)block), 0.5f, 0.1f);
            panner.setRightPosition (-std::sin (0.1f * (float)block), -0.5f, 0.0f);
            panner.process (b.getReadPointer (0), b.getReadPointer (1), out.getWritePointer (0),
                            out.getWritePointer (1), 128);
            for (int c = 0; c < 6; ++c)
            {
                channels.setChannelDirection (c, 60.0f * (float)c + (float)block, 0.0f);
                channels.renderChannel (c, b.getReadPointer (0), out.getWritePointer (0), out.getWritePointer (1), 128);
            }
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
