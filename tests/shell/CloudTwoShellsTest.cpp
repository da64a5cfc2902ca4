#include "ShellMaker.h"
#include "cloud/CloudHashes.h"
#include "cloud/FakeCloudServer.h"
#include "cloud/FakeCollabServer.h"
#include "cloud/LoopbackCollabRelay.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "cloud/collab/SharedDocHash.h"
#include "widgets/CollabIndicators.h"
#include "shell/ops/TakeRecorder.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <cstdlib>

// Two users' programs against the cloud's API and collaboration servers
// (fakes on this machine), each driven only by control commands: one saves
// its project to the cloud, the other opens it, both edit, and they agree.
namespace
{
using namespace VirodadTest::RoutedProjects;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A mono WAV of a constant level, unlike every sample the project shares.
void writeConstantWav (const juce::File& file, float level, int samples)
{
    juce::AudioBuffer<float> buffer (1, samples);
    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, level);
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
}

bool holds (const juce::MemoryBlock& body, const juce::MemoryBlock& part)
{
    const auto* begin = static_cast<const char*> (body.getData());
    const auto* from = static_cast<const char*> (part.getData());
    return std::search (begin, begin + body.getSize(), from, from + part.getSize()) != begin + body.getSize();
}

class CloudTwoShells : public VirodadTest::ShellHomeFixture
{
protected:
    VirodadTest::FakeCloudStore cloud;
    VirodadTest::FakeCloudServer rest{cloud.handler()};
    VirodadTest::FakeCollabServer collab;
    HostAudioProcessor engineA, engineB;
    juce::AudioDeviceManager devicesA, devicesB;
    std::unique_ptr<AppShell> a, b;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        setenv ("TAVLUNE_CLOUD_BASE_URL", rest.baseUrl().toRawUTF8(), 1);
        engineA.prepareToPlay (rate, 512);
        engineB.prepareToPlay (rate, 512);
        a = VirodadTest::makeShell (engineA, devicesA, true);
        b = VirodadTest::makeShell (engineB, devicesB, true);
        a->collabSocketFactory = collab.factory ("owner", "owner");
        b->collabSocketFactory = collab.factory ("ed", "edit");
    }

    void TearDown() override
    {
        // Their sessions end with the shells, before the servers they talk to.
        a.reset();
        b.reset();
        pumpMessages (20);
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
        ShellHomeFixture::TearDown();
    }

    static juce::var run (AppShell& shell, const juce::String& method, const juce::String& json = "{}")
    {
        return shell.executeControlCommand (method, juce::JSON::parse (json));
    }
    static bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }
    static juce::var status (AppShell& shell) { return run (shell, "collab.status")["data"]; }

    // Live, nothing unsent or unacknowledged, every numbered action applied.
    bool quiet (AppShell& shell)
    {
        const auto s = status (shell);
        return static_cast<bool> (s["active"]) && s["connectionState"].toString() == "live" && ! static_cast<bool> (s["syncing"])
               && static_cast<juce::int64> (s["serverSeq"]) == collab.seq;
    }
    bool bothQuiet()
    {
        return pumpMessagesUntil ([&] { return quiet (*a) && quiet (*b); }, 20000);
    }

    // A's project written by hand and opened as the user opens it.
    void openOnA (const juce::String& json)
    {
        const auto file = home.getChildFile ("Documents/Virodad/Songs/band.kelv");
        ASSERT_TRUE (file.replaceWithText (json));
        ASSERT_TRUE (ok (run (*a, "project.load", "{\"path\": " + juce::JSON::toString (file.getFullPathName()) + "}")));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return a->getStore().getState().filePath == file.getFullPathName(); }));
    }

    // A saves it as a cloud project, waits for its own record of the shared
    // sample's hash, and B opens it; both live and settled.
    void shareFromAToB()
    {
        ASSERT_TRUE (ok (run (*b, "cloud.setSessionToken", R"({"token": "tok-editor-2"})")));
        juce::String projectId;
        ASSERT_NO_FATAL_FAILURE (saveOnA (projectId));
        ASSERT_TRUE (ok (run (*b, "cloud.openProject", "{\"projectId\": \"" + projectId + "\"}")));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return b->getStore().getState().tracks.size() == 2 && quiet (*b); }, 20000))
            << juce::JSON::toString (status (*b));
    }

    void saveOnA (juce::String& projectId)
    {
        ASSERT_TRUE (ok (run (*a, "cloud.setSessionToken", R"({"token": "tok-owner-1"})")));
        ASSERT_TRUE (ok (run (*a, "cloud.saveAs", R"({"name": "Band", "visibility": "private"})")));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return quiet (*a) && ! static_cast<bool> (status (*a)["unconfirmedSave"]); }, 20000))
            << juce::JSON::toString (status (*a));
        // The upload put the shared sample's hash in the snapshot; A's own sync
        // pass (every two seconds) records it in A's clip too. Until then the
        // two documents differ in that hash.
        const auto sharedHash = Virodad::sha256HexOfFile (home.getChildFile ("Documents/Virodad/Songs/level.wav"));
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            const auto* shared = a->getStore().getState().findContent (900);
            return shared != nullptr && shared->sampleHash == sharedHash;
        }, 20000));
        projectId = status (*a)["projectId"].toString();
        ASSERT_TRUE (projectId.isNotEmpty());
    }
};

