#include "VisualMixerRig.h"
#include "mixer/visual/MixAnalysis.h"
#include "mixer/visual/VisualMixerPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
// The settings are the program's: a test that changes them puts the defaults back.
struct DefaultSettingsAfter
{
    ~DefaultSettingsAfter() { V::resetMixAnalysisSettings(); }
};

std::vector<float> tone (int n, double hz, float amplitude)
{
    std::vector<float> out ((size_t)n);
    for (int i = 0; i < n; ++i)
        out[(size_t)i] = amplitude * (float)std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0);
    return out;
}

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
        ASSERT_TRUE (V::updateTrackAnalysis (a, bandsAt (10, 0.01f, 0.01f), 1.0, settings));
        EXPECT_NEAR (a.result.pan, 0.0f, 1e-6f);
        ASSERT_TRUE (V::updateTrackAnalysis (a, bandsAt (10, 0.01f, 0.0f), 1.5, settings));
        const float k = 1.0f - (float)std::exp (-0.5 / smoothing);
        EXPECT_NEAR (a.smoothed[10].rightPower, 0.01f * (1.0f - k), 1e-6f) << smoothing;
        EXPECT_DOUBLE_EQ (a.ageSeconds (2.0), 0.5);
        EXPECT_FALSE (a.isStale (4.5));
        EXPECT_TRUE (a.isStale (4.6));
    }
    // Below the threshold nothing changes.
    V::TrackMixAnalysis quiet;
    EXPECT_FALSE (V::updateTrackAnalysis (quiet, bandsAt (10, 1e-10f, 1e-10f), 1.0, {}));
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

// Twenty ready tracks, none selected: at most eight analyses a tick, every track within three ticks.
TEST (MixAnalysisSettings, ManyTracksAreAnalysedEightATickInTurn)
{
    MixerTest::Rig rig (20);
    rig.engine.setRateAndBufferSizeDetails (48000.0, 512);
    auto s = rig.state();
    s.editorView.selectedTrackIndices.clear();
    rig.store.replaceState (s, true);
    VisualMixerPanel p (rig.engine, rig.store);
    rig.presenter().attach (p);
    p.setSize (900, 420);
    p.setCameraMode (1);
    const auto block = tone (4096, 440.0, 0.5f);
    double now = 1000.0;
    p.tick (now, true); // binds every slot
    for (int t = 0; t < 20; ++t)
        rig.engine.analysisTap.push (t, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
    int before = p.getAnalysisCount();
    for (int i = 0; i < 3; ++i)
    {
        p.tick (now += 33.0, true);
        EXPECT_LE (p.getAnalysisCount() - before, 8) << i;
        before = p.getAnalysisCount();
    }
    EXPECT_EQ (p.getAnalysisCount(), 20);
    for (const auto& track : rig.state().tracks)
        EXPECT_TRUE (p.analysisOf (track.trackId)->valid) << track.name;
}

// A track that moves to another engine slot is bound afresh and waits for a full window there.
TEST (MixAnalysisSettings, ATrackMovedToAnotherSlotWaitsForAFullWindowThere)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.setCameraMode (1);
    const auto block = tone (4096, 440.0, 0.5f);
    double now = 1000.0;
    p.tick (now, true);
    rig.engine.analysisTap.push (0, block.data(), block.data(), 4096, 1.0f, 1.0f);
    p.tick (now += 33.0, true);
    const auto id = rig.state().tracks[0].trackId;
    ASSERT_EQ (p.findTrackAnalysis (id)->ringSlot, 0);
    const int analysed = p.getAnalysisCount();

    auto s = rig.state();
    std::swap (s.tracks[0], s.tracks[1]);
    s.tracks[0].index = 0;
    s.tracks[1].index = 1;
    rig.store.replaceState (s, false);
    p.tick (now += 33.0, true);
    EXPECT_EQ (p.findTrackAnalysis (id)->ringSlot, 1) << "bound to its new slot";
    rig.engine.analysisTap.push (1, block.data(), block.data(), 2048, 1.0f, 1.0f);
    p.tick (now += 33.0, true);
    EXPECT_EQ (p.getAnalysisCount(), analysed) << "half a window on the new slot";
    rig.engine.analysisTap.push (1, block.data(), block.data(), 2048, 1.0f, 1.0f);
    p.tick (now += 33.0, true);
    EXPECT_GT (p.getAnalysisCount(), analysed) << "a full window";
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
    // Where a puck stands in the room, found while it is still drawn.
    juce::Point<float> puckSpot;
    for (int y = 0; y < p.getHeight() && puckSpot.isOrigin(); y += 2)
        for (int x = 0; x < p.getWidth() && puckSpot.isOrigin(); x += 2)
            if (p.roomPuckAt ({(float)x, (float)y}) != 0)
                puckSpot = {(float)x, (float)y};
    ASSERT_FALSE (puckSpot.isOrigin());
    p.tick (now += 500.0, true); // stopped: kept at full strength
    EXPECT_FLOAT_EQ (p.findTrackAnalysis (id)->fade, 1.0f);
    rig.engine.playing = true;
    p.tick (now += 100.0, true); // playing, 0.6 s without a frame: past the 0.2 s timeout
    EXPECT_FLOAT_EQ (p.findTrackAnalysis (id)->fade, 0.0f);
    EXPECT_TRUE (p.analysisOf (id)->valid) << "dropped only after 3 s";
    const auto faded = paint();
    EXPECT_GT (differing (heard, faded), 100);
    // Not drawn, but still there to point at: its tooltip gives its last measurement.
    EXPECT_NE (p.roomPuckAt (puckSpot), 0);
    EXPECT_TRUE (p.tooltipAt (puckSpot).contains ("\nCentre ")) << p.tooltipAt (puckSpot);
    p.setTracksVisible ({rig.state().tracks[0].trackId, rig.state().tracks[1].trackId, rig.state().tracks[2].trackId}, false);
    EXPECT_EQ (differing (faded, paint()), 0) << "faded out is as good as hidden";
    rig.engine.playing = false;
}

