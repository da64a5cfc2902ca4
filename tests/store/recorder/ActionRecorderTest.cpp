/*
 * Exercises the recording of store actions into a JSON trace file and their replay into a store. A
 * trace starts with the state at the start of the recording, followed by the dispatched actions
 * that changed something; a background writer keeps the file current, and stopping saves it. For a
 * replay, the file is loaded first, then the initial state is restored and the actions are
 * dispatched in order. Entry counts in the tests therefore include one entry for the initial
 * state. The start-up tests also change the environment, the working folder and the log file,
 * which belong to the whole process and are put back afterwards.
 */
#include "store/recorder/ActionRecorder.h"
#include "Common/AppLog.h"
#include "store/StateStore.h"
#include "store/ActionKinds.h"
#include "store/StoreTestActions.h"
#include "store/codec/ActionJson.h"
#include "store/json/ProjectJson.h"
#include "store/recorder/AutoRecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <optional>
#include <string>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// The caller fixes the id and the uid, so the recorded action carries them and a replay creates an
// identical track. The comparison of whole states relies on that.
Action addTrack (juce::int64 id, const juce::String& uid, const juce::String& name)
{
    AddTrackAction a;
    a.insertIndex = -1;
    a.trackId = id;
    a.trackUid = uid;
    a.name = name;
    return withHead (a);
}

// Gives each test a temporary folder, a trace path inside it and a new store. Recorders are local
// to the test bodies, so they are destroyed, and have stopped writing, before TearDown deletes the
// folder.
class ActionRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile only looks for a free name and does not reserve it. The process
        // id and the random number keep test processes that run side by side from choosing the
        // same folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("ActionRecorderTest-" + juce::String (getpid()) + "-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                              "", false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        traceFile = folder.getChildFile ("trace.json");
    }

    void TearDown() override { folder.deleteRecursively(); }

    // A missing or unreadable file parses to a void var, and indexing that gives void again, which
    // converts to 0. Callers can therefore poll the count before the file exists.
    static juce::var readTrace (const juce::File& file) { return juce::JSON::parse (file.loadFileAsString()); }

    // Waits up to 5 s for the writer thread to have written this many entries.
    static int waitForEntries (const juce::File& file, int count)
    {
        for (int tries = 0; tries < 500 && (int)readTrace (file)["actionCount"] != count; ++tries)
            juce::Thread::sleep (10);
        // Reads the file once more instead of returning a plain yes or no, so after a timeout the
        // failing check shows the count that was reached.
        return (int)readTrace (file)["actionCount"];
    }

    // Writes a trace from the store's current state followed by the given {type, data} pairs.
    void writeTrace (const StateStore& from, const std::vector<std::pair<juce::String, juce::var>>& actions)
    {
        std::vector<ActionRecorder::TraceEntry> trace;
        // The state entry must come first, as in a real recording, because the replay starts from
        // it. The times are 0, since these tests do not depend on the recorded pace.
        trace.push_back ({ActionRecorder::initialStateType, appStateToVar (from.getState()), 0, 0});
        for (const auto& [type, data] : actions)
            trace.push_back ({type, data, 0, 0});
        ASSERT_TRUE (traceFile.replaceWithText (ActionRecorder::makeTraceText (trace)));
    }

    static juce::var bpmPayload (double value)
    {
        auto* object = new juce::DynamicObject();
        // The var made from this object takes over the raw pointer by reference counting, so
        // nothing here deletes it.
        object->setProperty ("bpm", value);
        return juce::var (object);
    }

    juce::File folder;
    juce::File traceFile;
    StateStore store;
};