TEST_F (CloudTwoShells, OneSavesTheOtherOpensBothEditAndTheyAgree)
{
    // A's project, written by hand: ids the program would not pick, a shared
    // sample beside the file and a clip on a private file outside its folder.
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    const auto diary = home.getChildFile ("Private/diary.wav");
    ASSERT_TRUE (diary.getParentDirectory().createDirectory());
    ASSERT_NO_FATAL_FAILURE (writeConstantWav (diary, 0.123f, 4410));
    auto json = projectJson ({{9001, 1, 1.0f}, {7002, 1, 1.0f}});
    const auto second = json.lastIndexOf ("project:level.wav");
    ASSERT_GT (second, json.indexOf ("project:level.wav"));
    json = json.replaceSection (second, juce::String ("project:level.wav").length(), diary.getFullPathName());
    ASSERT_NO_FATAL_FAILURE (openOnA (json));
    ASSERT_EQ (a->getStore().getState().tracks.size(), 2u);

    // Without a session token nothing goes out.
    EXPECT_EQ (run (*a, "cloud.saveAs")["error"]["message"].toString(), "sign in first (cloud.setSessionToken)");
    EXPECT_EQ (run (*b, "cloud.openProject", "{}")["error"]["message"].toString(), "sign in first (cloud.setSessionToken)");
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());
    EXPECT_TRUE (a->getStore().getState().findContent (899)->sampleHash.isEmpty()) << "the private file has no hash";
    EXPECT_EQ (run (*b, "cloud.openProject", "{}")["error"]["message"].toString(), "projectId is required");
    EXPECT_EQ (b->getStore().getState().tracks[1].trackId, 7002);
    EXPECT_EQ (static_cast<int> (status (*a)["peers"]), 1);

    // Both edit, each through its own commands; each sees the other's edit.
    ASSERT_TRUE (ok (run (*a, "track.setName", R"({"trackIndex": 0, "name": "Lead from A"})")));
    ASSERT_TRUE (ok (run (*b, "track.setVolume", R"({"trackIndex": 1, "value": 0.3})")));
    ASSERT_TRUE (bothQuiet());
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return b->getStore().getState().tracks[0].name == "Lead from A"
               && std::abs (a->getStore().getState().tracks[1].volume - 0.3f) < 1.0e-6f;
    }));
    ASSERT_TRUE (bothQuiet());
    const auto hashA = status (*a)["docHash"].toString();
    EXPECT_TRUE (hashA.isNotEmpty());
    EXPECT_EQ (hashA, status (*b)["docHash"].toString());
    EXPECT_EQ (static_cast<int> (status (*a)["divergenceDetected"]), 0);
    EXPECT_EQ (static_cast<int> (status (*b)["divergenceDetected"]), 0);

    // A saves again; nothing private ever went up, nor any token in a request line.
    ASSERT_TRUE (ok (run (*a, "cloud.save")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! static_cast<bool> (status (*a)["unconfirmedSave"]); }, 20000));
    pumpMessages (50);
    juce::MemoryBlock diaryBytes;
    ASSERT_TRUE (diary.loadFileAsData (diaryBytes));
    // Past the header: the samples only this file holds.
    const juce::MemoryBlock diaryData (static_cast<const char*> (diaryBytes.getData()) + 64, 64);
    const auto diaryHash = Virodad::sha256HexOfFile (diary);
    for (const auto& request : rest.requests())
    {
        EXPECT_FALSE (holds (request.body, diaryData)) << request.path;
        EXPECT_FALSE (request.path.contains (diaryHash)) << request.path;
    }
    for (const auto& path : cloud.keptPaths())
        EXPECT_FALSE (path.contains (diaryHash)) << path;
    const auto sharedHash = Virodad::sha256HexOfFile (songs.getChildFile ("level.wav"));
    EXPECT_TRUE (cloud.keptPaths().contains ("/v1/assets/blob/" + sharedHash)) << cloud.keptPaths().joinIntoString (", ");
    EXPECT_TRUE (rest.tokenLeaks().isEmpty());
}

