/*
 * Covers how master automation lanes drive volume, pan and a slot's mix, and how the note-offs a
 * drum engine still owes are delivered when it is released. The lane tests replace the whole lane
 * list, publish it and compare the levels of the following blocks. The note tests fill the pending
 * table by hand and let releaseBeatsDeviceNotes empty it. Notes for a device then wait in the MIDI
 * out ring until drainMidiOutRing passes them to a callback, while notes for a track arrive in the
 * next rendered block.
 */
#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct MasterAutomationFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // Track 0 holds a DC level of 1 at the given track pan.
    void dcTrack (float pan)
    {
        build.instrument (0, std::make_unique<DcInstrument>());
        build.notes (0, {{60, 127, 0.0, 64.0}});
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->pan = pan;
    }

    // Replaces all master lanes. Each has a single point at 0.0, so its value holds for the whole
    // render. An empty list takes the automation away, and the stored settings count again.
    void masterLanes (std::vector<std::pair<juce::String, float>> lanes)
    {
        engine.masterAutomationLanes.clear();
        for (const auto& [id, value] : lanes)
        {
            AutomationLane lane;
            lane.parameterId = id;
            lane.points = {{0.0, value}};
            engine.masterAutomationLanes.push_back (lane);
        }
        engine.publishMasterAutomationLanes();
    }
};
} // namespace

TEST_F (MasterAutomationFixture, VolumeAndPanLanesDriveTheMasterGains)
{
    struct Case
    {
        const char* id;
        // A track panned to -1 puts 1.0 on the left, so there the left level is the master gain
        // itself. At centre the track gives cos (pi / 4) = 0.7071 to each side, which is what
        // remains on the right when the master is panned hard right. An automatedVolume of -1
        // means that no lane drives the volume.
        float value, trackPan, left, right, automatedVolume;
    } cases[] = {
        {"master:volume", 0.5f, -1.0f, 0.75f, 0.0f, 0.75f},    // L = 1.5 x 0.5
        {"master:volume", 1.0f, -1.0f, 1.5f, 0.0f, 1.5f},      // the top of the range
        {"master:pan", 1.0f, 0.0f, 0.0f, 0.70710678f, -1.0f},  // pan 2 x 1 - 1 = hard right
        {"master:pan", 0.25f, -1.0f, 0.9238795f, 0.0f, -1.0f}, // pan -0.5: left gain cos (pi / 8)
    };

    for (const auto& c : cases)
    {
        dcTrack (c.trackPan);
        masterLanes ({{c.id, c.value}});
        build.play();
        const auto out = renderBlocks (engine, 8);
        // Eight blocks are 1024 samples. Even the move from 1.0 to 1.5 takes only 120 at the
        // permitted speed, so the last sample shows the settled gain.
        const int last = out.getNumSamples() - 1;
        EXPECT_NEAR (out.getSample (0, last), c.left, 1e-5f) << c.id << " " << c.value;
        EXPECT_NEAR (out.getSample (1, last), c.right, 1e-5f) << c.id << " " << c.value;
        EXPECT_NEAR (engine.automatedMasterVolume.load(), c.automatedVolume, 1e-6f) << c.id;
        build.stop();
        renderBlocks (engine, 2);
    }
}

TEST_F (MasterAutomationFixture, AutomatedVolumeMovesAtMostOnePerFiveMilliseconds)
{
    dcTrack (-1.0f);
    build.play();
    // These blocks settle the gain at 1.0, the level from which the ramp below is worked out.
    renderBlocks (engine, 4);

    masterLanes ({{"master:volume", 0.0f}});
    const auto out = renderBlocks (engine, 2);
    // 1.0 -> 0 over 240 samples: 128/240 per block, no jump.
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-6f);
    // The first block has come down by 128 / 240 = 0.5333, so the second starts at 0.4667.
    EXPECT_NEAR (out.getSample (0, 128), 1.0f - 128.0f / 240.0f, 1e-5f);
    // The remaining 0.4667 is less than a block may move, so it is spread over all 128 samples to
    // reach 0 at the block's end. Sample 255 is one step short of that: 0.4667 / 128, about
    // 0.0036.
    EXPECT_NEAR (out.getSample (0, 255), (1.0f - 128.0f / 240.0f) / 128.0f, 1e-5f);
}

