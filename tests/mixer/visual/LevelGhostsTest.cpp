/*
 * Feeds made-up meter blocks through the engine's meter bank and checks the trails, master marker
 * and readings that LevelGhosts derives from them. GhostRig publishes a block and then updates the
 * ghosts on a clock of its own, 30 ticks to the second, so no test waits for real time. Expected
 * values are often read back from the engine, because its meters have ballistics of their own. The
 * last test takes the same route through the panel's tick instead.
 */
#include "VisualMixerRig.h"
#include "engine/HostAudioProcessor.h"
#include "mixer/visual/LevelGhosts.h"
#include "mixer/visual/MasterStrip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace S = VirodadStore;
using VisualMixerTest::VisualRig;

namespace
{
// One published meter block: peaks of tracks by slot, and the master from a buffer of constant sides.
struct Block
{
    std::vector<std::tuple<int, float, float>> tracks;
    float masterLeft = 0.0f, masterRight = 0.0f;
};

// The track values and the master must go in between beginMeterBlock and publishMeterBlock, so
// that they belong to one block.
void publish (HostAudioProcessor& engine, const Block& b)
{
    auto& bank = engine.meterBank;
    bank.beginMeterBlock (48000.0, 512);
    for (const auto& [slot, l, r] : b.tracks)
    {
        bank.updateTrackPeaks (slot, l, r);
        // Half the squared peak is the mean square of a sine with that peak: 0.5 gives 0.125.
        bank.updateTrackRms (slot, l * l * 0.5f, r * r * 0.5f);
    }
    juce::AudioBuffer<float> master (2, 512);
    juce::FloatVectorOperations::fill (master.getWritePointer (0), b.masterLeft, 512);
    juce::FloatVectorOperations::fill (master.getWritePointer (1), b.masterRight, 512);
    bank.meterMaster (master, 512, 2);
    bank.publishMeterBlock();
}

struct GhostRig : VisualRig
{
    LevelGhosts ghosts;
    double now = 10.0;
    void run (const Block& b, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // Published first, so the update in the same tick reads this block rather than the one
            // before. The clock moves on before each update, and now is left at the time of the
            // last one.
            publish (engine, b);
            ghosts.update (store.getState(), engine, now += 1.0 / 30.0);
        }
    }
    // Dereferences without a check: the slot must have a trail, so run at least one tick first and
    // use find where a null is expected.
    const TrackGhostTrail& trail (int slot) { return *ghosts.find (slot); }
};
} // namespace

TEST (LevelGhosts, TrailsFollowTheSmoothedMeters)
{
    GhostRig rig;
    rig.run ({{{1, 0.0f, 0.8f}}});
    const auto peak = rig.engine.getTrackMeterLevels (1).second;
    // Smoothing starts from 0, so one step of 0.35 lands on 0.35 times the engine's peak.
    EXPECT_NEAR (rig.trail (1).smoothedRight, 0.35f * peak, 1e-6f) << "the first tick moves a third of the way";
    EXPECT_TRUE (rig.ghosts.hasSignal);
    rig.run ({{{1, 0.0f, 0.8f}}}, 40);
    // A reference, not a copy: the checks after the silence below read the same trail in its later
    // state.
    const auto& t = rig.trail (1);
    EXPECT_TRUE (t.active);
    EXPECT_NEAR (t.balance, 1.0f, 1e-6f) << "hard right";
    EXPECT_NEAR (t.level, 0.8f, 0.01f);
    // One tick and then 40 have each written a step, and the history wraps at 60.
    EXPECT_EQ (t.historyIndex, 41 % 60);
    EXPECT_FALSE (rig.trail (0).active) << "a silent track leaves no trail";
    EXPECT_EQ (rig.ghosts.ghostTrails.size(), rig.state().tracks.size()) << "one trail per track record";
    EXPECT_EQ (rig.ghosts.find (200), nullptr);

    // Silence (the engine's peaks decay to nothing): the last balance and level stay, the history records inactive steps.
    rig.run ({{{1, 0.0f, 0.0f}}}, 300);
    EXPECT_FALSE (t.active);
    EXPECT_NEAR (t.balance, 1.0f, 1e-6f);
    EXPECT_GT (t.level, 0.001f);
    // The index points at the next step to write, so adding 59 modulo 60 gives the latest one
    // without going negative at 0.
    EXPECT_FALSE (t.activeHistory[(size_t)((t.historyIndex + 59) % 60)]);
    EXPECT_FALSE (rig.ghosts.hasSignal);
}