TEST_F (ActionRecorderTest, RecordedTraceReplaysIntoAFreshStore)
{
    store.dispatch (bpm (100.0)); // before the recording: part of the initial state
    ActionRecorder recorder (store);
    ASSERT_TRUE (recorder.startRecording (traceFile));
    EXPECT_FALSE (recorder.startRecording (traceFile)) << "a second start must not restart the trace";

    // The track id is 2^52 + 1, far beyond 32 bits, so an id narrowed in the JSON would show up in
    // the state comparison at the end.
    const std::vector<Action> actions{
        bpm (130.0), addTrack (0x10000000000001, "0123456789abcdef0123456789abcdef", "Bass"), trackName (0, "Lead")};
    for (const auto& action : actions)
        store.dispatch (action);
    store.dispatch (bpm (130.0)); // changes nothing, so it is not recorded
    ASSERT_TRUE (recorder.stopRecording());
    EXPECT_FALSE (recorder.stopRecording());

    const auto text = traceFile.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto root = readTrace (traceFile);
    ASSERT_TRUE (root.isObject());
    // The order of the keys is checked by position, not just their presence.
    const auto keys = root.getDynamicObject()->getProperties();
    ASSERT_EQ (keys.size(), 4);
    EXPECT_EQ (keys.getName (0).toString(), "version");
    EXPECT_EQ (keys.getName (1).toString(), "recordedAt");
    EXPECT_EQ (keys.getName (2).toString(), "actionCount");
    EXPECT_EQ (keys.getName (3).toString(), "actions");
    EXPECT_EQ (root["version"].toString(), "1.0");
    // One initial state and three actions. The bpm sent before the start and the repeated 130 are
    // not counted.
    EXPECT_EQ ((int)root["actionCount"], 4);

    const auto* list = root["actions"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->size(), 4);
    EXPECT_EQ ((*list)[0]["type"].toString(), "__INITIAL_STATE__");
    EXPECT_EQ ((juce::int64) (*list)[0]["relativeTime"], 0);
    EXPECT_EQ (appStateFromVar ((*list)[0]["data"]).project.bpm, 100.0);
    // The trace is one entry ahead of the list of actions because of the initial state, so action
    // 0 is compared with element 1.
    for (size_t i = 0; i < actions.size(); ++i)
    {
        const auto& element = (*list)[(int)i + 1];
        const auto document = makeActionDocument (actions[i]);
        EXPECT_EQ (element["type"].toString(), document["type"].toString());
        // Compared as single-line text, because two juce::var objects with equal content but
        // different pointers do not compare equal.
        EXPECT_EQ (juce::JSON::toString (element["data"], true), juce::JSON::toString (document["data"], true));
        // Two actions can fall on the same clock reading, so a relative time of 0 is valid; the
        // time stamp depends on the clock and can only be checked for being positive.
        EXPECT_GE ((juce::int64)element["relativeTime"], 0);
        EXPECT_GT ((juce::int64)element["timestamp"], 0);
    }

    StateStore fresh;
    fresh.dispatch (bpm (77.0)); // leaves an undo entry the replay must clear
    ActionRecorder player (fresh);
    ASSERT_TRUE (player.loadFromFile (traceFile));
    EXPECT_EQ (player.getEntries().size(), 4u);
    int progressCalls = 0;
    player.replayWithProgress (0,
                               [&] (const Action&, int index, int count)
                               {
                                   // The index is the position in the trace, where the initial
                                   // state is 0. That entry is restored without a callback, so the
                                   // calls bring 1, 2 and 3 while the count stays 4.
                                   EXPECT_EQ (index, progressCalls + 1);
                                   EXPECT_EQ (count, 4);
                                   ++progressCalls;
                               });
    EXPECT_EQ (progressCalls, 3);
    EXPECT_TRUE (fresh.getState() == store.getState());
    // One undo entry for each of the three played actions. The entry left by the 77 bpm is gone,
    // and restoring the initial state adds none.
    EXPECT_EQ (fresh.getUndoCount(), 3u);
}

