#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/SongExport.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using VirodadTest::EngineBuilder;

constexpr double rate = 48000.0;
constexpr int block = 512;

// The second sample of a click (the first is sin 0): sin(2 pi f / rate) x (1 - 1/960)^2 x amplitude.
constexpr float accentedSecond = 0.0780546f; // 1200 Hz, 0.5 x volume 0.5 x 2
constexpr float plainSecond = 0.0365092f;    // 800 Hz, 0.35 x volume 0.5 x 2

struct Click
{
    int64_t at;
    bool accented;
};

// Click starts: a sound after at least 100 silent samples starts one sample earlier (sin 0 is silent).
std::vector<Click> findClicks (const juce::AudioBuffer<float>& out, float accentedValue = accentedSecond,
                               float plainValue = plainSecond)
{
    std::vector<Click> clicks;
    int64_t silent = 100;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const float v = out.getSample (0, i);
        if (v != 0.0f && silent >= 100)
        {
            EXPECT_EQ (out.getSample (1, i), v) << "both sides click alike";
            const bool accented = std::abs (v - accentedValue) < 1e-5f;
            EXPECT_TRUE (accented || std::abs (v - plainValue) < 1e-5f) << "sample " << i << " = " << v;
            clicks.push_back ({i - 1, accented});
        }
        silent = v == 0.0f ? silent + 1 : 0;
    }
    return clicks;
}

std::vector<int64_t> starts (const std::vector<Click>& clicks)
{
    std::vector<int64_t> s;
    for (const auto& c : clicks)
        s.push_back (c.at);
    return s;
}

std::vector<int64_t> accents (const std::vector<Click>& clicks)
{
    std::vector<int64_t> s;
    for (const auto& c : clicks)
        if (c.accented)
            s.push_back (c.at);
    return s;
}

class Metronome : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    void SetUp() override
    {
        engine.publishEngineGraph();
        engine.metronomeEnabled.store (true);
    }

    std::vector<Click> play (int samples)
    {
        build.play();
        return findClicks (VirodadTest::renderBlocks (engine, samples / block, block));
    }

    void maps (std::vector<Virodad::TempoPoint> tempo, std::vector<Virodad::MeterPoint> meter)
    {
        Virodad::TempoMap t;
        t.setPoints (std::move (tempo));
        Virodad::MeterMap m;
        m.setPoints (std::move (meter));
        engine.publishMusicalTime (t, m);
    }
};

TEST_F (Metronome, ClicksEveryBeatWithTheFirstOfEachBarAccented)
{
    const auto out = [&]
    {
        build.play();
        return VirodadTest::renderBlocks (engine, 220000 / block, block);
    }();
    const auto clicks = findClicks (out);
    EXPECT_EQ (starts (clicks),
               (std::vector<int64_t>{0, 24000, 48000, 72000, 96000, 120000, 144000, 168000, 192000, 216000}));
    EXPECT_EQ (accents (clicks), (std::vector<int64_t>{0, 96000, 192000}));

    // A click is written as far as its block reaches (960 samples at most):
    // the one at 0 for the block's 512, the one at 24000 for 64.
    EXPECT_NE (out.getSample (0, 511), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 512, 23488), 0.0f);
    EXPECT_NE (out.getSample (0, 24063), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 24064, 896), 0.0f);
}

TEST_F (Metronome, VolumeScalesEveryClickAndTheAccentCanBeOff)
{
    engine.metronomeVolume.store (1.0f);
    engine.accentFirstBeat.store (false);
    build.play();
    // 800 Hz at 0.35 x 1 x 2: sin(2 pi 800 / 48000) x (959/960)^2 x 0.7.
    const auto clicks = findClicks (VirodadTest::renderBlocks (engine, 100000 / block, block), -1.0f, 0.0730176f);
    EXPECT_EQ (starts (clicks), (std::vector<int64_t>{0, 24000, 48000, 72000, 96000}));
    EXPECT_TRUE (accents (clicks).empty());
}

TEST_F (Metronome, EighthNoteMetersClickInEighths)
{
    engine.setTimeSignatureDenominator (8);
    const auto clicks = play (60000);
    EXPECT_EQ (starts (clicks), (std::vector<int64_t>{0, 12000, 24000, 36000, 48000}));
    EXPECT_EQ (accents (clicks), (std::vector<int64_t>{0, 48000}));
}