// One set of settings for the whole program, each value kept inside its range; only a real
// change counts as one.
TEST (MixAnalysisSettings, TheProgramKeepsOneClampedSet)
{
    const DefaultSettingsAfter restore;
    V::resetMixAnalysisSettings();
    const struct
    {
        const char* what;
        std::function<void()> set;
        std::function<double()> get;
        double expected;
    } cases[] = {
        {"bands 7", [] { V::setBandsPerOctave (7); }, [] { return (double)V::getBandsPerOctave(); }, 6},
        {"bands 0", [] { V::setBandsPerOctave (0); }, [] { return (double)V::getBandsPerOctave(); }, 1},
        {"bands 4", [] { V::setBandsPerOctave (4); }, [] { return (double)V::getBandsPerOctave(); }, 4},
        {"smoothing 0.01", [] { V::setSmoothingSeconds (0.01); }, V::getSmoothingSeconds, 0.1},
        {"smoothing 9", [] { V::setSmoothingSeconds (9.0); }, V::getSmoothingSeconds, 2.0},
        {"timeout 0", [] { V::setSilenceTimeoutSeconds (0.0); }, V::getSilenceTimeoutSeconds, 0.1},
        {"timeout 1.5", [] { V::setSilenceTimeoutSeconds (1.5); }, V::getSilenceTimeoutSeconds, 1.5},
        {"timeout 7", [] { V::setSilenceTimeoutSeconds (7.0); }, V::getSilenceTimeoutSeconds, 3.0},
        {"threshold -120", [] { V::setSilenceThresholdDb (-120.0); }, V::getSilenceThresholdDb, -90},
        {"threshold 0", [] { V::setSilenceThresholdDb (0.0); }, V::getSilenceThresholdDb, -30},
    };
    for (const auto& c : cases)
    {
        const int before = V::mixAnalysisSettingsGeneration();
        c.set();
        EXPECT_DOUBLE_EQ (c.get(), c.expected) << c.what;
        EXPECT_EQ (V::mixAnalysisSettingsGeneration(), before + 1) << c.what;
        c.set();
        EXPECT_EQ (V::mixAnalysisSettingsGeneration(), before + 1) << c.what << " again changes nothing";
    }
    EXPECT_EQ (V::bandCount(), 40);
    EXPECT_DOUBLE_EQ (V::bandUpperHz (0), 20.0 * std::pow (2.0, 0.25));
    V::resetMixAnalysisSettings();
    EXPECT_EQ (V::getBandsPerOctave(), 3);
    EXPECT_DOUBLE_EQ (V::getSmoothingSeconds(), 0.75);
    EXPECT_DOUBLE_EQ (V::getSilenceTimeoutSeconds(), 0.2);
    EXPECT_DOUBLE_EQ (V::getSilenceThresholdDb(), -80.0);
}

// A tone lands in the band of its frequency at each resolution the program is set to; the
// spectra of the two channels come apart from the one transform.
TEST (MixAnalysisSettings, AToneFallsInItsBandAtTheProgramsResolution)
{
    const DefaultSettingsAfter restore;
    constexpr int n = 4096;
    const auto left = tone (n, 1000.0, 0.5f), right = tone (n, 250.0, 0.05f);
    V::StereoBandAnalyzer analyzer (12);
    V::BandPowers bands;
    for (const int perOctave : {1, 2, 3, 4, 5, 6})
    {
        V::setBandsPerOctave (perOctave);
        analyzer.analyse (left.data(), right.data(), 48000.0, bands);
        const auto r = V::computeResult (bands);
        const int band = (int)std::floor (std::log2 (1000.0 / 20.0) * perOctave);
        EXPECT_EQ (r.bandCount, 10 * perOctave);
        EXPECT_EQ (r.peakBand, band) << perOctave;
        EXPECT_LT (bands[(size_t)band].rightPower, bands[(size_t)band].leftPower * 1e-3f) << perOctave;
        const int low = (int)std::floor (std::log2 (250.0 / 20.0) * perOctave);
        EXPECT_GT (bands[(size_t)low].rightPower, bands[(size_t)low].leftPower * 1e3f) << perOctave;
    }
    ASSERT_EQ (analyzer.leftSpectrum().size(), (size_t)(n / 2 + 1));
    ASSERT_EQ (analyzer.rightSpectrum().size(), (size_t)(n / 2 + 1));
    auto loudest = [] (const std::vector<std::complex<float>>& s) {
        return (int)(std::max_element (s.begin(), s.end(), [] (auto a, auto b) { return std::norm (a) < std::norm (b); }) - s.begin());
    };
    const double df = 48000.0 / n;
    EXPECT_EQ (loudest (analyzer.leftSpectrum()), juce::roundToInt (1000.0 / df));
    EXPECT_EQ (loudest (analyzer.rightSpectrum()), juce::roundToInt (250.0 / df));
    // One tenth of the amplitude: 20 dB apart.
    const auto lk = (size_t)juce::roundToInt (1000.0 / df), rk = (size_t)juce::roundToInt (250.0 / df);
    EXPECT_NEAR (10.0 * std::log10 (std::norm (analyzer.leftSpectrum()[lk]) / std::norm (analyzer.rightSpectrum()[rk])), 20.0, 1.5);
}