// An unknown type plays as the decoder's fallback (a deselect) and the replay
// goes on with the entries after it.
TEST_F (ActionRecorderTest, UnknownActionTypePlaysTheFallbackAndTheReplayGoesOn)
{
    writeTrace (store,
                {{"SetBpmAction", bpmPayload (140.0)}, {"NoSuchAction", {}}, {"SetBpmAction", bpmPayload (150.0)}});

    StateStore fresh;
    ActionRecorder player (fresh);
    ASSERT_TRUE (player.loadFromFile (traceFile));
    std::vector<juce::String> played;
    player.replayWithProgress (0, [&] (const Action& action, int, int) { played.push_back (getActionTypeName (action)); });
    EXPECT_EQ (played, (std::vector<juce::String> {"SetBpmAction", "DeselectAllAction", "SetBpmAction"}));
    EXPECT_EQ (fresh.getState().project.bpm, 150.0) << "the entry after the unknown one is played";

    // The log file is a setting for the whole process. It is put back after the two calls, or
    // later tests would log into a folder that has been deleted.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = folder.getChildFile ("app.log");
    Virodad::AppLog::setLogFile (log);
    EXPECT_TRUE (replayTraceAtStartup (player, traceFile));
    EXPECT_FALSE (replayTraceAtStartup (player, folder.getChildFile ("missing.json")));
    Virodad::AppLog::setLogFile (previousLog);

    const auto logText = log.loadFileAsString();
    // The log counts the initial state as the first of four, so the last action, which has index 3
    // in the callback, appears as 4/4.
    EXPECT_TRUE (logText.contains ("Replaying action 4/4"));
    EXPECT_FALSE (logText.contains ("unknown action type"));
    EXPECT_TRUE (logText.contains ("Action replay completed successfully"));
    EXPECT_TRUE (logText.contains ("Action replay failed - check file path: "));
}

// A new recording replaces the file at once, and the writer keeps that file
// current while it runs, so a run that ends without a stop leaves its trace.
TEST_F (ActionRecorderTest, ARecordingReplacesTheFileAndTheWriterKeepsItCurrent)
{
    ASSERT_TRUE (traceFile.replaceWithText ("earlier trace"));
    {
        ActionRecorder recorder (store);
        testing::internal::CaptureStdout();
        ASSERT_TRUE (recorder.startRecording (traceFile));
        const auto printed = juce::String (testing::internal::GetCapturedStdout());
        EXPECT_TRUE (printed.contains ("[ActionRecorder] Deleted existing file (if any)\n")) << printed;
        // Loading a missing file gives an empty string, so this holds whether the writer has
        // created the new file yet or not.
        EXPECT_NE (traceFile.loadFileAsString(), "earlier trace");
        store.dispatch (bpm (135.0));

        // The recording is still running here, so reaching two entries proves that the background
        // writer saved them and not the stop.
        EXPECT_EQ (waitForEntries (traceFile, 2), 2);
        EXPECT_FALSE (traceFile.getSiblingFile ("trace.json.recording").exists()) << "no file beside it";
        // Leaving the scope stops the recording and saves it.
    }
    EXPECT_EQ ((int)readTrace (traceFile)["actionCount"], 2);
}

TEST_F (ActionRecorderTest, LoadRejectsFilesThatAreNoTrace)
{
    writeTrace (store, {{"SetBpmAction", bpmPayload (140.0)}});
    ActionRecorder recorder (store);
    // Loads two entries first, so that the checks below can tell a loader that keeps its entries
    // from one that clears them.
    ASSERT_TRUE (recorder.loadFromFile (traceFile));

    const auto arrayFile = folder.getChildFile ("array.json");
    ASSERT_TRUE (arrayFile.replaceWithText ("[1, 2]"));
    EXPECT_FALSE (recorder.loadFromFile (arrayFile));
    EXPECT_EQ (recorder.getEntries().size(), 2u) << "a root that is no object keeps the entries";

    const auto noActions = folder.getChildFile ("object.json");
    ASSERT_TRUE (noActions.replaceWithText ("{\"version\": \"1.0\"}"));
    EXPECT_FALSE (recorder.loadFromFile (noActions));
    // An object without an actions list fails later than a root of the wrong kind: by then the
    // earlier entries have been dropped. After a failed load a caller cannot count on the old
    // trace still being there.
    EXPECT_TRUE (recorder.getEntries().empty());
}