TEST_F (MasterAutomationFixture, LaneWithoutPointsAndRemovedLanesLeaveTheSettings)
{
    dcTrack (-1.0f);
    engine.setMasterVolume (0.5f);
    AutomationLane empty;
    empty.parameterId = "master:volume";
    // Published directly because masterLanes gives each lane a point. A volume lane without points
    // has to count as no lane: the set 0.5 stays and the reported automated volume is -1.
    engine.masterAutomation.publish (std::make_shared<const std::vector<AutomationLane>> (1, empty),
                                     engine.blocksCompletedProvider);
    build.play();
    auto out = renderBlocks (engine, 4);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.5f, 1e-6f);
    EXPECT_EQ (engine.automatedMasterVolume.load(), -1.0f);

    masterLanes ({});
    out = renderBlocks (engine, 4);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.5f, 1e-6f);
}

TEST_F (MasterAutomationFixture, MasterSlotMixLaneBypassesTheEffectOnlyWhileItHolds)
{
    dcTrack (-1.0f);
    // Track index -1 stands for the master chain. The slot's id is 7, but the lane below names it
    // by its position, 0.
    build.effect (-1, std::make_unique<GainEffect> (0.5f), 7);
    engine.publishMasterEffectChain();
    build.play();
    auto out = renderBlocks (engine, 4);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.5f, 1e-5f);

    // At a mix of 0 the halving effect drops out and the level returns to the track's own 1.0;
    // with the lane gone it must fall back to 0.5.
    masterLanes ({{"master_effect:0:slot_mix", 0.0f}});
    out = renderBlocks (engine, 4);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 1.0f, 1e-5f); // dry only

    masterLanes ({});
    out = renderBlocks (engine, 4);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.5f, 1e-5f);
}