// What the program is set to is what a track's measurement follows: smoothing paces the
// bands, the threshold keeps quiet bands out, the timeout sets how fast silence fades.
TEST (MixAnalysisSettings, SmoothingThresholdAndTimeoutComeFromTheProgramsSettings)
{
    const DefaultSettingsAfter restore;
    for (const double smoothing : {0.1, 2.0})
    {
        V::setSmoothingSeconds (smoothing);
        V::TrackMixAnalysis a;
        ASSERT_TRUE (V::updateTrackAnalysis (a, bandsAt (12, 0.01f, 0.01f), 1.0));
        ASSERT_TRUE (V::updateTrackAnalysis (a, bandsAt (12, 0.01f, 0.0f), 1.25));
        EXPECT_NEAR (a.smoothed[12].rightPower, 0.01f * (float)std::exp (-0.25 / smoothing), 1e-6f) << smoothing;
        V::resetTrackAnalysis (a);
        EXPECT_LT (a.lastUpdateSeconds, 0.0);
        EXPECT_FALSE (a.result.valid);
    }
    // -70 dB of power in one band: heard at a -80 dB threshold, not at -60.
    V::TrackMixAnalysis quiet;
    EXPECT_TRUE (V::updateTrackAnalysis (quiet, bandsAt (12, 0.5e-7f, 0.5e-7f), 1.0));
    V::setSilenceThresholdDb (-60.0);
    V::resetTrackAnalysis (quiet);
    EXPECT_FALSE (V::updateTrackAnalysis (quiet, bandsAt (12, 0.5e-7f, 0.5e-7f), 1.0));
    for (const auto& [timeout, age, fade] : {std::tuple{0.2, 0.125, 0.5f}, {1.05, 0.55, 0.5f}, {3.0, 2.0, 1.0f - 1.95f / 2.95f}})
    {
        V::setSilenceTimeoutSeconds (timeout);
        EXPECT_NEAR (V::fadeFor (age, true), fade, 1e-5f) << timeout;
    }
}

// A setting chosen in one visual mixer is the setting of every other: the other one's next
// tick drops what it measured with the old one and measures again with the new one.
TEST (MixAnalysisSettings, TwoPanelsSeeOneSetting)
{
    VisualRig first, second;
    const auto block = tone (8192, 1000.0, 0.5f);
    double now = 1000.0;
    auto measure = [&] (VisualRig& rig) {
        rig.panel->setCameraMode (1);
        rig.panel->tick (now += 33.0, true); // binds the slots
        rig.engine.analysisTap.push (0, block.data(), block.data(), (int)block.size(), 1.0f, 1.0f);
        rig.panel->tick (now += 33.0, true);
        return rig.panel->analysisOf (rig.state().tracks[0].trackId);
    };
    ASSERT_NE (measure (first), nullptr);
    const auto* heard = measure (second);
    ASSERT_TRUE (heard != nullptr && heard->valid);
    EXPECT_EQ (heard->bandCount, 30);

    first.panel->handleAnalysisSettingsResult (303); // 1/6 octave
    EXPECT_EQ (second.panel->getAnalysisSettings().bandsPerOctave, 6);
    EXPECT_EQ (&second.panel->getAnalysisSettings(), &first.panel->getAnalysisSettings());
    const auto id = second.state().tracks[0].trackId;
    second.panel->tick (now += 33.0, true);
    EXPECT_FALSE (second.panel->analysisOf (id)->valid) << "measured with the old bands";
    heard = measure (second);
    ASSERT_TRUE (heard != nullptr && heard->valid);
    EXPECT_EQ (heard->bandCount, 60);
    EXPECT_EQ (heard->peakBand, (int)std::floor (std::log2 (1000.0 / 20.0) * 6));

    // The threshold reaches the other panel's taps too.
    first.panel->handleAnalysisSettingsResult (905); // -40 dBFS
    second.panel->tick (now += 33.0, true);
    EXPECT_NEAR (second.engine.analysisTap.getActivityThreshold(), 0.01f, 1e-5f);
}
