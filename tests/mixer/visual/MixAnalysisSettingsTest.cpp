#include "VisualMixerRig.h"
#include "mixer/visual/MixAnalysis.h"
#include "mixer/visual/VisualMixerPanel.h"

#include <gtest/gtest.h>

namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
V::BandPowers bandsAt (int band, float left, float right)
{
    V::BandPowers b{};
    b[(size_t)band] = {left, right, std::sqrt (left * right)};
    return b;
}
} // namespace

TEST (MixAnalysisSettings, BandsSmoothingAndTimeoutShapeTheMeasurement)
{
    V::MixAnalysisSettings s;
    s.bandsPerOctave = 7;
    EXPECT_EQ (V::bandCount (V::clampedSettings (s)), 60);
    s.bandsPerOctave = 0;
    EXPECT_EQ (V::bandCount (V::clampedSettings (s)), 10);
    EXPECT_DOUBLE_EQ (V::bandLowerHz (-4, {}), 20.0);
    EXPECT_DOUBLE_EQ (V::bandUpperHz (99, {}), 20480.0);

    // The first update takes the bands as they are; later ones move by 1 - exp(-dt / smoothing).
    for (const double smoothing : {0.1, 0.75, 2.0})
    {
        V::MixAnalysisSettings settings;
        settings.smoothingSeconds = smoothing;
        V::TrackMixAnalysis a;
        ASSERT_TRUE (a.update (bandsAt (10, 0.01f, 0.01f), 1.0, settings));
        EXPECT_NEAR (a.result.pan, 0.0f, 1e-6f);
        ASSERT_TRUE (a.update (bandsAt (10, 0.01f, 0.0f), 1.5, settings));
        const float k = 1.0f - (float)std::exp (-0.5 / smoothing);
        EXPECT_NEAR (a.smoothed[10].rightPower, 0.01f * (1.0f - k), 1e-6f) << smoothing;
        EXPECT_DOUBLE_EQ (a.ageSeconds (2.0), 0.5);
        EXPECT_FALSE (a.isStale (4.5));
        EXPECT_TRUE (a.isStale (4.6));
    }
    // Below the threshold nothing changes.
    V::TrackMixAnalysis quiet;
    EXPECT_FALSE (quiet.update (bandsAt (10, 1e-10f, 1e-10f), 1.0, {}));
    EXPECT_LT (quiet.lastUpdateSeconds, 0.0);

    // Playing and silent, a measurement fades out over the timeout from 0.05 s on; stopped, it dims after 3 s.
    const struct
    {
        double timeout, age;
        bool playing;
        float fade;
    } cases[] = {{0.2, 0.05, true, 1.0f}, {0.2, 0.125, true, 0.5f}, {0.2, 0.25, true, 0.0f}, {3.0, 1.525, true, 0.5f},
                 {0.2, 2.9, false, 1.0f}, {0.2, 3.0, false, 0.45f}};
    for (const auto& c : cases)
    {
        V::MixAnalysisSettings settings;
        settings.silenceTimeoutSeconds = c.timeout;
        EXPECT_NEAR (V::fadeFor (c.age, c.playing, settings), c.fade, 1e-5f) << c.timeout << " " << c.age;
    }
}

// A track is analysed once a full window has come since its slot was bound, then once per
// update interval of new frames; a new interval from the menu starts the measurements again.
TEST (MixAnalysisSettings, TheUpdateIntervalPacesEachTracksAnalyses)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    std::vector<float> block (8192);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    double now = 1000.0;
    auto feedAndTick = [&] (int frames) {
        rig.engine.analysisTap.push (0, block.data(), block.data(), frames, 1.0f, 1.0f);
        p.tick (now += 33.0, true);
        return p.getAnalysisCount();
    };
    p.tick (now, true); // binds the slots
    const auto id = rig.state().tracks[0].trackId;
    ASSERT_NE (p.findTrackAnalysis (id), nullptr);
    EXPECT_FALSE (p.analysisOf (id)->valid);
    EXPECT_EQ (feedAndTick (2048), 0) << "half a window";
    EXPECT_EQ (feedAndTick (2048), 1) << "a full window";
    EXPECT_TRUE (p.analysisOf (id)->valid);
    EXPECT_EQ (feedAndTick (1024), 1) << "half the interval";
    EXPECT_EQ (feedAndTick (1024), 2) << "the whole interval";
    p.handleAnalysisSettingsResult (200); // 256 frames
    EXPECT_EQ (p.getUpdateInterval(), 256);
    EXPECT_EQ (p.findTrackAnalysis (id), nullptr);
    p.tick (now += 33.0, true);
    EXPECT_EQ (feedAndTick (4096), 3);
    EXPECT_EQ (feedAndTick (256), 4);
}

// While the transport plays, a track that went silent fades out of the room over the silence
// timeout and is then drawn no more, as if it were hidden; stopped, it stays.
TEST (MixAnalysisSettings, ASilentTrackFadesOutOfTheRoomWhilePlaying)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    std::vector<float> block (4096);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double)i / 48000.0);
    double now = 1000.0;
    p.tick (now, true);
    for (int i = 0; i < 3; ++i)
    {
        for (int t = 0; t < 3; ++t)
            rig.engine.analysisTap.push (t, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
        p.tick (now += 33.0, true);
    }
    const auto id = rig.state().tracks[0].trackId;
    ASSERT_TRUE (p.analysisOf (id)->valid);
    auto paint = [&p] {
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        juce::Graphics g (image);
        p.paintEntireComponent (g, true);
        return image;
    };
    // Below the button row, whose tracks caption counts the hidden tracks.
    auto differing = [&p] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = p.getTracksButton().getBottom() + 2; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y);
        return n;
    };
    const auto heard = paint();
    p.tick (now += 500.0, true); // stopped: kept at full strength
    EXPECT_FLOAT_EQ (p.findTrackAnalysis (id)->fade, 1.0f);
    rig.engine.playing = true;
    p.tick (now += 100.0, true); // playing, 0.6 s without a frame: past the 0.2 s timeout
    EXPECT_FLOAT_EQ (p.findTrackAnalysis (id)->fade, 0.0f);
    EXPECT_TRUE (p.analysisOf (id)->valid) << "dropped only after 3 s";
    const auto faded = paint();
    EXPECT_GT (differing (heard, faded), 100);
    p.setTracksVisible ({rig.state().tracks[0].trackId, rig.state().tracks[1].trackId, rig.state().tracks[2].trackId}, false);
    EXPECT_EQ (differing (faded, paint()), 0) << "faded out is as good as hidden";
    rig.engine.playing = false;
}