TEST_F (MasterAutomationFixture, RenderWithMasterLanesStaysRealtimeSafe)
{
    dcTrack (0.0f);
    build.effect (-1, std::make_unique<GainEffect> (0.5f), 7);
    engine.publishMasterEffectChain();
    // Volume, pan and a slot lane run together, so the counted blocks pass through all three kinds
    // of master automation.
    masterLanes ({{"master:volume", 0.3f}, {"master:pan", 0.7f}, {"master_effect:0:slot_pan", 0.2f}});
    build.play();
    renderBlocks (engine, 2);

    const auto counts = renderArmed (engine, 8, block, 2);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

//==============================================================================
namespace
{
// A negative kind means no target. It is stored as 0, so hasTarget alone tells such an entry from
// one of kind 0. The caller sets pendingCount itself, which lets a test make the count and the
// entries disagree.
void setPending (BeatsEngine::PendingDrumNoteOff& entry, int note, int channel, int kind, const char* device)
{
    entry.active = true;
    entry.note = note;
    entry.channel = channel;
    entry.hasTarget = kind >= 0;
    entry.targetKind = std::max (kind, 0);
    std::strncpy (entry.targetDevice.data(), device, entry.targetDevice.size() - 1);
}
} // namespace

TEST (BeatsDeviceNotes, OnlyNotesOnNamedDevicesGetANoteOffAndAllAreForgotten)
{
    HostAudioProcessor engine;
    BeatsEngine beats;
    // The entries lie at scattered indices, so a release that stopped at the first inactive one
    // would miss some of them.
    setPending (beats.pendingNotes[0], 36, 10, 1, "Drum Machine");
    setPending (beats.pendingNotes[3], 38, 2, 1, "");         // no device name
    setPending (beats.pendingNotes[5], 42, 10, 2, "Ignored"); // a track, not a device
    setPending (beats.pendingNotes[7], 46, 10, -1, "");       // no target
    beats.pendingCount = 4;

    engine.releaseBeatsDeviceNotes (&beats);
    EXPECT_EQ (beats.pendingCount, 0);
    for (const auto& entry : beats.pendingNotes)
    {
        EXPECT_FALSE (entry.active);
        EXPECT_EQ (entry.note, -1);
        // Channel 10 is the resting value, so the entry that was set to channel 2 must have gone
        // back to it as well.
        EXPECT_EQ (entry.channel, 10);
        EXPECT_FALSE (entry.hasTarget);
    }

    juce::StringArray sent;
    // The callbacks can be set after the release because the messages wait in the ring until it is
    // drained.
    engine.midiOutCallback = [&] (const juce::String& device, const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            sent.add (device + " " + metadata.getMessage().getDescription() + " @" +
                      juce::String (metadata.samplePosition));
    };
    // A message without a device name would land here and add a second line to the list, so the
    // size check below would fail and print it.
    engine.midiOutput = [&] (const juce::MidiBuffer& buffer)
    { sent.add ("unnamed x" + juce::String (buffer.getNumEvents())); };
    engine.drainMidiOutRing (16);
    ASSERT_EQ (sent.size(), 1) << sent.joinIntoString (" | ");
    // JUCE's description counts middle C, note 60, as C3, so note 36 reads C1.
    EXPECT_TRUE (sent[0].startsWith ("Drum Machine Note off C1 Velocity 0 Channel 10")) << sent[0];
    EXPECT_TRUE (sent[0].endsWith ("@0")) << sent[0];
}

TEST (BeatsDeviceNotes, NothingPendingQueuesNothing)
{
    HostAudioProcessor engine;
    BeatsEngine beats;
    setPending (beats.pendingNotes[0], 36, 10, 1, "Drum Machine");
    beats.pendingCount = 0; // the count says nothing sounds

    // A count of 0 ends the release before it looks at the entries, so the active one stays as it
    // was. A null engine is accepted and queues nothing either.
    engine.releaseBeatsDeviceNotes (&beats);
    engine.releaseBeatsDeviceNotes (nullptr);
    EXPECT_EQ (engine.midiOutRing.unread(), 0);
    EXPECT_TRUE (beats.pendingNotes[0].active);
}

// A drum engine that goes away while it still owes notes: the track it sent
// one to hears the note-off at the start of the next block, the device gets
// its own, and an unknown track gets nothing.
TEST (BeatsDeviceNotes, TheNextBlockEndsTheNotesOwedToATrackAndTheDeviceOnesLeaveThroughTheRing)
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};
    auto& keys = build.instrument (1, std::make_unique<MessageKeepingInstrument>());
    // The uid is what a pending note names as its target, so it is set before the graph is
    // published.
    engine.getTrack (1)->uid = "keys-w5";
    build.graph();

    BeatsEngine beats;
    setPending (beats.pendingNotes[2], 50, 1, 2, "keys-w5");
    setPending (beats.pendingNotes[4], 36, 10, 1, "Drum Machine");
    // No track carries this uid. Its note must be dropped, yet it still has to leave the count at
    // 0.
    setPending (beats.pendingNotes[9], 52, 1, 2, "keys-gone");
    beats.pendingCount = 3;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.releaseBeatsDeviceNotes (&beats);
    }
    EXPECT_EQ (beats.pendingCount, 0);

    const auto received = keys.received;
    // One block is all the note-off gets, so one that came a block late would be missed.
    renderBlocks (engine, 1, block);
    std::vector<juce::String> heard;
    for (const auto& render : *received)
        for (const auto& message : render)
            heard.push_back (message.getDescription() + " @" + juce::String (message.getTimeStamp()));
    // An empty list of renders is told apart from renders without messages, so a track that slept
    // is not taken for a lost note-off.
    ASSERT_FALSE (received->empty()) << "the target track never rendered";
    ASSERT_EQ (heard.size(), 1u) << (heard.empty() ? juce::String ("nothing") : heard.front());
    EXPECT_TRUE (heard[0].startsWith ("Note off D2 Velocity 0 Channel 1")) << heard[0];

    juce::StringArray sent;
    engine.midiOutCallback = [&] (const juce::String& device, const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            sent.add (device + " " + metadata.getMessage().getDescription());
    };
    engine.drainMidiOutRing (16);
    // A single message in the ring also shows that neither of the notes meant for tracks went out
    // to a device.
    ASSERT_EQ (sent.size(), 1) << sent.joinIntoString (" | ");
    EXPECT_TRUE (sent[0].startsWith ("Drum Machine Note off C1")) << sent[0];
}
