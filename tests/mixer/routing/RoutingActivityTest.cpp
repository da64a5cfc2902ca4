/*
 * Pins the numbers behind the routing graph's live display: when a stereo meter reports a change,
 * how strongly a card glows, and when MIDI and router wires count as flowing. The panel tests put
 * peaks and MIDI counts into the engine's meter bank, call refreshActivity() by hand as one tick,
 * and read the frame the canvas received. Since MIDI is judged by what arrived after the previous
 * tick, the order of counting and refreshing decides each result.
 */
#include "RoutingPanelRig.h"
#include "mixer/routing/RoutingGraphCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace RoutingTest;
namespace S = VirodadStore;
namespace RG = Virodad::RoutingGraph;

// A meter reports a change when a peak it shows moved by 0.05 dB or a secondary value by 0.001.
TEST (StereoMeterState, ReportsOnlyWhatMovesItsDisplay)
{
    StereoMeterState m;
    const double t = 1000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (m.update ({0.0f, 0.0f}, {0.0f, 0.0f}, t)) << "silence on silence";
    EXPECT_TRUE (m.update ({0.5f, 0.25f}, {0.0f, 0.0f}, t));
    EXPECT_NEAR (m.lastDecayedLeftDb, 20.0f * std::log10 (0.5f), 0.01f);
    EXPECT_NEAR (m.lastHeldRightDb, 20.0f * std::log10 (0.25f), 0.01f);
    // The rows share one meter and run in order, each judged against what the earlier ones left.
    // The louder peak rises from about -6.0 to -4.4 dB. In the non-finite row the secondary value
    // drops from 0.002 to 0, which alone exceeds the 0.001 step. In the last row the secondaries
    // are already 0, so the change must come from the falling peaks.
    const struct
    {
        const char* what;
        std::pair<float, float> level, secondary;
        double at;
        bool changed;
    } cases[] = {
        {"the same again", {0.5f, 0.25f}, {0.0f, 0.0f}, t, false},
        {"a secondary step too small to see", {0.5f, 0.25f}, {0.0005f, 0.0f}, t, false},
        {"a secondary step", {0.5f, 0.25f}, {0.002f, 0.0f}, t, true},
        {"a louder peak", {0.6f, 0.25f}, {0.002f, 0.0f}, t, true},
        {"not finite counts as nothing", {nan, nan}, {nan, -1.0f}, t, true},
        {"falling after the hold", {0.0f, 0.0f}, {0.0f, 0.0f}, t + 200.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (m.update (c.level, c.secondary, c.at), c.changed) << c.what;
    EXPECT_EQ (m.secondaryLeft, 0.0f);
    EXPECT_EQ (m.secondaryRight, 0.0f);
}

namespace
{
// The pointer leads into the frame passed in and must not outlive it. Null means that the node has
// no glow entry at all, not a level of zero.
const RoutingGraphPanel::ActivityFrame::NodeLevel* levelOf (const RoutingGraphPanel::ActivityFrame& f, const juce::String& id)
{
    for (const auto& l : f.levels)
        if (l.nodeId == id)
            return &l;
    return nullptr;
}

// Returns copies in the frame's order, so a result stays readable after the next refresh and
// callers can check entries by position.
std::vector<RoutingGraphPanel::ActivityFrame::ConnectionLevel> flowsOf (const RoutingGraphPanel::ActivityFrame& f, RG::EdgeRole role)
{
    std::vector<RoutingGraphPanel::ActivityFrame::ConnectionLevel> out;
    for (const auto& c : f.flows)
        if (c.role == role)
            out.push_back (c);
    return out;
}

// Builds a router slot whose outputs are (type, target, enabled). In the tests below type 1 leads
// to a MIDI device and type 0 to a track, named by its uid.
S::MidiEffectSlotState routerTo (std::initializer_list<std::tuple<int, juce::String, bool>> outputs)
{
    S::MidiEffectSlotState router;
    router.internalPluginId = "midi_router";
    juce::Array<juce::var> list;
    for (const auto& [type, target, enabled] : outputs)
    {
        // The var that wraps the object takes a counted reference to it, so nothing here has to
        // delete it.
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        o->setProperty ("targetId", target);
        o->setProperty ("targetName", "Device");
        o->setProperty ("enabled", enabled);
        list.add (juce::var (o));
    }
    auto* st = new juce::DynamicObject();
    st->setProperty ("outputs", list);
    router.state = juce::var (st);
    return router;
}
} // namespace

// Cards glow by their loudest channel lifted to the power 0.35; quieter than -86 dBFS none.
TEST (RoutingGraphActivity, NodesGlowByTheirLoudestChannel)
{
    PanelRig rig;
    auto& bank = rig.engine.meterBank;
    bank.beginMeterBlock (48000.0, 512);
    bank.updateTrackPeaks (0, 0.2f, 0.5f);
    // The louder channel, 0.00004, is about -88 dBFS and so under the limit, while 0.001 on the
    // next track is -60 dBFS and still glows, at about 0.089.
    bank.updateTrackPeaks (1, 0.00004f, 0.00003f);
    bank.updateTrackPeaks (2, 0.001f, 0.0f);
    bank.publishMeterBlock();
    rig.panel->refreshActivity();
    const auto& frame = rig.canvas().getMeterFrame();
    ASSERT_NE (levelOf (frame, "track:0"), nullptr);
    EXPECT_NEAR (levelOf (frame, "track:0")->level, std::pow (0.5f, 0.35f), 1e-5f);
    EXPECT_EQ (levelOf (frame, "track:1"), nullptr);
    ASSERT_NE (levelOf (frame, "track:2"), nullptr);
    EXPECT_NEAR (levelOf (frame, "track:2")->level, std::pow (0.001f, 0.35f), 1e-5f);
    EXPECT_EQ (levelOf (frame, "master"), nullptr) << "the master is silent";
    // Meters are listed even for silent nodes, unlike the glow levels, and the master comes last.
    EXPECT_EQ (frame.meters.size(), rig.state().tracks.size() + 1) << "a meter per track and the master";
    EXPECT_EQ (frame.meters.back().nodeId, "master");
}

// MIDI into a track lights its input wire at full and fades by 0.82 a tick; what came before the
// first tick (or while hidden) does not flash. Routers flow only while they pass more than 0.01.
TEST (RoutingGraphActivity, MidiInputsAndRoutersFlowWhileTheyCarrySomething)
{
    PanelRig rig;
    auto s = rig.state();
    s.tracks[1].midiEffects = {routerTo ({{1, "dev7", true}, {0, s.tracks[2].trackUid, true}, {0, s.tracks[1].trackUid, true},
                                          {1, "off", false}, {1, "", true}}),
                               routerTo ({{1, "dev8", true}})};
    // The second router is bypassed and its slot reports 0, so "dev8" must not appear among the
    // flows.
    s.tracks[1].midiEffects[1].bypass = true;
    rig.load (s);
    float routerLevel = 0.005f;
    // The level is captured by reference, so the test can change it between ticks.
    rig.panel->routerActivityProvider = [&routerLevel] (int track, int slot) { return track == 1 && slot == 0 ? routerLevel : 0.0f; };
    auto& bank = rig.engine.meterBank;
    // This count comes before the first tick, which only takes it as the starting point. The next
    // count is the first to light the wire.
    bank.countTrackMidiActivity (0);
    rig.panel->refreshActivity();
    EXPECT_TRUE (flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiInput).empty()) << "unprimed: only recorded";
    EXPECT_TRUE (flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiRouter).empty()) << "a router at 0.005 shows nothing";

    bank.countTrackMidiActivity (0);
    routerLevel = 0.5f;
    rig.panel->refreshActivity();
    auto midi = flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiInput);
    ASSERT_EQ (midi.size(), 1u);
    EXPECT_EQ (midi[0].source, "midi-in");
    EXPECT_EQ (midi[0].target, "track:0");
    EXPECT_FLOAT_EQ (midi[0].level, 1.0f);
    const auto routed = flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiRouter);
    ASSERT_EQ (routed.size(), 2u) << "the device and the other track; not itself, nor an output off or without a target";
    EXPECT_EQ (routed[0].target, "midi-out:dev7");
    EXPECT_EQ (routed[1].target, "track:2");
    for (const auto& f : routed)
    {
        EXPECT_EQ (f.source, "track:1");
        EXPECT_EQ (f.slotIndex, 0);
        EXPECT_FLOAT_EQ (f.level, 0.5f);
    }

    float expected = 1.0f;
    // 0.82 to the 23rd power is about 0.0104 and to the 24th about 0.0085, so the wire shows for
    // 23 ticks and is gone on the next. The 40 is just an upper bound.
    for (int tick = 0; tick < 40; ++tick)
    {
        rig.panel->refreshActivity();
        expected *= 0.82f;
        midi = flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiInput);
        if (expected <= 0.01f)
        {
            EXPECT_TRUE (midi.empty()) << tick;
            break;
        }
        ASSERT_EQ (midi.size(), 1u) << tick;
        EXPECT_NEAR (midi[0].level, expected, 1e-5f) << tick;
    }
}

