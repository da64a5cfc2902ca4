// The routing view of the running window while MIDI plays: a MIDI router on
// one track lights its wire to the track it feeds.

#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellMixer.h"
#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// The router's track listed second with the higher id; it feeds the pad by its uid.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Routed", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 900,
  "tracks": [
    {"trackId": 31, "index": 0, "type": 0, "name": "Pad", "trackUid": "pad-7f3e", "internalInstrumentId": "synth",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 812, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [],
     "midiEffects": [{"uid": "rt-2", "internalPluginId": "midi_router",
                      "state": {"outputs": [{"enabled": true, "type": 0, "targetId": "pad-7f3e"}]}}]}],
  "contents": []
})";

class RoutingActivityShell : public VirodadTest::ProjectWindowFixture
{
protected:
    // Returns the first flow in the canvas's current meter frame that a MIDI router drives, or
    // null while no such wire is lit. The pointer refers to an entry of that frame, so look it up
    // again after pumping messages rather than keeping it.
    const RoutingGraphPanel::ActivityFrame::ConnectionLevel* routerFlow()
    {
        for (const auto& flow : shell->getMixer().getRoutingPanel().getCanvas().getMeterFrame().flows)
            if (flow.role == Virodad::RoutingGraph::EdgeRole::midiRouter)
                return &flow;
        return nullptr;
    }
};

TEST_F (RoutingActivityShell, ARouterPassingNotesLightsItsWireToTheTrackItFeeds)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (48000.0, 512);
    // The engine takes up the project while messages run, so both tracks and the router's slot
    // must exist before a note is sent. The size of 1 matches the single "midiEffects" entry on
    // Keys.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (1);
        return t != nullptr && t->midiEffectSlots.size() == 1 && engine.getTrack (0) != nullptr;
    }));
    shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getMixer().getRoutingPanel().getCanvas().isShowing(); }));
    // The condition can't come true, so this is a plain wait for the full 200 and its result is
    // ignored. A router flow that lit up without a note would be caught by the next check.
    pumpMessagesUntil ([&] { return false; }, 200); // a few ticks of silence first
    EXPECT_EQ (routerFlow(), nullptr) << "nothing passes the router yet";

    // Track index 1 is Keys, which holds the router. The test renders the audio blocks itself:
    // three of 512 are 1536 samples, or 32 ms at 48000 Hz.
    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 60, "velocity": 120, "trackIndex": 1})"));
    VirodadTest::renderBlocks (engine, 3, 512);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return routerFlow() != nullptr; }, 3000)) << "the router's wire stays dark";
    // Fetched afresh once the wait has ended, and read below with no pumping in between.
    const auto* flow = routerFlow();
    // Node ids count by track index and not by trackId: Keys has trackId 812 but is "track:1", and
    // the pad with trackId 31 is "track:0".
    EXPECT_EQ (flow->source, "track:1");
    EXPECT_EQ (flow->target, "track:0");
    // The router is the first and sole MIDI effect on its track, hence slot 0.
    EXPECT_EQ (flow->slotIndex, 0);
    EXPECT_GT (flow->level, 0.01f);
    EXPECT_LE (flow->level, 1.0f);
    shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 60, "trackIndex": 1})"));
}