// The sweep a test client runs against two programs: every kind of action,
// one probe each, dispatched on A through its commands; afterwards both
// documents agree by the hash each reports, and B was told of no divergence.
// A take whose recording outlives the connection is kept: its notes are put
// into the take's clip while the program is offline and reach the other
// program once the connection is back.
TEST_F (CloudTwoShells, ATakeStoppedWhileOfflineKeepsItsNotesAndReachesTheOthers)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson (
        {{4411, 1, 1.0f}, {2742, 0, 1.0f, 0.0f, false, false, {0}, {1.0f}, false, R"(, "armed": true, "internalInstrumentId": "synth")"}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    const auto play = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            engineA.processBlock (buffer, none);
        }
        pumpMessages (5);
    };
    const auto key = [&] (const char* type)
    {
        const auto reply = run (*a, "test.midi.inject",
                                juce::String (R"({"type": ")") + type + R"(", "note": 64, "velocity": 100, "channel": 1})");
        ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    };
    // The instrument track held no clip before: the take's is the only one.
    const auto takeOn = [] (AppShell& shell) -> const VirodadStore::ContentState*
    {
        const auto& state = shell.getStore().getState();
        for (const auto id : state.tracks[1].contentIds)
            if (const auto* c = state.findContent (id); c != nullptr && c->type == VirodadStore::ContentState::Type::Notes)
                return c;
        return nullptr;
    };
    const auto notesIn = [] (const VirodadStore::ContentState* c)
    { return c != nullptr && c->notesData.getArray() != nullptr ? c->notesData.getArray()->size() : -1; };

    ASSERT_TRUE (ok (run (*a, "transport.setRecording", R"({"value": true})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { play (1); return a->getTakeRecorder().isActive() && takeOn (*a) != nullptr; }, 10000));
    play (20);
    key ("noteOn");
    play (40);
    key ("noteOff");
    play (20);

    collab.refuseConnections = true;
    collab.closeAll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status (*a)["connectionState"].toString() != "live"; }));
    ASSERT_TRUE (ok (run (*a, "transport.setRecording", R"({"value": false})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { play (1); return ! a->getTakeRecorder().isActive(); }, 10000));
    EXPECT_EQ (notesIn (takeOn (*a)), 1) << "the take is kept while offline";

    collab.refuseConnections = false;
    std::set<juce::String> toldA;
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        if (const auto* toasts = a->getCollabToasts())
            for (const auto& t : toasts->getToasts())
                toldA.insert (t.text);
        return notesIn (takeOn (*b)) == 1 && toldA.count ("Recorded take synced after reconnect") > 0;
    }, 30000)) << "and sent once live again";
}

