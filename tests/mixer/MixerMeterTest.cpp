/*
 * Checks meter readings from the level tracker up to what the mixer panel repaints and publishes.
 * The tracker tests pass their own times in seconds, so the decay can be worked out exactly. The
 * panel tests put a variable in milliseconds in place of the clock and call ticks, polls and
 * publishing by hand. The last test runs audio blocks through an engine and compares the loudness
 * feeds that different views hold.
 */
#include "MixerTestSupport.h"
#include "mixer/panel/LevelTracker.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

using MixerTest::Rig;

TEST (LevelTrackerTest, HoldsFiftyMillisecondsThenFallsThirtyDecibelsPerSecond)
{
    LevelTracker t;
    EXPECT_EQ (t.getLevel (0.0), -100.0f);
    t.trackSample (0.5f, 1.0);
    const float db = 20.0f * std::log10 (0.5f);
    // The peak came at 1.0 s, so 1.04 s is still inside the 50 ms hold. At 1.15 s the fall has
    // lasted 0.1 s, which at 30 dB per second is 3 dB.
    EXPECT_FLOAT_EQ (t.getLevel (1.04), db);
    EXPECT_NEAR (t.getLevel (1.15), db - 3.0f, 1e-4);
    t.trackSample (0.1f, 1.15); // lower than the falling reading: ignored
    EXPECT_NEAR (t.getLevel (1.15), db - 3.0f, 1e-4);
    EXPECT_EQ (t.getLevel (10.0), -100.0f);
}

TEST (LevelTrackerTest, ClipLatchesOnlyAboveFullScale)
{
    LevelTracker t;
    // Exactly 1.0 is not yet a clip. The comparison is on magnitude, so the negative sample below
    // latches it, and later silence does not release it.
    t.trackSample (1.0f, 0.0);
    EXPECT_FALSE (t.getClip());
    t.trackSample (-1.001f, 0.1);
    EXPECT_TRUE (t.getClip());
    t.trackSample (0.0f, 5.0);
    EXPECT_TRUE (t.getClip());
    t.clearClip();
    EXPECT_FALSE (t.getClip());
}

TEST (MixerMeters, ASilentProjectRepaintsFullyTwiceASecondAndNeverItsMeters)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    Rig rig (8);
    double now = 0.0;
    MixerPanel panel (rig.engine, rig.store, rig.palette);
    panel.setClock ([&now] { return now; });
    rig.presenter().attach (panel);
    panel.setSize (1200, 560);
    panel.addToDesktop (0);
    panel.setVisible (true);
    for (int tick = 0; tick < 48; ++tick) // two seconds at 24 Hz
    {
        now = tick * 1000.0 / 24.0;
        panel.clockTick();
    }
    EXPECT_EQ (panel.getMeterRepaintCount(), 0);
    // The last tick is at 47 * 1000 / 24 = 1958 ms, so half-second repaints fall near 0, 500, 1000
    // and 1500 ms; one more is tolerated.
    EXPECT_GE (panel.getFullRepaintCount(), 4);
    EXPECT_LE (panel.getFullRepaintCount(), 5);
    const auto& master = panel.channels().back();
    EXPECT_EQ (master.peakText, "-inf");
    EXPECT_EQ (master.secondaryDbL, -200.0f);
    panel.removeFromDesktop();
}

TEST (MixerMeters, PublishingCarriesTrackerReadingsIntoTheStrips)
{
    Rig rig (2);
    double now = 0.0;
    MixerPanel panel (rig.engine, rig.store, rig.palette);
    panel.setClock ([&now] { return now; });
    rig.presenter().attach (panel);
    panel.channels();
    panel.pollMeters();
    const auto& vm = rig.presenter().getViewModel();
    // vm is a reference that publishing changes, so the old version must be copied first.
    const auto meterVersion = vm.meterVersion;
    panel.publishMeterLevels();
    EXPECT_EQ (vm.meterVersion, meterVersion + 1);
    EXPECT_EQ (vm.channels[0].peakDbL, -100.0f);
    EXPECT_FALSE (vm.channels[0].clipL);
    panel.meterMode = Virodad::StripMeterMode::vu;
    panel.publishMeterLevels();
    EXPECT_EQ (vm.channels[1].secondaryDbR, -200.0f); // silent engine
}

// The mixer and the visual mixer of one engine show one loudness measurement
// of the master: whichever view's tick reads the output tap, each sample is
// measured once, and the other view reads the same figures; another engine
// has its own.
TEST (MixerMeters, BothMixerViewsShareOneLoudnessMeasurementOfTheirEngine)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    Rig rig (2);
    rig.engine.prepareToPlay (48000.0, 128);
    MixerPanel mixer (rig.engine, rig.store, rig.palette);
    VisualMixerPanel visual (rig.engine, rig.store);
    ASSERT_EQ (&mixer.getLoudnessFeed(), &visual.getLoudnessFeed());

    juce::AudioBuffer<float> device (2, 128);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
        rig.engine.processBlock (device, midi);
    mixer.clockTick();
    mixer.clockTick();
    // The second tick finds nothing new in the tap: 20 blocks of 128 make 2560 samples, not 5120.
    // At 48 kHz that is 0.053 s, just over the limit below.
    EXPECT_EQ (visual.getLoudnessFeed().getSamplesMeasured(), 20 * 128) << "measured once";
    EXPECT_GT (visual.getLoudnessFeed().getAnalyser().elapsedSeconds(), 0.05);

    HostAudioProcessor other;
    other.prepareToPlay (48000.0, 128);
    MixerPanel otherMixer (other, rig.store, rig.palette);
    // Both panels use the same store, so it is the engine that separates the feeds.
    EXPECT_NE (&otherMixer.getLoudnessFeed(), &mixer.getLoudnessFeed());
    EXPECT_EQ (otherMixer.getLoudnessFeed().getSamplesMeasured(), 0);
}
