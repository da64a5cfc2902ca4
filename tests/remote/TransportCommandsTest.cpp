/*
 * Sends transport and tuning fork commands to a host that records what it is asked to do, then
 * checks the store, the recorded requests and the undo list. Starting playback changes the store
 * directly, while stopping and recording go out as posted requests. Loop, metronome and tempo are
 * project settings with undo entries; count-in and the tuning fork live in the host and have none.
 * The last two tests check the state document, first with the project's tempo and meter and then
 * with maps supplied by the engine.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TransportCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Replaces the host's hooks with plain flags and a log. The base is built first, so its executor
// exists when the constructor registers the commands.
struct TransportHost : TestHost
{
    TransportHost() { addTransportCommands (executor); }
    // Only the request is logged; the store is not touched, so a posted stop does not clear its
    // playing flag.
    void stopPlaybackLater() override { posted.add ("stop"); }
    void toggleRecordingWithCountInLater() override { posted.add ("record"); }
    bool isCountingIn() override { return countingIn; }
    bool isCountInEnabled() override { return countIn; }
    void setCountInEnabled (bool enabled) override { countIn = enabled; }
    bool isTuningForkActive() override { return fork; }
    void setTuningForkActive (bool active) override
    {
        fork = active;
        // Counts calls and not changes, so a repeated request for the same state can be seen to
        // have been skipped.
        ++forkSwitches;
    }
    // A fixed position that lands on whole beats at both tempos used below: 6 beats at 120 BPM and
    // 3 at 60.
    double getPlayPositionSeconds() override { return 3.0; }
    // The parameters default to an empty object, so commands without any can be run by name alone.
    juce::var run (const juce::String& method, const juce::String& params = "{}") { return executor.execute (method, parse (params)); }

    juce::StringArray posted;
    bool countingIn = false, countIn = false, fork = false;
    int forkSwitches = 0;
};

// The play value must be a real JSON boolean; the text "true" is refused. True takes effect in the
// store at once, whereas false and the stop command each post one stop.
TEST (TransportCommands, PlayStopAndRecordFollowTheState)
{
    TransportHost host;
    EXPECT_EQ (messageOf (host.run ("transport.setPlaying", R"({"value": "true"})")), "value must be bool");
    host.run ("transport.setPlaying", R"({"value": true})");
    EXPECT_TRUE (host.store.getState().transport.playing);
    host.run ("transport.setPlaying", R"({"value": false})");
    host.run ("transport.stop");
    EXPECT_EQ (host.posted.joinIntoString (","), "stop,stop");

    host.posted.clear();
    host.run ("transport.setRecording", R"({"value": false})"); // neither recording nor counting in
    EXPECT_TRUE (host.posted.isEmpty());
    // A count-in alone is enough for false to post a stop, although the store is not recording.
    // True then posts the record request even with the count-in flag still set.
    host.countingIn = true;
    host.run ("transport.setRecording", R"({"value": false})");
    host.run ("transport.setRecording", R"({"value": true})");
    EXPECT_EQ (host.posted.joinIntoString (","), "stop,record");
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

// Index 0 of the undo labels is the latest entry here: it changes with each command that is undone
// on its own.
TEST (TransportCommands, LoopMetronomeAndTempoUndoAsTheToolbarDoes)
{
    TransportHost host;
    // With the time standing still, the two tempo changes at the end fall together and can merge.
    host.store.setClock ([] { return juce::int64 (9000); });
    host.run ("transport.setLoopEnabled", R"({"value": false})"); // unchanged: nothing dispatched
    EXPECT_EQ (host.store.getUndoCount(), 0u);
    host.run ("transport.loop.toggle");
    EXPECT_TRUE (host.store.getState().project.isLoopingEnabled);
    EXPECT_EQ (host.store.getUndoLabels()[0], "Toggle loop");

    // One end alone is refused, so a range is never set with half of its values.
    EXPECT_EQ (messageOf (host.run ("transport.setLoopRange", R"({"startBeat": 4})")), "startBeat and endBeat must be numeric");
    host.run ("transport.setLoopRange", R"({"startBeat": 8, "endBeat": 4})"); // order not checked here
    EXPECT_EQ (host.store.getUndoLabels()[0], "Set loop range");

    host.run ("transport.metronome.toggle");
    EXPECT_TRUE (host.store.getState().project.metronomeEnabled);
    EXPECT_EQ (host.store.getUndoLabels()[0], "Set metronome");

    // Counted before the tempo changes, because the loop and metronome entries are already in the
    // list. The tempo is limited to 20 and 300, and both changes together add one entry.
    const auto entries = host.store.getUndoCount();
    host.run ("transport.setTempo", R"({"bpm": 10})");
    EXPECT_EQ (host.store.getState().project.bpm, 20.0);
    host.run ("transport.setTempo", R"({"bpm": 500})");
    EXPECT_EQ (host.store.getState().project.bpm, 300.0);
    EXPECT_EQ (host.store.getUndoCount(), entries + 1); // merged
    EXPECT_EQ (messageOf (host.run ("transport.setTempo", R"({"bpm": "120"})")), "bpm must be numeric");
    // Parameters that are an array have no bpm member, so they give the same error as a value of
    // the wrong type.
    EXPECT_EQ (messageOf (host.run ("transport.setTempo", R"([120])")), "bpm must be numeric");
}

// Both settings are kept by the host, and toggling them repeatedly leaves the undo list empty.
TEST (TransportCommands, CountInAndTuningForkAreNotUndoable)
{
    TransportHost host;
    host.run ("transport.countIn.toggle");
    EXPECT_TRUE (host.countIn);
    host.run ("tuningFork.setActive", R"({"value": true})");
    host.run ("tuningFork.setActive", R"({"value": true})"); // already on: not restarted
    EXPECT_EQ (host.forkSwitches, 1);
    EXPECT_TRUE (static_cast<bool> (host.run ("tuningFork.getState")["data"]["active"]));
    host.run ("tuningFork.toggle");
    EXPECT_FALSE (host.fork);
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

// Six beats in 4/4 are one full bar and two beats, so the zero-based bar index is 1 and the beat
// in the bar is 2.
TEST (TransportCommands, StateDocumentReadsThePlayheadThroughTheTempoMap)
{
    TransportHost host;
    const auto data = host.run ("transport.getState")["data"];
    EXPECT_DOUBLE_EQ (static_cast<double> (data["positionBeats"]), 6.0); // 3 s at 120 BPM
    EXPECT_EQ (data["barIndex"], juce::var (1));
    EXPECT_DOUBLE_EQ (static_cast<double> (data["beatInBar"]), 2.0);
    EXPECT_EQ (data["timeSigNumerator"], juce::var (4));
    // The first and last key are checked by position, so a reordered document fails even when its
    // values are right.
    const auto keys = data.getDynamicObject()->getProperties();
    EXPECT_EQ (keys.getName (0).toString(), "playing");
    EXPECT_EQ (keys.getName (keys.size() - 1).toString(), "projectLengthSeconds");
}

// The position is the engine's: the engine's own tempo and meter read it,
// also while they differ from what the state says.
TEST (TransportCommands, StateDocumentReadsThePlayheadThroughTheEnginesMaps)
{
    // The maps are members of the host, so the pointers handed out stay valid for the whole test.
    // At 60 BPM in 3/4, 3 seconds are exactly one bar, which gives bar 1 and beat 0.
    struct EngineMapsHost : TransportHost
    {
        const TempoMap* getEngineTempoMap() override { return &tempo; }
        const MeterMap* getEngineMeterMap() override { return &meter; }
        TempoMap tempo{60.0};
        MeterMap meter{3, 4};
    } host;
    const auto data = host.run ("transport.getState")["data"];
    EXPECT_DOUBLE_EQ (static_cast<double> (data["positionBeats"]), 3.0); // 3 s at 60 BPM
    EXPECT_EQ (data["timeSigNumerator"], juce::var (3));
    EXPECT_EQ (data["barIndex"], juce::var (1));
    EXPECT_DOUBLE_EQ (static_cast<double> (data["beatInBar"]), 0.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (data["bpm"]), 120.0) << "the project tempo is the state's";
}
} // namespace
} // namespace Virodad
