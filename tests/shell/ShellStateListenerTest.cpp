/*
 * Drives a state listener over a bare engine and store, with no window, and counts what a store
 * change sets off. A dispatched action reaches the listener before dispatch returns; its run calls
 * the UI hook and, when a signature has moved, rebuilds notes or registers plug-ins again. The
 * fixture spends the first full run in its constructor and sets the counters to zero, so the tests
 * read plain counts. The last two tests need no listener object: they check the state's signatures
 * and the text of the slow-run log line.
 */
#include "shell/ShellStateListener.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using Virodad::ShellStateListener;
using VirodadStore::AppState;

namespace
{
using VirodadTest::volumeAction;

// Member order matters: the listener is built from references to the engine, the store and the
// sync slot, so these are declared before it and outlive it.
struct ListenerFixture : ::testing::Test
{
    ListenerFixture()
    {
        listener.initializeStateStore();
        store.replaceState (VirodadStore::makeDefaultAppState (3), true); // one run: both rebuilds
        // Without this reset the set-up's own run would be part of the counts the tests expect.
        listener.runs = listener.pluginReRegistrations = listener.noteRebuilds = uiApplies = 0;
    }

    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    int uiApplies = 0;
    // The owner's slot for the sync; it goes after the listener, as in the shell.
    std::unique_ptr<VirodadStore::StateStoreSync> sync;
    // The lambda is called on the spot to build the hooks, and fills in just the one these tests
    // count.
    ShellStateListener listener{engine, store, sync,
                                [this]
                                {
                                    ShellStateListener::Hooks h;
                                    h.applyStateToUiStage = [this] (const AppState& s)
                                    {
                                        ++uiApplies;
                                        if (onUi)
                                            onUi (s);
                                    };
                                    return h;
                                }()};
    // Looked up at the time of the call, so a test can set it or clear it between runs.
    std::function<void (const AppState&)> onUi;
};
} // namespace

// A volume moves neither signature, so its run goes to the UI alone; a tempo moves the timing
// signature and costs one note rebuild.
TEST_F (ListenerFixture, OnlyMovedSignaturesRebuildNotesOrReRegisterPlugins)
{
    store.dispatch (volumeAction (1, 0.5f));
    ASSERT_EQ (listener.runs, 1);
    EXPECT_EQ (listener.pluginReRegistrations, 0);
    EXPECT_EQ (listener.noteRebuilds, 0);
    EXPECT_EQ (uiApplies, 1);

    VirodadStore::SetBpmAction tempo;
    tempo.bpm = 100.0;
    store.dispatch (tempo);
    EXPECT_EQ (listener.runs, 2);
    EXPECT_EQ (listener.pluginReRegistrations, 0);
    EXPECT_EQ (listener.noteRebuilds, 1);
}

// The UI hook dispatches from inside a run. The outer dispatch of 0.9 makes run 1, whose hook
// dispatches 0.1; that change waits for the message loop and becomes run 2.
TEST_F (ListenerFixture, ChangesDuringARunQueueOneReRunWithTheNewestState)
{
    int nested = 0;
    onUi = [&] (const AppState&)
    {
        // The limit ends the recursion should a nested dispatch ever run at once.
        if (nested < 3)
        {
            ++nested;
            store.dispatch (volumeAction (0, 0.1f * (float)nested));
        }
    };
    store.dispatch (volumeAction (0, 0.9f));
    EXPECT_EQ (listener.runs, 1);
    // Cleared before the pump, or the queued run would dispatch again and ask for a further one.
    onUi = {};
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (listener.runs, 2);
}

TEST_F (ListenerFixture, NothingReachesTheEngineWhileAProjectLoads)
{
    listener.setProjectLoading (true);
    const auto generation = listener.getUiGeneration();
    store.dispatch (volumeAction (2, 0.3f));
    EXPECT_EQ (listener.runs, 0);
    EXPECT_EQ (uiApplies, 0);
    EXPECT_EQ (store.getState().tracks[2].volume, 0.3f);
    listener.setProjectLoading (false);
    // Ending the load makes no run of its own: the count of 1 below comes from the next dispatch.
    EXPECT_EQ (listener.getUiGeneration(), generation);
    store.dispatch (volumeAction (2, 0.4f));
    EXPECT_EQ (listener.runs, 1);
}

TEST (StateSignatures, EachListedInputMovesItsSignatureAndNothingElseDoes)
{
    auto base = VirodadStore::makeDefaultAppState (2);
    VirodadStore::ContentState notes;
    notes.id = 10;
    notes.type = VirodadStore::ContentState::Type::Notes;
    notes.notesData = juce::JSON::parse (R"([{"note":60,"velocity":100,"start":0.0,"duration":1.0}])");
    VirodadStore::ContentState audio;
    audio.id = 11;
    audio.type = VirodadStore::ContentState::Type::Sample;
    base.contents[10] = notes;
    base.contents[11] = audio;
    VirodadStore::EffectSlotState hosted;
    hosted.uid = "fx";
    hosted.pluginPath = "/p/A.vst3";
    base.tracks[0].effects = {hosted};

    struct Case
    {
        const char* what;
        std::function<void (AppState&)> edit;
        bool layoutMoves, timingMoves;
    };
    const Case cases[] = {
        {"volume", [] (AppState& s) { s.tracks[1].volume = 0.2f; }, false, false},
        {"effect plug-in path", [] (AppState& s) { s.tracks[0].effects[0].pluginPath = "/p/B.vst3"; }, true, false},
        {"instrument", [] (AppState& s) { s.tracks[1].internalInstrumentId = "sfz"; }, true, false},
        {"tempo", [] (AppState& s) { s.project.bpm = 90.0; }, false, true},
        {"a note", [] (AppState& s) { s.contents[10].notesData.append (juce::var (new juce::DynamicObject())); }, false,
         true},
        {"note clip moved", [] (AppState& s) { s.contents[10].startBeat = 4.0; }, false, true},
        {"audio clip moved", [] (AppState& s) { s.contents[11].startBeat = 4.0; }, false, false},
    };
    // Taken once from the unedited base; the cases below are compared with these two values.
    const auto layout = base.pluginLayoutSignature();
    const auto timing = base.noteTimingSignature();
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so one edit does not add to the next.
        auto edited = base;
        // Deep copy of the notes, so the edit does not reach the base through the shared value.
        edited.contents[10].notesData = juce::JSON::parse (juce::JSON::toString (base.contents[10].notesData));
        c.edit (edited);
        EXPECT_EQ (edited.pluginLayoutSignature() != layout, c.layoutMoves) << c.what;
        EXPECT_EQ (edited.noteTimingSignature() != timing, c.timingMoves) << c.what;
    }
}

TEST (ShellStateListenerLog, TheSlowLineNamesEveryPhase)
{
    // The arguments are running times, and a phase is the difference of two neighbours: 12.5 to
    // 40.0 gives ui 27.5, and 40.3 to 50.1 gives publish 9.8. The total is the last less the
    // first.
    EXPECT_EQ (ShellStateListener::slowLine (0.0, 10.0, 12.5, 40.0, 40.3, 50.1),
               "[StateChanged] slow total: 50.1ms  sync:10.0 rebuildNotes:2.5 ui:27.5 clipArchive:0.3 publish:9.8");
}