TEST_F (ActionRecorderTest, DeeplyNestedTraceIsRejectedWithoutCrashing)
{
    writeTrace (store, {{"SetBpmAction", bpmPayload (140.0)}});
    ActionRecorder recorder (store);
    ASSERT_TRUE (recorder.loadFromFile (traceFile));

    // About 200 kB of brackets: enough to overflow the stack of a recursive parser.
    const auto deep = "{\"actions\": " + std::string (100000, '[') + std::string (100000, ']') + "}";
    const auto deepFile = folder.getChildFile ("deep.json");
    ASSERT_TRUE (deepFile.replaceWithText (juce::String (deep)));

    EXPECT_FALSE (recorder.loadFromFile (deepFile));
    EXPECT_EQ (recorder.getEntries().size(), 2u) << "a trace that cannot be read keeps the entries";
}

TEST_F (ActionRecorderTest, ReplayIntoTheRecordedStoreEnds)
{
    ActionRecorder recorder (store);
    ASSERT_TRUE (recorder.startRecording (traceFile));
    store.dispatch (bpm (125.0));
    store.dispatch (bpm (126.0));

    // Each replayed action is recorded again; the replay plays only the trace it started with.
    recorder.replay (0);
    // The initial state and two actions, plus the same two actions recorded again during the
    // replay, make 5. Restoring the initial state adds no entry of its own.
    EXPECT_EQ (recorder.getEntries().size(), 5u);
    ASSERT_TRUE (recorder.stopRecording());
}

// A save that cannot replace the file reports false and keeps the trace in memory.
TEST_F (ActionRecorderTest, AFailedSaveKeepsTheTraceInMemory)
{
    ActionRecorder recorder (store);
    ASSERT_TRUE (recorder.startRecording (traceFile));
    store.dispatch (bpm (111.0));
    // Waits until the writer has saved both entries, so that the file exists and can be deleted in
    // the next step.
    ASSERT_EQ (waitForEntries (traceFile, 2), 2);

    // A folder that is not empty where the trace should go: the save cannot replace it.
    ASSERT_TRUE (traceFile.deleteFile());
    // Creating a file also creates its missing parent folders, so the trace path itself becomes a
    // folder with something in it.
    ASSERT_TRUE (traceFile.getChildFile ("keep").create().wasOk());
    testing::internal::CaptureStdout();
    EXPECT_FALSE (recorder.stopRecording());
    const auto printed = juce::String (testing::internal::GetCapturedStdout());
    EXPECT_TRUE (printed.contains ("[ActionRecorder] ERROR: Failed to write file! Check permissions.")) << printed;

    EXPECT_TRUE (traceFile.isDirectory());
    const auto kept = recorder.getEntries();
    // The initial state is entry 0 and the bpm action entry 1, so the trace could still be saved
    // elsewhere after the failure.
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[1].type, "SetBpmAction");
}

// The start-up path: the variable, the recording in the working folder and the log lines.
class AutoRecordStartup : public ActionRecorderTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because it creates the folder that becomes the working
        // folder and holds the log.
        ActionRecorderTest::SetUp();
        previousFolder = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
        previousLog = Virodad::AppLog::getLogFile();
        Virodad::AppLog::setLogFile (folder.getChildFile ("app.log"));
        // The optional keeps an unset variable apart from an empty one. The difference matters
        // when it is restored, since an empty value also turns recording on.
        if (const auto* value = std::getenv (autoRecordVariable))
            previousValue = juce::String (value);
    }

    void TearDown() override
    {
        if (previousValue)
            setenv (autoRecordVariable, previousValue->toRawUTF8(), 1);
        else
            unsetenv (autoRecordVariable);
        // The log and the working folder are moved away before the base class deletes the folder
        // both of them pointed into.
        Virodad::AppLog::setLogFile (previousLog);
        previousFolder.setAsCurrentWorkingDirectory();
        ActionRecorderTest::TearDown();
    }

    juce::String logText() const { return folder.getChildFile ("app.log").loadFileAsString(); }

    juce::File previousFolder, previousLog;
    std::optional<juce::String> previousValue;
};