// A peak above full scale glows fully, a router at exactly 0.01 passes nothing,
// and MIDI that came while the panel was hidden does not flash when it shows again.
TEST (RoutingGraphActivity, FullGlowTheRoutersThresholdAndNoFlashAfterHiding)
{
    PanelRig rig;
    auto s = rig.state();
    s.tracks[1].midiEffects = {routerTo ({{1, "dev7", true}})};
    rig.load (s);
    rig.panel->routerActivityProvider = [] (int track, int slot) { return track == 1 && slot == 0 ? 0.01f : 0.0f; };
    // JUCE reports a visibility change only when the flag really changes, so the panel has to be
    // visible before hiding it can have an effect.
    rig.panel->setVisible (true);
    auto& bank = rig.engine.meterBank;
    bank.beginMeterBlock (48000.0, 512);
    // 2.0 to the power 0.35 would be about 1.27, so the glow has to be capped at 1.
    bank.updateTrackPeaks (0, 0.0f, 2.0f);
    bank.publishMeterBlock();
    rig.panel->refreshActivity();
    const auto& frame = rig.canvas().getMeterFrame();
    ASSERT_NE (levelOf (frame, "track:0"), nullptr);
    EXPECT_FLOAT_EQ (levelOf (frame, "track:0")->level, 1.0f);
    EXPECT_TRUE (flowsOf (frame, RG::EdgeRole::midiRouter).empty()) << "0.01 is not above 0.01";
    ASSERT_TRUE (rig.panel->isActivityPrimed());

    rig.panel->setVisible (false);
    EXPECT_FALSE (rig.panel->isActivityPrimed());
    // Both counts arrive while hidden, and the first refresh after showing again only records
    // them.
    bank.countTrackMidiActivity (0);
    bank.countTrackMidiActivity (2);
    rig.panel->setVisible (true);
    rig.panel->refreshActivity();
    EXPECT_TRUE (flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiInput).empty());
    // Only track 2 gets new MIDI, so a wire for track 0 here would be a leftover from the hidden
    // time.
    bank.countTrackMidiActivity (2);
    rig.panel->refreshActivity();
    const auto midi = flowsOf (rig.canvas().getMeterFrame(), RG::EdgeRole::midiInput);
    ASSERT_EQ (midi.size(), 1u) << "MIDI after showing again flows";
    EXPECT_EQ (midi[0].target, "track:2");
}