// A tempo change while a collaborator records is refused with its own word; "collab.status" does not
// count it among the blocked edits (only refused edits of the document are).
TEST_F (CloudTwoShells, ATempoLockedByARecordingIsToldButNotCountedAsABlockedEdit)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson (
        {{5120, 1, 1.0f}, {3391, 0, 1.0f, 0.0f, false, false, {0}, {1.0f}, false, R"(, "armed": true, "internalInstrumentId": "synth")"}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());

    ASSERT_TRUE (ok (run (*a, "transport.setRecording", R"({"value": true})")));
    // B tries the tempo it already has until A's recording reaches it and the change is refused with word.
    const auto bpm = b->getStore().getState().project.bpm;
    const auto told = [&]
    {
        if (const auto* toasts = b->getCollabToasts())
            for (const auto& t : toasts->getToasts())
                if (t.text.startsWith ("Tempo is locked - ") && t.text.endsWith (" is recording"))
                    return true;
        return false;
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        run (*b, "transport.setTempo", "{\"bpm\": " + juce::String (bpm) + "}");
        return told();
    }, 10000));
    run (*b, "transport.setTempo", R"({"bpm": 97})");
    EXPECT_DOUBLE_EQ (b->getStore().getState().project.bpm, bpm);
    EXPECT_EQ (static_cast<int> (status (*b)["editBlocked"]), 0);
    ASSERT_TRUE (ok (run (*a, "transport.setRecording", R"({"value": false})")));
}

// "syncing" holds from an edit's send until the server has acknowledged it.
TEST_F (CloudTwoShells, StatusSaysSyncingUntilTheServerAcknowledgesAnEdit)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson ({{8123, 1, 1.0f}, {2461, 1, 1.0f}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());
    ASSERT_TRUE (bothQuiet());

    ASSERT_TRUE (ok (run (*a, "track.setVolume", R"({"trackIndex": 1, "value": 0.3})")));
    const auto right = status (*a);
    EXPECT_EQ (right["connectionState"].toString(), "live");
    EXPECT_TRUE (static_cast<bool> (right["syncing"])) << juce::JSON::toString (right);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return quiet (*a); }, 20000)) << juce::JSON::toString (status (*a));
    EXPECT_FALSE (static_cast<bool> (status (*a)["syncing"]));
}

TEST_F (CloudTwoShells, TheSweepOfEveryProbeLeavesBothProgramsEqual)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson ({{9001, 1, 1.0f}, {7002, 1, 1.0f}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());

    const int count = run (*a, "test.collab.sweepInfo")["data"]["count"];
    ASSERT_EQ (count, 201);
    int dispatched = 0;
    for (int index = 0; index < count; ++index)
    {
        const auto reply = run (*a, "test.collab.sweepDispatch", "{\"index\": " + juce::String (index) + ", \"contentId\": 900}");
        ASSERT_TRUE (ok (reply)) << index << juce::JSON::toString (reply);
        if (static_cast<bool> (reply["data"]["dispatched"]))
            ++dispatched;
        else
            EXPECT_TRUE (reply["data"]["skipReason"].toString().isNotEmpty()) << index;
        // A dispatched action goes out a moment later: settled and equal, within a few seconds.
        const auto agree = [&] { return quiet (*a) && quiet (*b) && status (*a)["docHash"] == status (*b)["docHash"]; };
        ASSERT_TRUE (pumpMessagesUntil (agree, 5000))
            << index << " " << juce::JSON::toString (reply["data"]) << "\n"
            << VirodadCollab::computeSharedDocHash (a->getStore().getState()).partsText() << "\n"
            << VirodadCollab::computeSharedDocHash (b->getStore().getState()).partsText();
    }
    EXPECT_GT (dispatched, 150);
    ASSERT_TRUE (bothQuiet());
    EXPECT_EQ (status (*a)["docHash"].toString(), status (*b)["docHash"].toString());
    EXPECT_EQ (static_cast<int> (status (*b)["divergenceDetected"]), 0);
    EXPECT_EQ (static_cast<int> (status (*a)["divergenceDetected"]), 0);
}