TEST (LevelGhosts, TheMasterMarker)
{
    struct Case
    {
        const char* what;
        float left, right;
        bool active;
        float balance, level;
    };
    // The balance expected is (right - left) / (right + left) and the level is the louder side:
    // 0.6 and 0.2 give -0.4 / 0.8 = -0.5 and 0.6.
    const Case cases[] = {
        {"a steady full-scale master", 1.0f, 1.0f, true, 0.0f, 1.0f},
        {"left heavier", 0.6f, 0.2f, true, -0.5f, 0.6f},
        // The smoothed sum stays under 0.002: never shown.
        {"a whisper", 0.001f, 0.0005f, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        GhostRig rig;
        rig.run ({{}, c.left, c.right}, 60);
        EXPECT_EQ (rig.ghosts.masterActive, c.active) << c.what;
        EXPECT_NEAR (rig.ghosts.masterBalance, c.balance, 0.01f) << c.what;
        EXPECT_NEAR (rig.ghosts.masterLevel, c.level, 0.01f) << c.what;
        // This limit is far lower than the marker's: the whisper's 0.001 counts as signal though
        // the marker stays off.
        EXPECT_EQ (rig.ghosts.hasSignal, c.left > 0.00001f) << c.what;
    }
}

// Without ghosts the histories stand still while the meters keep following.
TEST (LevelGhosts, GhostsOffKeepOnlyTheMeters)
{
    GhostRig rig;
    rig.ghosts.meterMode = 1;
    rig.run ({{{2, 0.5f, 0.5f}}, 0.5f, 0.5f}, 10);
    // A copy, so the later ticks can't change what they are compared with.
    const auto before = rig.trail (2);
    const float masterLevel = rig.ghosts.masterLevel;
    rig.ghosts.ghostsMode = 0;
    rig.run ({{{2, 0.9f, 0.1f}}, 0.9f, 0.1f}, 10);
    const auto& t = rig.trail (2);
    EXPECT_EQ (t.historyIndex, before.historyIndex);
    EXPECT_EQ (t.levelHistory, before.levelHistory);
    EXPECT_FALSE (t.active);
    EXPECT_FLOAT_EQ (rig.ghosts.masterLevel, masterLevel) << "the marker keeps its place";
    EXPECT_NEAR (t.leftTracker.getLevel (rig.now), 20.0f * std::log10 (0.9f), 0.1f) << "the trackers follow";
    EXPECT_NEAR (t.meterDbLeft, 20.0f * std::log10 (rig.engine.getTrackRmsLevels (2).first), 0.01f) << "so do the readings";
}

// The meter mode picks the secondary reading: none, RMS or VU.
TEST (LevelGhosts, MeterModeChoosesTheSecondaryReading)
{
    GhostRig rig;
    rig.run ({{{1, 0.5f, 0.25f}}}, 5);
    for (const int mode : {0, 1, 2})
    {
        rig.ghosts.meterMode = mode;
        // The reading is worked out during an update, so a new mode needs another tick before it
        // shows.
        rig.run ({{{1, 0.5f, 0.25f}}});
        const auto expected = mode == 0 ? std::pair (0.0f, 0.0f)
                            : mode == 1 ? rig.engine.getTrackRmsLevels (1)
                                        : rig.engine.getTrackVuLevels (1);
        const auto& t = rig.trail (1);
        EXPECT_FLOAT_EQ (t.meterDbLeft, LevelGhosts::readingDb (expected.first)) << mode;
        EXPECT_FLOAT_EQ (t.meterDbRight, LevelGhosts::readingDb (expected.second)) << mode;
        if (mode == 0)
            EXPECT_EQ (t.meterDbLeft, -200.0f);
        else
            EXPECT_GT (t.meterDbLeft, -40.0f) << mode;
    }
    EXPECT_NE (rig.engine.getTrackRmsLevels (1), rig.engine.getTrackVuLevels (1)) << "the two pairs differ, so the case tells them apart";
}

TEST (LevelGhosts, ADeletedTrackLosesItsTrailOnTheNextTick)
{
    GhostRig rig;
    rig.run ({{{3, 0.5f, 0.5f}}});
    ASSERT_NE (rig.ghosts.find (3), nullptr);
    auto s = rig.state();
    // Taken before the erase, since find goes by the track's slot and the record is gone
    // afterwards.
    const int slot = s.tracks[3].index;
    s.tracks.erase (s.tracks.begin() + 3);
    rig.store.replaceState (s, true);
    rig.run ({});
    EXPECT_EQ (rig.ghosts.find (slot), nullptr);
    EXPECT_EQ (rig.ghosts.ghostTrails.size(), 3u);
}

// The panel's track meters draw the trackers with the reading of its meter mode.
TEST (LevelGhosts, ThePanelFeedsTheTrackMeters)
{
    VisualRig rig;
    rig.panel->setMeterMode (2);
    publish (rig.engine, {{{1, 0.5f, 0.25f}}});
    // The panel's clock is in milliseconds and the trackers' in seconds, hence 1000.0 here and 1.0
    // in getLevel below.
    rig.panel->tick (1000.0, true);
    const auto* ghost = rig.panel->ghostOf (1);
    ASSERT_NE (ghost, nullptr);
    EXPECT_NEAR (ghost->leftTracker.getLevel (1.0), 20.0f * std::log10 (rig.engine.getTrackMeterLevels (1).first), 0.01f);
    EXPECT_FLOAT_EQ (ghost->meterDbRight, LevelGhosts::readingDb (rig.engine.getTrackVuLevels (1).second));
    EXPECT_EQ (rig.panel->getMasterStrip().meterMode, 2);
}