// A note played into a track lights the MIDI-in wire of that track alone: what
// its router passes on is the router's flow, not the fed track's input.
TEST_F (RoutingActivityShell, ANotePlayedIntoATrackLightsItsMidiInput)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (1);
        return t != nullptr && t->midiEffectSlots.size() == 1 && engine.getTrack (0) != nullptr;
    }));
    shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
    auto& canvas = shell->getMixer().getRoutingPanel().getCanvas();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return canvas.isShowing(); }));
    // Joins each lit MIDI-in wire as "source>target", so one string comparison checks both the
    // ends and the number of wires. If the pad lit up as well, the text would hold a second entry
    // and the exact match would fail.
    const auto midiInputs = [&canvas]
    {
        juce::StringArray lit;
        for (const auto& flow : canvas.getMeterFrame().flows)
            if (flow.role == Virodad::RoutingGraph::EdgeRole::midiInput)
                lit.add (flow.source + ">" + flow.target);
        return lit.joinIntoString (" ");
    };
    // Blocks are rendered before any note so that the silent state comes from a running engine and
    // not from one that has processed nothing.
    VirodadTest::renderBlocks (engine, 3, 512);
    pumpMessagesUntil ([&] { return false; }, 200);
    EXPECT_EQ (midiInputs(), "") << "silence lights nothing";
    // A baseline for the later checks, which ask for a rise of exactly one whatever the counter
    // held here.
    const auto before = engine.getTrackMidiActivity (1);

    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 64, "velocity": 100, "trackIndex": 1})"));
    VirodadTest::renderBlocks (engine, 3, 512);
    // Three blocks ran while the note was held, yet the count rises by 1 and not by 3: it follows
    // note-on events, not sounding notes.
    EXPECT_EQ (engine.getTrackMidiActivity (1), before + 1) << "one block held the note-on";
    EXPECT_EQ (engine.getTrackMidiActivity (0), 0) << "routed MIDI is not the pad's input";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return midiInputs().isNotEmpty(); }, 3000)) << "the MIDI-in wire stays dark";
    // The wait above accepts any lit input; this comparison then pins it to Keys alone.
    EXPECT_EQ (midiInputs(), "midi-in>track:1");
    shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 64, "trackIndex": 1})"));
    // The note-off has to pass through rendered blocks before the counter is read, or the
    // unchanged count would prove nothing.
    VirodadTest::renderBlocks (engine, 2, 512);
    EXPECT_EQ (engine.getTrackMidiActivity (1), before + 1) << "a note-off is no activity";
}

// A synth whose main output and its second and third outputs all go to one bus:
// one wire, labelled with the main output and the extra outputs as one list.
TEST_F (RoutingActivityShell, ExtraOutputsIntoTheMainOutputsBusShareItsWireAndLabel)
{
    // The outer list of "instrumentAuxOutputTargets" has one entry per extra output and each inner
    // list holds that output's targets. Both entries name trackId 77, the same bus the main output
    // feeds.
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Outs", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 900,
  "tracks": [
    {"trackId": 404, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
     "effectOutputBusTargets": [77], "effectOutputBusSendLevels": [1.0], "instrumentAuxOutputTargets": [[77], [77]],
     "contentIds": []},
    {"trackId": 77, "index": 1, "type": 3, "name": "Stems", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "contentIds": []}],
  "contents": []
})"));
    shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getMixer().getRoutingPanel().getCanvas().isShowing(); }));
    const auto reply = shell->executeControlCommand ("ui.routing.getGraph", juce::JSON::parse ("{}"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // Gathers each edge from the synth to the bus as "role label". Separate wires would give
    // several entries joined by " | ", so the single expected text also proves that the wire is
    // shared.
    juce::StringArray wires;
    if (const auto* edges = reply["data"]["edges"].getArray())
        for (const auto& e : *edges)
            if (e["source"].toString() == "track:0" && e["target"].toString() == "bus:1")
                wires.add (e["role"].toString() + " " + e["label"].toString());
    // The label names the main output and the first extra one, then counts the remainder: three
    // outputs give "Main, Output 2" and "+1".
    EXPECT_EQ (wires.joinIntoString (" | "), "main-output Main, Output 2 +1");
    // A picture is written just when the variable names a folder; otherwise the test ends with the
    // checks above.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        auto& canvas = shell->getMixer().getRoutingPanel().getCanvas();
        juce::FileOutputStream out (juce::File (shots).getChildFile ("routing-extra-outputs.png"));
        // A JUCE file stream opens an existing file at its end. Going back to 0 and truncating
        // replaces an earlier picture instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (canvas.createComponentSnapshot (canvas.getLocalBounds()), out);
    }
}
} // namespace