// The same two programs, their collaboration over real WebSocket connections
// on this computer (each program's own socket and worker thread).
class CloudTwoShellsOverLoopback : public CloudTwoShells
{
protected:
    std::unique_ptr<VirodadTest::LoopbackCollabRelay> relay;

    void SetUp() override
    {
        CloudTwoShells::SetUp();
        relay = std::make_unique<VirodadTest::LoopbackCollabRelay> (
            collab, std::map<juce::String, std::pair<juce::String, juce::String>>{{"tok-owner-1", {"owner", "owner"}},
                                                                                  {"tok-editor-2", {"ed", "edit"}}});
        a->collabSocketFactory = relay->realSocketsToRelay();
        b->collabSocketFactory = relay->realSocketsToRelay();
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        pumpMessages (20);
        relay.reset();
        pumpMessages (20);
        CloudTwoShells::TearDown();
    }
};

// A's fader drag (merged volume edits) is one step of A's collaborative
// history: A's undo takes the whole drag back on both programs, and B's later
// edit of another track stays.
TEST_F (CloudTwoShellsOverLoopback, AContinuingEditIsUndoneAsOneStepWhileTheOthersEditStays)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson ({{4411, 1, 1.0f}, {1923, 1, 1.0f}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());
    EXPECT_GE (relay->upgradedConnections(), 2) << "both programs came over the loopback sockets";

    const auto volume = [] (AppShell& shell, int track) { return shell.getStore().getState().tracks[(size_t) track].volume; };
    for (const auto* step : {"0.8", "0.7", "0.6"})
        ASSERT_TRUE (ok (run (*a, "track.setVolume", juce::String (R"({"trackIndex": 0, "value": )") + step + "}")));
    ASSERT_TRUE (bothQuiet());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (volume (*b, 0) - 0.6f) < 1.0e-6f; }));
    ASSERT_TRUE (ok (run (*b, "track.setVolume", R"({"trackIndex": 1, "value": 0.3})")));
    ASSERT_TRUE (bothQuiet());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (volume (*a, 1) - 0.3f) < 1.0e-6f; }));

    ASSERT_TRUE (a->performUndo());
    EXPECT_FLOAT_EQ (volume (*a, 0), 1.0f) << "the whole drag in one step";
    ASSERT_TRUE (bothQuiet());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (volume (*b, 0) - 1.0f) < 1.0e-6f; }));
    EXPECT_FLOAT_EQ (volume (*a, 1), 0.3f);
    EXPECT_FLOAT_EQ (volume (*b, 1), 0.3f);
    EXPECT_FALSE (a->performUndo()) << "nothing older in A's session";
    ASSERT_TRUE (bothQuiet());
    EXPECT_EQ (status (*a)["docHash"].toString(), status (*b)["docHash"].toString());
}

// The server drops both programs' connections: each tells its user the
// connection is lost, reconnects on its own and says so.
TEST_F (CloudTwoShellsOverLoopback, ADroppedConnectionIsToldAndComesBackByItself)
{
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson ({{6120, 1, 1.0f}, {3307, 1, 1.0f}})));
    ASSERT_NO_FATAL_FAILURE (shareFromAToB());
    const auto upgradedBefore = relay->upgradedConnections();

    collab.closeAll();
    std::set<juce::String> toldA, toldB;
    const auto note = [] (AppShell& shell, std::set<juce::String>& told)
    {
        if (const auto* toasts = shell.getCollabToasts())
            for (const auto& t : toasts->getToasts())
                told.insert (t.text);
    };
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        note (*a, toldA);
        note (*b, toldB);
        return toldA.count ("Reconnected") > 0 && toldB.count ("Reconnected") > 0;
    }, 20000));
    for (const auto* told : {&toldA, &toldB})
        EXPECT_EQ (told->count ("Connection lost - reconnecting..."), 1u);
    EXPECT_GE (relay->upgradedConnections(), upgradedBefore + 2) << "new sockets";
    ASSERT_TRUE (bothQuiet());
    ASSERT_TRUE (ok (run (*b, "track.setName", R"({"trackIndex": 1, "name": "After the drop"})")));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return a->getStore().getState().tracks[1].name == "After the drop"; }));
}