TEST_F (Metronome, TempoAndMeterChangesMoveTheClicksToTheSample)
{
    struct Case
    {
        const char* what;
        std::vector<Virodad::TempoPoint> tempo;
        std::vector<Virodad::MeterPoint> meter;
        std::vector<int64_t> clicks, accented;
    };
    const Case cases[] = {
        // 120 BPM for bar 0, then 60 BPM: a beat is 48000 samples from 2 s on.
        {"tempo",
         {{0.0, 120.0}, {4.0, 60.0}},
         {{0, 4, 4}},
         {0, 24000, 48000, 72000, 96000, 144000, 192000},
         {0, 96000}},
        // 4/4, then 3/4, then 6/8 (eighths, 12000 samples) at 120 BPM.
        {"meter",
         {{0.0, 120.0}},
         {{0, 4, 4}, {1, 3, 4}, {2, 6, 8}},
         {0, 24000, 48000, 72000, 96000, 120000, 144000, 168000, 180000, 192000},
         {0, 96000, 168000}},
    };
    for (const auto& c : cases)
    {
        HostAudioProcessor fresh;
        EngineBuilder freshBuild{fresh, rate, block};
        fresh.publishEngineGraph();
        fresh.metronomeEnabled.store (true);
        Virodad::TempoMap t;
        t.setPoints (c.tempo);
        Virodad::MeterMap m;
        m.setPoints (c.meter);
        fresh.publishMusicalTime (t, m);
        freshBuild.play();
        const auto clicks = findClicks (VirodadTest::renderBlocks (fresh, 200000 / block, block));
        EXPECT_EQ (starts (clicks), c.clicks) << c.what;
        EXPECT_EQ (accents (clicks), c.accented) << c.what;
    }
}

TEST_F (Metronome, CountInClicksOnItsOwnGridWhileStopped)
{
    engine.metronomeEnabled.store (false); // the count-in clicks anyway
    engine.startCountIn();
    const auto clicks = findClicks (VirodadTest::renderBlocks (engine, 100000 / block, block));
    EXPECT_EQ (starts (clicks), (std::vector<int64_t>{0, 24000, 48000, 72000, 96000}));
    EXPECT_EQ (accents (clicks), (std::vector<int64_t>{0, 96000}));
    EXPECT_EQ (engine.countInElapsedSamples.load(), 100000 / block * block);

    engine.stopCountIn();
    EXPECT_TRUE (findClicks (VirodadTest::renderBlocks (engine, 60000 / block, block)).empty());
}

// The loop jumps back to 0 at 1.1 s, 4800 samples after the click at 1 s:
// the click at the loop start would come too soon and stays silent.
TEST_F (Metronome, ALoopJumpSoonAfterAClickDoesNotDoubleIt)
{
    engine.loopEnabled.store (true);
    engine.loopState.rangeStart.store (0.0);
    engine.loopState.rangeEnd.store (1.1);
    const auto clicks = play (110000);
    EXPECT_EQ (starts (clicks), (std::vector<int64_t>{0, 24000, 48000, 52800 + 24000, 52800 + 48000}));
}

TEST_F (Metronome, ClicksAreDelayedLikeTheCompensatedMusic)
{
    build.effect (0, std::make_unique<VirodadTest::DelayEffect> (256));
    engine.publishEngineGraph();
    ASSERT_EQ (engine.getLatencyPlan().maxPathLatency, 256);
    const auto clicks = play (50000);
    EXPECT_EQ (starts (clicks), (std::vector<int64_t>{256, 24256, 48256}));

    // Stopped while a click is still in the delay: it never comes out later,
    // and playing again counts the clicks afresh.
    const Virodad::TransportMutationScope sanctioned;
    engine.stop();
    engine.play();
    VirodadTest::renderBlocks (engine, 47, block); // up to 24064: the click at 24000 waits in the line
    engine.stop();
    VirodadTest::renderBlocks (engine, 1, block);
    engine.play();
    EXPECT_EQ (starts (findClicks (VirodadTest::renderBlocks (engine, 4, block))), (std::vector<int64_t>{256}));
}

TEST_F (Metronome, ExportsHaveNoClick)
{
    juce::TemporaryFile file (".wav");
    VirodadTest::SongExportArgs r;
    r.file = file.getFile();
    r.bitDepth = 32;
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, r, error)) << error;
    const auto b = VirodadTest::readAudioFile (r.file).audio;
    EXPECT_EQ (b.getNumSamples(), 192000);
    EXPECT_EQ (b.getMagnitude (0, b.getNumSamples()), 0.0f);
}

TEST_F (Metronome, ClickingStaysRealtimeSafe)
{
    maps ({{0.0, 120.0}, {2.0, 90.0}}, {{0, 4, 4}});
    build.play();
    VirodadTest::renderBlocks (engine, 2, block);
    const auto counts = VirodadTest::renderArmed (engine, 200, block, 2);
    EXPECT_TRUE (counts.clean());
}
} // namespace