TEST_F (AutoRecordStartup, RequestedRecordingGoesToTheWorkingFolder)
{
    ASSERT_EQ (setenv (autoRecordVariable, "1", 1), 0);
    ActionRecorder recorder (store);
    ASSERT_TRUE (startAutoRecordingIfRequested (recorder));
    EXPECT_TRUE (recorder.isRecording());
    store.dispatch (bpm (99.0));
    ASSERT_TRUE (recorder.stopRecording());

    // The code under test builds this path from the working folder, which SetUp has set to the
    // test's own folder.
    const auto expected = folder.getChildFile ("virodad_actions.json");
    EXPECT_TRUE (logText().contains ("Action auto-recording enabled via VIRODAD_AUTO_RECORD_ACTIONS: "
                                     + expected.getFullPathName()))
        << logText();
    EXPECT_EQ ((int)readTrace (expected)["actionCount"], 2);
}

// Any value of the variable, "0" and "false" too, turns recording on; only an unset variable leaves it off.
TEST_F (AutoRecordStartup, OnlyAnUnsetVariableRecordsNothing)
{
    const auto trace = folder.getChildFile ("virodad_actions.json");
    for (const char* value : {"0", "false", ""})
    {
        ASSERT_EQ (setenv (autoRecordVariable, value, 1), 0);
        ActionRecorder recorder (store);
        EXPECT_TRUE (startAutoRecordingIfRequested (recorder)) << value;
        EXPECT_TRUE (recorder.isRecording()) << value;
        ASSERT_TRUE (recorder.stopRecording());
        // Nothing is dispatched, so the trace holds just the initial state. The recordings share
        // one file name, and the count stays at 1 because each start replaces the file.
        EXPECT_EQ ((int)readTrace (trace)["actionCount"], 1) << value;
    }
    // Removes the last recording, so that the final check can show that no file appears when the
    // variable is unset.
    ASSERT_TRUE (trace.deleteFile());

    ASSERT_EQ (unsetenv (autoRecordVariable), 0);
    ActionRecorder recorder (store);
    EXPECT_FALSE (startAutoRecordingIfRequested (recorder));
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_TRUE (
        logText().contains ("Action auto-recording disabled (set VIRODAD_AUTO_RECORD_ACTIONS=1 to enable)."));
    EXPECT_FALSE (trace.exists());
}

TEST (AutoRecordTest, VariableValues)
{
    // The decision is tested on values passed in directly, without touching the environment. No
    // value gives false, while an empty or blank text counts as set and gives true.
    const struct
    {
        std::optional<juce::String> value;
        bool requested;
    } cases[] = {
        {std::nullopt, false},      {juce::String(), true},         {juce::String ("  "), true},
        {juce::String ("0"), true}, {juce::String ("false"), true}, {juce::String ("FALSE"), true},
        {juce::String ("1"), true}, {juce::String ("true"), true},  {juce::String ("yes"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (VirodadStore::isAutoRecordRequested (c.value), c.requested) << c.value.value_or ("<unset>");
}
} // namespace

// Stopping wakes the waiting worker and joins it; a stop without a started
// worker does nothing, and the next recording starts a worker of its own
// that writes its file again.
TEST_F (ActionRecorderTest, AStoppedWorkerStartsAgainForTheNextRecording)
{
    ActionRecorder recorder (store);
    EXPECT_FALSE (recorder.stopRecording()) << "nothing ran";
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        // Each round has its own file, so a count of 2 left by an earlier round cannot satisfy the
        // wait.
        const auto target = folder.getChildFile ("trace" + juce::String (round) + ".json");
        ASSERT_TRUE (recorder.startRecording (target));
        // The tempo changes in each round, to 100, 101 and 102. A repeated value would change
        // nothing, so it would not be recorded and the count would stay at 1.
        store.dispatch (bpm (100.0 + round));
        EXPECT_EQ (waitForEntries (target, 2), 2) << "the worker runs";
        ASSERT_TRUE (recorder.stopRecording());
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_EQ ((int) readTrace (target)["actionCount"], 2);
    }
}