// The editor's program of the test below, run as a process of its own: it
// opens the shared project, waits for the owner's drag, edits another track,
// waits for the owner's undo and writes what it then holds. The hand-over
// folder, the relay's port and the project come in its environment; without
// them there is nothing to do.
class CloudEditorProcess : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
};

TEST_F (CloudEditorProcess, JoinsEditsAndReportsAfterTheOwnersUndo)
{
    const auto handover = juce::SystemStats::getEnvironmentVariable ("VIRODAD_COLLAB_HANDOVER", {});
    if (handover.isEmpty())
        GTEST_SKIP() << "run as the editor's process by CloudTwoShellsOverLoopback only";
    const juce::File folder (handover);
    engine.prepareToPlay (rate, 512);
    shell = VirodadTest::makeShell (engine, devices, true);
    shell->collabSocketFactory = VirodadTest::LoopbackCollabRelay::realSocketsToPort (
        juce::SystemStats::getEnvironmentVariable ("VIRODAD_COLLAB_PORT", {}).getIntValue());
    const auto run = [this] (const juce::String& method, const juce::String& json = "{}")
    { return shell->executeControlCommand (method, juce::JSON::parse (json)); };
    const auto live = [&]
    {
        const auto s = run ("collab.status")["data"];
        return static_cast<bool> (s["active"]) && s["connectionState"].toString() == "live" && ! static_cast<bool> (s["syncing"]);
    };
    const auto serverSeq = [&] { return static_cast<juce::int64> (run ("collab.status")["data"]["serverSeq"]); };
    const auto volume = [this] (int track) { return shell->getStore().getState().tracks[(size_t) track].volume; };

    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-editor-2"})")["ok"]));
    const auto project = juce::SystemStats::getEnvironmentVariable ("VIRODAD_COLLAB_PROJECT", {});
    ASSERT_TRUE (static_cast<bool> (run ("cloud.openProject", "{\"projectId\": " + juce::JSON::toString (project) + "}")["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 2 && live(); }, 30000));
    ASSERT_TRUE (folder.getChildFile ("joined").create());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (volume (0) - 0.6f) < 1.0e-6f; }, 30000));
    const auto before = serverSeq();
    ASSERT_TRUE (static_cast<bool> (run ("track.setVolume", R"({"trackIndex": 1, "value": 0.3})")["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return live() && serverSeq() > before; }, 30000));
    ASSERT_TRUE (folder.getChildFile ("edited").create());

    // The owner names the last sequence once its undo is acknowledged.
    const auto undone = folder.getChildFile ("undone");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return undone.existsAsFile() && undone.loadFileAsString().isNotEmpty(); }, 30000));
    const auto last = undone.loadFileAsString().getLargeIntValue();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return live() && serverSeq() >= last; }, 30000));

    auto* report = new juce::DynamicObject();
    report->setProperty ("volume0", volume (0));
    report->setProperty ("volume1", volume (1));
    report->setProperty ("docHash", run ("collab.status")["data"]["docHash"]);
    report->setProperty ("divergences", run ("collab.status")["data"]["divergenceDetected"]);
    const auto partial = folder.getChildFile ("report.part");
    ASSERT_TRUE (partial.replaceWithText (juce::JSON::toString (juce::var (report))));
    ASSERT_TRUE (partial.moveFileTo (folder.getChildFile ("report.json")));
}

// The two users' programs in two processes: the editor's is a child process
// with its own home, talking to the same servers over loopback sockets. A's
// fader drag is undone as one step on both, the editor's later edit stays.
TEST_F (CloudTwoShellsOverLoopback, AnEditorInAnotherProcessSeesTheOwnersDragUndoneAsOneStep)
{
    b.reset();
    const auto songs = home.getChildFile ("Documents/Virodad/Songs");
    ASSERT_TRUE (songs.createDirectory());
    writeLevelSample (songs);
    ASSERT_NO_FATAL_FAILURE (openOnA (projectJson ({{5302, 1, 1.0f}, {2816, 1, 1.0f}})));
    juce::String projectId;
    ASSERT_NO_FATAL_FAILURE (saveOnA (projectId));

    const auto folder = home.getChildFile ("handover");
    ASSERT_TRUE (folder.createDirectory());
    juce::StringPairArray environment;
    environment.set ("VIRODAD_COLLAB_HANDOVER", folder.getFullPathName());
    environment.set ("VIRODAD_COLLAB_PORT", juce::String (relay->getPort()));
    environment.set ("VIRODAD_COLLAB_PROJECT", projectId);
    const auto output = home.getChildFile ("editor.out");
    struct Child
    {
        pid_t pid;
        ~Child() { VirodadTest::waitChild (pid, 0); } // kills it when a step below failed
    } child{VirodadTest::startChild ({juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                       "--gtest_filter=CloudEditorProcess.JoinsEditsAndReportsAfterTheOwnersUndo"},
                                      output, environment, home.getChildFile ("editor.err"))};
    ASSERT_GT (child.pid, 0);
    const auto childSays = [&] { return output.loadFileAsString().getLastCharacters (3000); };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return folder.getChildFile ("joined").exists(); }, 60000)) << childSays();
    EXPECT_EQ (static_cast<int> (status (*a)["peers"]), 1);

    const auto volume = [] (AppShell& shell, int track) { return shell.getStore().getState().tracks[(size_t) track].volume; };
    for (const auto* step : {"0.8", "0.7", "0.6"})
        ASSERT_TRUE (ok (run (*a, "track.setVolume", juce::String (R"({"trackIndex": 0, "value": )") + step + "}")));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return folder.getChildFile ("edited").exists() && std::abs (volume (*a, 1) - 0.3f) < 1.0e-6f;
    }, 60000)) << childSays();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return quiet (*a); }, 20000));

    const auto seqBeforeUndo = collab.seq;
    ASSERT_TRUE (a->performUndo());
    EXPECT_FLOAT_EQ (volume (*a, 0), 1.0f) << "the whole drag in one step";
    EXPECT_FLOAT_EQ (volume (*a, 1), 0.3f);
    // Sent a moment later: numbered by the server, and acknowledged.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return collab.seq > seqBeforeUndo && quiet (*a); }, 20000));
    ASSERT_TRUE (folder.getChildFile ("undone").replaceWithText (juce::String (collab.seq)));

    const auto reportFile = folder.getChildFile ("report.json");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reportFile.existsAsFile(); }, 60000)) << childSays();
    const auto exit = VirodadTest::waitChild (child.pid, 30000);
    child.pid = -1;
    EXPECT_TRUE (exit.exited && exit.code == 0) << childSays();
    const auto report = juce::JSON::parse (reportFile.loadFileAsString());
    EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (report["volume0"])), 1.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (report["volume1"])), 0.3f);
    EXPECT_EQ (static_cast<int> (report["divergences"]), 0);
    EXPECT_EQ (report["docHash"].toString(), status (*a)["docHash"].toString());
    EXPECT_TRUE (report["docHash"].toString().isNotEmpty());
    EXPECT_FALSE (a->performUndo()) << "nothing older in A's session";
    EXPECT_GE (relay->upgradedConnections(), 2) << "both programs over the loopback sockets";
}
} // namespace
