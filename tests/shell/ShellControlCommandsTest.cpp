/*
 * Drives a whole application shell through control commands and checks the store, the engine's
 * output, the window and the log for the effects. One fixture gives each test a home folder, a
 * prepared engine and a shell, runs commands directly and renders blocks by hand to measure the
 * sound; its collaboration tests add fake servers that have to outlive the session. The other
 * fixture leaves engine and shell to each test, which mostly starts the real remote server and
 * reaches it from sockets or child processes. Commands from another thread or process wait for the
 * message loop, so the tests pump messages instead of blocking.
 */
#include "support/WatchedChild.h"
#include "Common/AppLog.h"
#include "cloud/FakeCloudServer.h"
#include "cloud/FakeCollabServer.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/PrivateFiles.h"
#include "store/StateStore.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "widgets/CollabIndicators.h"
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/MainToolbar.h"
#include "remote/ControlCommandBridge.h"
#include "remote/server/TlsCredentials.h"
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellFakes.h"
#include "support/FreePort.h"
#include "support/MessagePump.h"
#include "theme/AppearanceChoices.h"
#include "support/MouseEvents.h"
#include "support/RoutedProjects.h"
#include "shell/PreferencesFromMenu.h"

#include "engine/support/EngineBuilder.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "editors/PianoRollContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "dialogs/preferences/PreferencesDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Control commands reaching the running program: a project written by hand
// (ids unlike the program's own), opened from the user's folder, driven by
// commands and heard on the engine's output.
namespace
{
using namespace VirodadTest::RoutedProjects;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The square root of one half: the share of a centred track that reaches the left channel in the
// levels expected below.
constexpr float centre = 0.70710678f;

// The cloud's REST and collaboration fakes, with the program pointed at them
// for as long as they live.
struct CloudServers
{
    // The members are constructed before this body runs, so the REST fake already has its address.
    // The last argument overwrites a value set earlier in the environment.
    CloudServers() { setenv ("TAVLUNE_CLOUD_BASE_URL", rest.baseUrl().toRawUTF8(), 1); }
    // The body runs before the members are destroyed, so the variable is gone before the server it
    // names.
    ~CloudServers() { unsetenv ("TAVLUNE_CLOUD_BASE_URL"); }

    VirodadTest::FakeCloudStore cloud;
    // Has to stay declared after the store, whose handler it is built from; being destroyed first,
    // it also stops using that handler before the store goes.
    VirodadTest::FakeCloudServer rest{cloud.handler()};
    VirodadTest::FakeCollabServer collab;
};

// Gives each test a shell outside test mode by default; tests that need test-mode commands replace
// it. Device and audio callback play no part: the engine runs only when a test renders blocks
// itself.
class ShellControlCommands : public VirodadTest::ShellHomeFixture
{
protected:
    // A test-mode shell whose collaboration sockets reach the fake as the owner.
    void restartShellAsOwnerOn (CloudServers& servers)
    {
        // The old shell is destroyed first because both would use the same engine and device
        // manager. Assigning straight away would build the new one while the old one still lives.
        shell.reset();
        shell = VirodadTest::makeShell (engine, devices, true);
        // Set before a session can start, so the first socket already comes from the fake.
        shell->collabSocketFactory = servers.collab.factory ("owner", "owner");
    }

    // The shell refers to the engine and the device manager, so it is declared after them and
    // would be destroyed before them.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::File folder;

    void SetUp() override
    {
        // The base set-up comes first, since the settings and documents folders used by the shell
        // and the lines below belong to the test's home.
        ShellHomeFixture::SetUp();
        engine.prepareToPlay (rate, 512);
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (800, 600);
        folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        folder.createDirectory();
        // Puts the sample next to where the tests write their project files.
        writeLevelSample (folder);
    }

    void TearDown() override
    {
        // The shell goes while the engine and the home folder still exist, and the pump lets
        // messages it left behind run before the base class tears the home down.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }

    // Builds the object in code instead of JSON text, so no character in a path needs escaping.
    // The var takes over the reference-counted object.
    juce::var pathParams (const juce::File& file)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", file.getFullPathName());
        return juce::var (object);
    }

    // Waits for two things, because an accepted command does not mean a finished load: the
    // controller must have stopped loading and the store must name this file. Returns false when
    // the command is refused or the wait runs out.
    bool load (const juce::File& file)
    {
        const auto reply = shell->executeControlCommand ("project.load", pathParams (file));
        if (! static_cast<bool> (reply["ok"]))
            return false;
        return pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                               && shell->getStore().getState().filePath == file.getFullPathName(); });
    }

    // Plays from half a second in, renders 40 blocks of 512 samples and returns the left level of
    // the second half: 10240 samples starting at sample 10240. Skipping the first half keeps ramps
    // at the start of playback or after a fader change out of the result. The playing flag is
    // cleared again, so each call starts from the same state.
    float heardLeft()
    {
        {
            const Virodad::TransportMutationScope sanctioned;
            engine.positionSamples.store ((int64_t) (0.5 * rate));
            engine.playing.store (true);
        }
        const auto out = VirodadTest::renderBlocks (engine, 40, 512);
        {
            const Virodad::TransportMutationScope sanctioned;
            engine.playing.store (false);
        }
        return middleLevels (out, 20 * 512, 20 * 512).left;
    }
};

TEST_F (ShellControlCommands, CommandsChangeWhatIsHeard)
{
    const auto file = folder.getChildFile ("two.kelv");
    const TrackFile second {7002, 1, 1.0f};
    const TrackFile first {9001, 1, 1.0f};
    // The higher id is written second, so track 9001 has index 1 and 7002 index 0. Commands by id
    // therefore cannot pass by treating ids as positions or by sorted order.
    file.replaceWithText (projectJson ({second, first}));
    ASSERT_TRUE (load (file));
    // Two tracks at volume 1 play the same level sample, so their contributions add up to twice
    // the level, each scaled by the centre pan.
    EXPECT_NEAR (heardLeft(), 2 * sampleLevel * centre, 1.0e-3f);

    // Halves one track of the two, so the expected sum goes from 2 to 1 + 0.5 = 1.5.
    ASSERT_TRUE (static_cast<bool> (run ("track.setVolumeById", R"({"trackId": 9001, "value": 0.5})")["ok"]));
    pumpMessages (20);
    EXPECT_NEAR (heardLeft(), 1.5f * sampleLevel * centre, 1.0e-3f);

    // Sent without a value, the command flips the mute, as the undo label shows. With 7002 silent,
    // only the halved track's 0.5 remains.
    run ("track.setMute", R"({"trackId": 7002})");
    pumpMessages (20);
    EXPECT_NEAR (heardLeft(), 0.5f * sampleLevel * centre, 1.0e-3f);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Toggle mute");

    // a track made by a command goes with one undo
    const auto made = run ("track.create", R"({"type": "bus", "name": "Verb"})");
    ASSERT_TRUE (static_cast<bool> (made["ok"])) << juce::JSON::toString (made);
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 3u);
    ASSERT_TRUE (static_cast<bool> (run ("general.undo")["ok"]));
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 2u);
}

TEST_F (ShellControlCommands, AFailedLoadLeavesTheProjectPlaying)
{
    const auto file = folder.getChildFile ("one.kelv");
    file.replaceWithText (projectJson ({TrackFile {4242, 1, 1.0f}}));
    ASSERT_TRUE (load (file));
    const auto before = heardLeft();
    // Ensures there is sound to lose: with a silent project, the comparison after the failed load
    // would pass whatever happened.
    ASSERT_GT (before, 0.1f);

    const auto broken = folder.getChildFile ("broken.kelv");
    broken.replaceWithText ("{ this is not a project");
    const auto reply = shell->executeControlCommand ("project.load", pathParams (broken));
    EXPECT_EQ (reply["error"]["code"].toString(), "COMMAND_FAILED");
    // Lets anything the failed load may have posted run before the project is checked.
    pumpMessages (50);
    EXPECT_EQ (shell->getStore().getState().filePath, file.getFullPathName());
    EXPECT_NEAR (heardLeft(), before, 1.0e-4f);

    // outside the user's folders nothing is read or written
    const auto outside = home.getChildFile ("elsewhere.kelv");
    // An exact copy of a project that loads, so the refusal can come only from where the file
    // lies.
    file.copyFileTo (outside);
    EXPECT_EQ (shell->executeControlCommand ("project.load", pathParams (outside))["error"]["message"].toString(),
               "path is outside the allowed folders");
    EXPECT_EQ (shell->executeControlCommand ("project.save", pathParams (home.getChildFile ("saved.kelv")))["error"]["message"].toString(),
               "path is outside the allowed folders");

    // The "copy" folder does not exist yet; the save has to create it.
    const auto saved = folder.getChildFile ("copy/saved.kelv");
    const auto answer = shell->executeControlCommand ("project.save", pathParams (saved));
    ASSERT_TRUE (static_cast<bool> (answer["ok"])) << juce::JSON::toString (answer);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (answer["data"]["fileName"].toString(), "saved.kelv");
}

// A projects folder chosen in Preferences outside the documents folder takes
// saves and loads like the default one; its neighbours stay closed.
TEST_F (ShellControlCommands, TheChosenProjectsFolderTakesSavesAndLoads)
{
    const auto file = folder.getChildFile ("one.kelv");
    file.replaceWithText (projectJson ({TrackFile {4242, 1, 1.0f}}));
    ASSERT_TRUE (load (file));
    const auto chosen = home.getChildFile ("Music Projects");
    ASSERT_TRUE (chosen.createDirectory());
    shell->setProjectsFolder (chosen.getFullPathName(), false);

    const auto saved = chosen.getChildFile ("fresh.kelv");
    const auto answer = shell->executeControlCommand ("project.save", pathParams (saved));
    ASSERT_TRUE (static_cast<bool> (answer["ok"])) << juce::JSON::toString (answer);
    EXPECT_TRUE (saved.existsAsFile());
    const auto loaded = shell->executeControlCommand ("project.load", pathParams (saved));
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    // Checked with no pumping in between: a load run directly on the message thread has finished
    // by the time its reply is returned.
    EXPECT_EQ (shell->getStore().getState().filePath, saved.getFullPathName());

    // The file would lie in the parent of the chosen folder, so this shows that the permission
    // does not extend upwards.
    EXPECT_EQ (shell->executeControlCommand ("project.save", pathParams (home.getChildFile ("beside.kelv")))["error"]["message"].toString(),
               "path is outside the allowed folders");
}

TEST_F (ShellControlCommands, InstrumentCommandsReachTheEngineTrack)
{
    const auto file = folder.getChildFile ("inst.kelv");
    file.replaceWithText (projectJson ({TrackFile {5150, 1, 1.0f}, TrackFile {6160, 1, 1.0f}}));
    ASSERT_TRUE (load (file));

    const auto list = run ("internal.instrument.list")["data"];
    ASSERT_GT (static_cast<int> (list["count"]), 0);
    const auto id = list["instruments"][0]["id"].toString();

    // Asked before loading, so the success further down is due to the load and not to an
    // instrument the project came with.
    EXPECT_EQ (run ("internal.instrument.getState", R"({"trackId": 6160})")["error"]["code"].toString(), "NO_PLUGIN");
    const auto loaded = run ("internal.instrument.load", R"({"trackId": 6160, "instrumentId": ")" + id + R"("})");
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    // The result of the wait is not checked here; if the engine track never gets its instrument,
    // the state query that follows reports it.
    pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr && engine.getTrack (1)->builtInInstrument != nullptr; });
    const auto state = run ("internal.instrument.getState", R"({"trackId": 6160})");
    ASSERT_TRUE (static_cast<bool> (state["ok"])) << juce::JSON::toString (state);
    EXPECT_EQ (state["data"]["instrumentId"].toString(), id);
    // The command named the track by id 6160; the reply gives its position, the second track in
    // the file.
    EXPECT_EQ (state["data"]["trackIndex"], juce::var (1));

    // hosted plug-ins load only from the database; a plain path is never opened
    EXPECT_EQ (run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": "/tmp/not-listed.vst3"})")["error"]["code"].toString(), "NO_PLUGIN");
    // Track 0 still has no plug-in, so the refused path left nothing behind on it.
    EXPECT_EQ (run ("plugin.getParamCount", R"({"trackIndex": 0})")["error"]["code"].toString(), "NO_PLUGIN");
    EXPECT_EQ (run ("plugin.getPluginName", R"({"trackIndex": 1})")["data"]["name"].toString(), id);

    ASSERT_TRUE (static_cast<bool> (run ("automation.addLane", R"({"trackIndex": 0, "param": "volume"})")["ok"]));
    const auto& lanes = shell->getStore().getState().tracks[0].automationLanes;
    EXPECT_TRUE (std::any_of (lanes.begin(), lanes.end(), [] (const auto& lane) { return lane.parameterId == "volume"; }));

    run ("plugin.editor.setOpen", R"({"trackIndex": 1, "value": true})");
    EXPECT_EQ (run ("plugin.editor.getState")["data"]["instrumentEditorCount"], juce::var (1));
    run ("plugin.editor.setOpen", R"({"trackIndex": 1, "value": false})");
    EXPECT_EQ (run ("plugin.editor.getState")["data"]["instrumentEditorCount"], juce::var (0));
}

TEST_F (ShellControlCommands, AddLaneShowsTheTracksLaneUnderEitherSpelling)
{
    const auto file = folder.getChildFile ("lanes.kelv");
    file.replaceWithText (projectJson ({TrackFile {5150, 1, 1.0f}}));
    ASSERT_TRUE (load (file));
    auto& store = shell->getStore();
    // The track keeps its volume lane under the prefixed spelling, hidden.
    store.dispatch (VirodadStore::SetAutomationLaneEnabledAction {0, "track:volume", true, {}});
    // Enabling first creates the lane and disabling then hides it, so the track holds one lane
    // that is present but not shown.
    store.dispatch (VirodadStore::SetAutomationLaneEnabledAction {0, "track:volume", false, {}});

    ASSERT_TRUE (static_cast<bool> (run ("automation.addLane", R"({"trackIndex": 0, "param": "volume"})")["ok"]));
    const auto& lanes = store.getState().tracks[0].automationLanes;
    ASSERT_EQ (lanes.size(), 1u) << "the kept lane is shown, not a second, empty one";
    EXPECT_EQ (lanes[0].parameterId, "track:volume");
    EXPECT_TRUE (lanes[0].enabled);
}

TEST_F (ShellControlCommands, CapturesAreForTestModeOnly)
{
    const auto shot = home.getChildFile ("shots/window.png");
    juce::var params (new juce::DynamicObject());
    params.getDynamicObject()->setProperty ("path", shot.getFullPathName());
    // In normal mode the method is reported as unknown rather than forbidden, and the next check
    // makes sure no picture was written.
    EXPECT_EQ (shell->executeControlCommand ("ui.captureSurface", params)["error"]["code"].toString(), "METHOD_NOT_FOUND");
    EXPECT_FALSE (shot.exists());

    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (900, 640);
    const auto reply = shell->executeControlCommand ("ui.captureSurface", params);
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // The window was set to 900 by 640, and both the reply and the decoded image have to show that
    // size, so the file holds the whole window.
    EXPECT_EQ (reply["data"]["width"], juce::var (900));
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (image.getHeight(), 640);
    // the window paints its own background: nothing is left transparent
    EXPECT_EQ (image.getPixelAt (450, 320).getAlpha(), 255);
}

// Signing in is for test runs only; the status names the shared document's hash.
TEST_F (ShellControlCommands, TheGuiLoadIsTheRunningShellsOwn)
{
    // Each value in the reply is compared with what the shell itself reports, so the test does not
    // depend on the renderer or display of the machine it runs on.
    auto data = run ("ui.getGuiLoad")["data"];
    EXPECT_EQ (data["renderer"].toString(), shell->describeRenderer());
    EXPECT_EQ (static_cast<double> (data["displayRefreshHz"]), shell->currentDisplayRefreshRate());
    EXPECT_GT (static_cast<double> (data["displayRefreshHz"]), 0.0);
    EXPECT_GE (static_cast<int> (data["animationDivider"]), 1);
    EXPECT_EQ (static_cast<int> (data["glSwapInterval"]), 0) << "no OpenGL pacing without a context";
    // Tries both settings, so a reply with a fixed answer fails one of the rounds. The data is
    // fetched again each time because a reply is only a snapshot.
    for (const bool preferred : {true, false})
    {
        shell->settingsValues().gpuAcceleration = preferred;
        data = run ("ui.getGuiLoad")["data"];
        EXPECT_EQ (static_cast<bool> (data["gpuAccelerationPreferred"]), preferred);
        EXPECT_EQ (static_cast<bool> (data["gpuAccelerationThisRun"]), shell->isGpuAccelerationActiveThisRun());
        EXPECT_EQ (static_cast<bool> (data["gpuAccelerationThisRun"]), preferred) << "no forced choice, no fallback";
        EXPECT_FALSE (static_cast<bool> (data["gpuSessionFallback"]));
    }
}

TEST_F (ShellControlCommands, CloudCommandsSignInOnlyInTestModeAndReportTheDocument)
{
    // Hides the fixture's helper of the same name and does the same work.
    const auto run = [this] (const juce::String& method, const juce::String& json = "{}") {
        return shell->executeControlCommand (method, juce::JSON::parse (json));
    };
    // The normal-mode shell answers as if the method did not exist, whatever token is given.
    auto reply = run ("cloud.setSessionToken", R"({"token": "stolen"})");
    EXPECT_EQ (reply["error"]["message"].toString(), "Unsupported method: cloud.setSessionToken");
    // Here the method does exist in normal mode, but without a session it stops at the sign-in
    // check.
    EXPECT_EQ (run ("cloud.saveAs")["error"]["message"].toString(), "sign in first (cloud.setSessionToken)");

    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, true);
    reply = run ("cloud.setSessionToken", R"({"token": "tok-1"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    const auto before = run ("collab.status")["data"];
    EXPECT_FALSE (static_cast<bool> (before["active"]));
    EXPECT_TRUE (before["docHash"].toString().isNotEmpty());
    EXPECT_EQ (before["docHash"].toString(), shell->documentHashText());
    EXPECT_FALSE (before["docHash"].toString().startsWithChar ('0')) << "lower-case hexadecimal without leading zeros";
    EXPECT_TRUE (before["docHash"].toString().containsOnly ("0123456789abcdef"));
    ASSERT_TRUE (static_cast<bool> (run ("track.setName", R"({"trackIndex": 0, "name": "Renamed"})")["ok"]));
    // Renaming a track changes the document, so its hash has to differ from the one read before.
    // The comparison needs no known hash value.
    EXPECT_NE (run ("collab.status")["data"]["docHash"].toString(), before["docHash"].toString());
    // Both commands are recognised in test mode and signed in; they fail only for want of a
    // session or an open cloud project.
    EXPECT_EQ (run ("test.collab.injectDivergence")["error"]["message"].toString(), "no active collab session");
    EXPECT_EQ (run ("cloud.save")["error"]["message"].toString(), "no cloud project open (cloud.saveAs / cloud.openProject)");
}

// The cloud commands reach the shell's workflows: a project saved as a cloud
// project collaborates at once, saves again, and opens again from its snapshot
// through the project loader.
TEST_F (ShellControlCommands, CloudSaveAsSaveAndOpenRunTheWorkflows)
{
    // Created before the shell is restarted, so the new shell starts with the cloud address
    // already set and the socket factory has a server behind it.
    CloudServers servers;
    auto& collab = servers.collab;
    auto& rest = servers.rest;
    restartShellAsOwnerOn (servers);
    const auto run = [this] (const juce::String& method, const juce::String& json = "{}") {
        return shell->executeControlCommand (method, juce::JSON::parse (json));
    };
    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-shell-9"})")["ok"]));
    ASSERT_TRUE (static_cast<bool> (run ("track.setName", R"({"trackIndex": 0, "name": "Shared lead"})")["ok"]));

    auto reply = run ("cloud.saveAs", R"({"name": "Song", "visibility": "public"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // The save ends in several steps, so all of them are awaited: an active session, a live
    // connection, no unconfirmed save and a snapshot hash at the server. Without the last, the
    // next lines could take an empty hash as the first one.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        const auto status = run ("collab.status")["data"];
        return static_cast<bool> (status["active"]) && status["connectionState"].toString() == "live"
               && !static_cast<bool> (status["unconfirmedSave"]) && collab.snapshotRefHash.isNotEmpty();
    }));
    auto status = run ("collab.status")["data"];
    EXPECT_EQ (status["projectId"].toString(), "proj-1");
    EXPECT_EQ (status["role"].toString(), "owner");
    EXPECT_EQ (status["lastCloudError"].toString(), "");
    EXPECT_TRUE (shell->getStatusLabel().getText().startsWith ("Cloud: live"));

    // Kept as a copy, because the second save replaces the hash and a change from this value is
    // the sign that a new snapshot arrived.
    const auto firstSnapshot = collab.snapshotRefHash;
    ASSERT_TRUE (static_cast<bool> (run ("track.setName", R"({"trackIndex": 0, "name": "Shared lead 2"})")["ok"]));
    ASSERT_TRUE (static_cast<bool> (run ("cloud.save")["ok"]));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return collab.snapshotRefHash != firstSnapshot; }));
    // The new snapshot reaches the server before the shell has to know about it, so the
    // confirmation is awaited as well: the toast for the user and the cleared unconfirmed flag.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        const auto& toasts = shell->getCollabToasts()->getToasts();
        return std::any_of (toasts.begin(), toasts.end(), [] (const auto& t) { return t.text == "Saved to cloud"; })
               && !static_cast<bool> (run ("collab.status")["data"]["unconfirmedSave"]);
    }));

    // Opened again, the cloud copy comes through a private file and the project loader.
    ASSERT_TRUE (static_cast<bool> (run ("cloud.openProject", R"({"projectId": "proj-1"})")["ok"]));
    // Several conditions together mark the end of opening, since the file, the loaded tracks and
    // the session become ready at different times. The second name proves that the later snapshot
    // was opened, not the first.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        const auto& tracks = shell->getStore().getState().tracks;
        const auto status = run ("collab.status")["data"];
        return shell->findCloudProjects()->getCloudOpenTempFile().existsAsFile() && !tracks.empty() && tracks[0].name == "Shared lead 2"
               && static_cast<bool> (status["active"]) && status["connectionState"].toString() == "live" && !static_cast<bool> (status["syncing"]);
    }));
    EXPECT_TRUE (shell->getStore().getState().filePath.isEmpty()) << "a later local save asks for a file";
    const auto opened = shell->findCloudProjects()->getCloudOpenTempFile();
    EXPECT_EQ (opened.getParentDirectory(), VirodadCollab::privateCloudFolder());
    EXPECT_TRUE (opened.existsAsFile());
    // Neither the REST fake's leak record nor the application log may contain the session token.
    EXPECT_TRUE (rest.tokenLeaks().isEmpty());
    EXPECT_FALSE (Virodad::AppLog::getLogFile().loadFileAsString().contains ("tok-shell-9"));
    // The session ends with its shell, before the servers it talks to.
    shell.reset();
    // Leaves the fixture with a shell that has no session, which can outlive the local servers
    // until TearDown.
    shell = VirodadTest::makeShell (engine, devices, true);
}

// A collaborator joining the shell's live session shows over the arrangement:
// the pointer and playhead from its presence, the track it locked; leaving
// takes both away again.
TEST_F (ShellControlCommands, ACollaboratorsPointerAndLockShowOverTheArrangement)
{
    CloudServers servers;
    restartShellAsOwnerOn (servers);
    shell->setSize (1400, 800);
    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-overlay"})")["ok"]));
    ASSERT_TRUE (static_cast<bool> (run ("cloud.saveAs", R"({"name": "Together"})")["ok"]));
    // The peer joins only once the project is live and its first snapshot is stored, so there is a
    // document for it to join.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return run ("collab.status")["data"]["connectionState"].toString() == "live"
                                                 && servers.collab.snapshotRefHash.isNotEmpty(); }));

    // The shell's session ends before the servers it talks to, however the test ends.
    const juce::ScopeGuard endFirst{[this]
                                    {
                                        // Guards are destroyed in reverse order of declaration, so
                                        // this runs after the peer is gone but before the servers,
                                        // even when an ASSERT returns early from the test.
                                        shell.reset();
                                        shell = VirodadTest::makeShell (engine, devices, true);
                                    }};
    VirodadStore::StateStore peerStore;
    // The collaborator has a store of its own, so what the shell shows about it can only have
    // travelled through the fake server.
    VirodadCollab::CollabSession peer (peerStore, servers.collab.factory ("ed", "edit"));
    peer.start ("ws://127.0.0.1:9", "proj-1", "tok-ed", false);
    // The bytes C2 B7 are the UTF-8 form of the middle dot. The wait ends when the shell itself
    // counts two users, which means that it has seen the peer join.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStatusLabel().getText() == juce::CharPointer_UTF8 ("Cloud: live \xc2\xb7 2 users"); }))
        << shell->getStatusLabel().getText();

    peer.acquireHardLock ("track/0");
    peer.sendPresence (juce::JSON::parse (R"({"cursor": {"beat": 4.0, "track": 0}, "playhead": 2.5})"));
    const auto& overlay = shell->getArrangementPanel().getCollabOverlay();
    // The lock and the presence are separate messages, so the wait requires both before either is
    // examined.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return overlay.getRemoteCursors().size() == 1 && overlay.getLockOverlays().size() == 1; }));
    // Copied, since the overlay's list empties again when the peer leaves.
    const auto cursor = overlay.getRemoteCursors()[0];
    EXPECT_EQ (cursor.displayName, "ed");
    EXPECT_TRUE (cursor.hasCursor && cursor.hasPlayhead);
    EXPECT_DOUBLE_EQ (cursor.cursorBeat, 4.0);
    EXPECT_EQ (cursor.cursorTrack, 0);
    EXPECT_DOUBLE_EQ (cursor.playheadBeat, 2.5);
    const auto lock = overlay.getLockOverlays()[0];
    EXPECT_FALSE (lock.mine);
    EXPECT_FALSE (lock.isClip);
    EXPECT_EQ (lock.trackIndex, 0);
    // The shell's own edit of the locked track is refused and said so.
    EXPECT_FALSE (shell->findCloudProjects()->isCollabEditAllowed ("track/0"));
    const auto& toasts = shell->getCollabToasts()->getToasts();
    EXPECT_TRUE (std::any_of (toasts.begin(), toasts.end(), [] (const auto& t) { return t.text == "ed joined"; }));
    // This toast comes from the refused edit just above; the lock on its own is shown by the
    // overlay.
    EXPECT_TRUE (std::any_of (toasts.begin(), toasts.end(), [] (const auto& t) { return t.text == "Locked by ed"; }));

    // Only the peer's session is stopped. The shell stays live and has to remove the pointer and
    // the lock by itself.
    peer.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return overlay.getRemoteCursors().empty() && overlay.getLockOverlays().empty(); }));
}

// A clip a collaborator has locked is not edited from the piano roll: a
// click on its empty grid adds no note, on screen or in the project.
TEST_F (ShellControlCommands, APianoRollClickOnAClipAnotherUserLockedAddsNothing)
{
    CloudServers servers;
    restartShellAsOwnerOn (servers);
    shell->setSize (1400, 800);
    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-roll"})")["ok"]));
    // The clip and its note are made before the project is saved to the cloud, so they are part of
    // the shared document when the peer joins.
    auto reply = run ("content.create", R"({"trackIndex": 0, "type": "notes", "lengthBeats": 16})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // The id as text, since it is spliced into JSON parameters and also forms the lock's name,
    // such as "content/12" for id 12.
    const auto id = juce::String (static_cast<juce::int64> (reply["data"]["contentId"]));
    ASSERT_TRUE (static_cast<bool> (run ("content.notes.set", R"({"contentId": )" + id + R"(, "notes": [{"note": 60, "start": 4, "duration": 1}]})")["ok"]));
    ASSERT_TRUE (static_cast<bool> (run ("cloud.saveAs", R"({"name": "Locked clip"})")["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return run ("collab.status")["data"]["connectionState"].toString() == "live"
                                                 && servers.collab.snapshotRefHash.isNotEmpty(); }));
    const juce::ScopeGuard endFirst{[this]
                                    {
                                        shell.reset();
                                        shell = VirodadTest::makeShell (engine, devices, true);
                                    }};
    VirodadStore::StateStore peerStore;
    VirodadCollab::CollabSession peer (peerStore, servers.collab.factory ("ed", "edit"));
    peer.start ("ws://127.0.0.1:9", "proj-1", "tok-ed", false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStatusLabel().getText() == juce::CharPointer_UTF8 ("Cloud: live \xc2\xb7 2 users"); }))
        << shell->getStatusLabel().getText();
    peer.acquireHardLock ("content/" + id);
    // The lock has to be known to this shell before the click, or the note could be added
    // rightfully. The value 2 is what the shell reports while the peer holds it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getResourceLockState ("content/" + id) == 2; }))
        << shell->getResourceLockState ("content/" + id);

    ASSERT_TRUE (static_cast<bool> (run ("content.select", R"({"contentId": )" + id + "}")["ok"]));
    ASSERT_TRUE (static_cast<bool> (run ("ui.setBottomTab", R"({"name": "Content"})")["ok"]));
    pumpMessages (20);
    ASSERT_TRUE (static_cast<bool> (run ("ui.pianoRoll.focusNotes", R"({"contentId": )" + id + "}")["ok"]));
    auto& roll = shell->getPianoRoll().getRoll();
    // Shows that the roll displays the right clip, with its single note, before the click is
    // tried.
    ASSERT_EQ (roll.getNotes().size(), 1u);

    // A point in the middle of row 64 at beat 8.5. The only note is in row 60 from beat 4 to 5, so
    // the click cannot select or move it and would otherwise add one.
    const juce::Point<float> empty ((float) roll.xForBeat (8.5), (float) (roll.rowTop (64) + roll.rowBottom (64)) * 0.5f);
    roll.mouseDown (VirodadTest::mouseEventOn (roll, empty));
    roll.mouseUp (VirodadTest::mouseEventOn (roll, empty));
    pumpMessages (50);
    EXPECT_EQ (roll.getNotes().size(), 1u) << "no note appears on the locked clip";
    // The roll's own list could be right while the project has changed, so the stored notes are
    // counted through a command too.
    const auto notes = run ("content.notes.list", R"({"contentId": )" + id + "}");
    EXPECT_EQ (notes["data"]["notes"].size(), 1) << juce::JSON::toString (notes);
    peer.stop();
}

// While a session is live the store refuses its own undo: the shell's undo
// and redo step the session's history, and stopping the session gives the
// store's history back.
TEST_F (ShellControlCommands, UndoInALiveSessionStepsTheSessionsHistory)
{
    CloudServers servers;
    restartShellAsOwnerOn (servers);
    const auto run = [this] (const juce::String& method, const juce::String& json = "{}") {
        return shell->executeControlCommand (method, juce::JSON::parse (json));
    };
    const auto name = [this] { return shell->getStore().getState().tracks[0].name; };
    ASSERT_TRUE (static_cast<bool> (run ("cloud.setSessionToken", R"({"token": "tok-undo"})")["ok"]));
    // Done before the session starts, so this rename belongs to the store's history and must stay
    // out of reach of the session's undo.
    ASSERT_TRUE (static_cast<bool> (run ("track.setName", R"({"trackIndex": 0, "name": "Before"})")["ok"]));
    ASSERT_FALSE (shell->isCollabSessionActive());
    ASSERT_TRUE (static_cast<bool> (run ("cloud.saveAs", R"({"name": "Undo song"})")["ok"]));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        return shell->isCollabSessionActive() && run ("collab.status")["data"]["connectionState"].toString() == "live";
    }));
    EXPECT_FALSE (shell->canUndo()) << "the session's history starts empty";

    ASSERT_TRUE (static_cast<bool> (run ("track.setName", R"({"trackIndex": 0, "name": "During"})")["ok"]));
    ASSERT_TRUE (shell->canUndo());
    EXPECT_FALSE (shell->canRedo());
    // Takes back the one edit made during the session. The name returns to the value set before
    // it, not to the project's original one.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (name(), "Before");
    EXPECT_TRUE (shell->canRedo());
    // The earlier rename is still in the store's history, so a refusal here proves that undo does
    // not fall through to it.
    EXPECT_FALSE (shell->performUndo()) << "nothing older in the session";
    EXPECT_EQ (name(), "Before");
    ASSERT_TRUE (shell->performRedo());
    EXPECT_EQ (name(), "During");

    // Ends the session without replacing the shell, so the same store has to offer its own history
    // again.
    shell->stopCollabSession();
    EXPECT_FALSE (shell->isCollabSessionActive());
    EXPECT_FALSE (static_cast<bool> (run ("collab.status")["data"]["active"]));
    EXPECT_TRUE (shell->canUndo()) << "the store's own history again";
    // Only the session's name is ruled out here, because the store's history decides which earlier
    // value comes back.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_NE (name(), "During");
    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, true);
}

TEST_F (ShellControlCommands, InjectedMidiArrivesAsFromADevice)
{
    // Outside test mode the command is unknown, so a normal run cannot have MIDI injected through
    // it.
    EXPECT_EQ (run ("test.midi.inject", R"({"note": 60})")["error"]["code"].toString(), "METHOD_NOT_FOUND");
    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, true);
    // Empties the record first, so the count below covers only the message injected here.
    run ("test.midi.clear");
    const auto reply = run ("test.midi.inject", R"({"messages": [{"note": 64, "velocity": 90, "sourceName": "Keys", "sourcePort": 2}]})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    ASSERT_EQ (reply["data"]["count"], juce::var (1));
    EXPECT_EQ (reply["data"]["events"][0]["device"].toString(), "Keys");
    EXPECT_EQ (reply["data"]["events"][0]["port"], juce::var (2));
    EXPECT_EQ (reply["data"]["events"][0]["data1"], juce::var (64));
    EXPECT_EQ (reply["data"]["events"][0]["description"].toString(), "NoteOn ch=1 note=64 vel=90");
    EXPECT_TRUE (static_cast<bool> (run ("test.audio.getState")["ok"]));

    // The traffic's text is the engine's line for the message: CC 123 reads as a controller.
    run ("test.midi.clear");
    run ("test.midi.inject", R"({"messages": [{"type": "cc", "controller": 123, "value": 0, "channel": 3},
                                              {"type": "pitchBend", "value": 100, "channel": 2}]})");
    const auto captured = run ("test.midi.getCaptured");
    // A count of 2 also shows that the earlier note was cleared. The events come back in the order
    // in which they were sent.
    ASSERT_EQ (captured["data"]["count"], juce::var (2)) << juce::JSON::toString (captured);
    EXPECT_EQ (captured["data"]["events"][0]["description"].toString(), "CC ch=3 cc=123 value=0");
    EXPECT_EQ (captured["data"]["events"][1]["description"].toString(), "PitchWheel ch=2 value=100");
}

TEST_F (ShellControlCommands, ASeekClearsThePianoRollsLitKeys)
{
    auto& roll = shell->getPianoRoll().getRoll();
    // Lights the keys directly, without playing a note, so only the seek can put them out.
    roll.setKeyActive (60, true);
    roll.setKeyActive (64, true);
    ASSERT_EQ (roll.getActiveKeys().size(), 2u);
    ASSERT_TRUE (static_cast<bool> (run ("transport.setPosition", R"({"positionBeats": 8})")["ok"]));
    EXPECT_TRUE (roll.getActiveKeys().empty());
    // A refused seek moves nothing and leaves the keys as they are.
    roll.setKeyActive (67, true);
    EXPECT_FALSE (static_cast<bool> (run ("transport.setPosition", R"({"positionBeats": "x"})")["ok"]));
    EXPECT_EQ (roll.getActiveKeys(), std::vector<int> {67});
}

// The reference tone is the engine's; the command and the toolbar button
// switch the same tone, and the button shows what plays.
TEST_F (ShellControlCommands, TheTuningForkCommandAndButtonSwitchTheEnginesTone)
{
    auto& button = shell->getToolbar().tuningForkButton;
    ASSERT_TRUE (static_cast<bool> (run ("tuningFork.setActive", R"({"value": true})")["ok"]));
    EXPECT_TRUE (engine.testToneEnabled.load());
    EXPECT_TRUE (static_cast<bool> (run ("tuningFork.getState")["data"]["active"]));
    // The button follows the engine's tone through the message loop, so its state is read only
    // after pumping.
    pumpMessages (20);
    EXPECT_TRUE (button.getToggleState());

    // Already on: the tone's phase is not restarted.
    engine.testTonePhase.store (1.5);
    run ("tuningFork.setActive", R"({"value": true})");
    // The odd phase serves as a marker. No block is rendered in this test, so only a restart of
    // the tone could change it.
    EXPECT_DOUBLE_EQ (engine.testTonePhase.load(), 1.5);

    // A triggered click is delivered later as a message, which is why the engine is checked after
    // the pump.
    button.triggerClick();
    pumpMessages (20);
    EXPECT_FALSE (engine.testToneEnabled.load());
    EXPECT_FALSE (static_cast<bool> (run ("tuningFork.getState")["data"]["active"]));
    ASSERT_TRUE (static_cast<bool> (run ("tuningFork.toggle")["ok"]));
    EXPECT_TRUE (engine.testToneEnabled.load());
    EXPECT_DOUBLE_EQ (engine.testTonePhase.load(), 0.0) << "a fresh start";
}

TEST_F (ShellControlCommands, AServerThreadsCommandRunsOnTheMessageThread)
{
    juce::var reply;
    // The flag tells the pumping loop that the reply is written. The reply itself is read only
    // after the join, when the client thread can no longer touch it.
    std::atomic<bool> done {false};
    auto& host = *shell;
    std::thread client ([&]
    {
        // the shell's host is the control bridge's way in
        reply = Virodad::executeControlCommandOnMessageThread (*host.getControlHost(), "track.count", {});
        done = true;
    });
    // The client thread is blocked until this thread handles its command, so pumping has to come
    // before the join; joining first would leave each waiting for the other.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    client.join();
    EXPECT_EQ (reply["data"]["count"], juce::var (static_cast<int> (shell->getStore().getState().tracks.size())));
}

// A client's "project.load" is answered once the window's own load has ended,
// with the loaded project's information; the message thread runs on meanwhile.
TEST_F (ShellControlCommands, AClientsLoadIsAnsweredOnceTheProjectHasLoaded)
{
    // Gives the old project an undo step and unsaved changes, so the clean state checked after the
    // load is the load's doing.
    ASSERT_TRUE (static_cast<bool> (run ("track.create", R"({"type": "bus", "name": "Before"})")["ok"]));
    const auto file = folder.getChildFile ("answered.kelv");
    file.replaceWithText (projectJson ({TrackFile {7002, 1, 1.0f}, TrackFile {9001, 1, 1.0f}, TrackFile {5150, 1, 1.0f}}));

    juce::var reply;
    std::atomic<bool> done {false};
    // A plain bool is enough, because only this thread reads and writes it, inside the condition
    // of the wait.
    bool sawLoadWhileWaiting = false;
    std::thread client ([&]
    {
        reply = Virodad::executeControlCommandOnMessageThread (*shell->getControlHost(), "project.load", pathParams (file));
        done = true;
    });
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        // Remembers whether loading was ever seen while the client had no answer yet. A load that
        // blocked the message loop from start to end would never be caught here.
        sawLoadWhileWaiting = sawLoadWhileWaiting || (! done.load() && shell->getProjectController().isLoading());
        return done.load();
    }));
    client.join();
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_TRUE (sawLoadWhileWaiting) << "the window loads while the client waits";
    EXPECT_EQ (reply["data"]["path"].toString(), file.getFullPathName());
    EXPECT_EQ (reply["data"]["trackCount"], juce::var (3));
    EXPECT_FALSE (shell->getProjectController().isLoading());
    EXPECT_EQ (shell->getStore().getState().filePath, file.getFullPathName());
    const auto undo = run ("general.getUndoInfo")["data"];
    EXPECT_FALSE (static_cast<bool> (undo["canUndo"]));
    EXPECT_FALSE (static_cast<bool> (undo["isDirty"]));
    // Three tracks at volume 1 add up to three times the level, so the loaded project has reached
    // the engine and not just the store.
    EXPECT_NEAR (heardLeft(), 3 * sampleLevel * centre, 1.0e-3f) << "the loaded tracks play";

    // What cannot be read is answered with its error, the project kept.
    const auto broken = folder.getChildFile ("broken.kelv");
    broken.replaceWithText ("{ this is not a project");
    // Reset before the second thread starts; left at true, the next wait would end at once.
    done = false;
    std::thread second ([&]
    {
        reply = Virodad::executeControlCommandOnMessageThread (*shell->getControlHost(), "project.load", pathParams (broken));
        done = true;
    });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }));
    second.join();
    EXPECT_EQ (reply["error"]["code"].toString(), "COMMAND_FAILED");
    // The earlier project is still the open one after the failed load.
    EXPECT_EQ (shell->getStore().getState().filePath, file.getFullPathName());
}

// "project.save" writes each track's colour from the window's track colours.
TEST_F (ShellControlCommands, ASaveWritesTheTrackColoursOfTheWindow)
{
    const auto file = folder.getChildFile ("coloured.kelv");
    file.replaceWithText (projectJson ({TrackFile {4242, 1, 1.0f}, TrackFile {4343, 1, 1.0f}}));
    ASSERT_TRUE (load (file));
    const auto saved = folder.getChildFile ("coloured-copy.kelv");
    const auto answer = shell->executeControlCommand ("project.save", pathParams (saved));
    ASSERT_TRUE (static_cast<bool> (answer["ok"])) << juce::JSON::toString (answer);
    const auto document = juce::JSON::parse (saved.loadFileAsString());
    const auto& tracks = shell->getStore().getState().tracks;
    ASSERT_EQ (document["tracks"].size(), (int) tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        // The mask drops the alpha byte, as the file holds only red, green and blue.
        const auto want = Virodad::trackColourFor (tracks[i].customColor, tracks[i].colorIndex).getARGB() & 0xffffffu;
        // Leading zeros are restored by the padding: 0x00FF7F becomes "ff7f", then "00ff7f" and
        // finally "00FF7F".
        EXPECT_EQ (document["tracks"][(int) i]["color"].toString(), juce::String::toHexString ((int) want).paddedLeft ('0', 6).toUpperCase())
            << "track " << (int) i << " colour index " << tracks[i].colorIndex;
    }
}
} // namespace

namespace
{
// Adds nothing to the home folder set-up. Each test makes its own engine and shell, since the
// port, the mode and the moment the shell ends are what differs.
class ShellRemoteControl : public VirodadTest::ShellHomeFixture
{
};

TEST_F (ShellRemoteControl, RemoteAccessListensOnLoopbackAndStopsWithTheShell)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // a port range of this process's own, so parallel test runs do not meet
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    // The server may settle on a later port than the one asked for, so the real one is read from
    // the shell and has to lie within ten of the request.
    ASSERT_GE (port, wanted);
    ASSERT_LT (port, wanted + 10);
    juce::StreamingSocket client;
    EXPECT_TRUE (client.connect ("127.0.0.1", port, 1000));
    client.close();

    // Destroying the shell has to close the listening socket too: the same port that just accepted
    // a client must now refuse one.
    shell.reset();
    VirodadTest::pumpMessages (20);
    juce::StreamingSocket late;
    EXPECT_FALSE (late.connect ("127.0.0.1", port, 300));
}

// The preferences switch the running server: on starts it, a new port moves
// it, off stops it, each at once and without a restart of the program.
TEST_F (ShellRemoteControl, ThePreferencesStartMoveAndStopTheServer)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // Gives a port from 20000 to 39999. A counter of 123456789 leaves 16789 and so asks for 36789.
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, false);
    VirodadTest::pumpMessages (20);
    ASSERT_EQ (shell->getControlServerPort(), -1) << "remote control starts off";
    // Tries a real connection, so the port reported by the shell is checked against what the
    // system accepts.
    const auto listens = [] (int port)
    {
        juce::StreamingSocket client;
        return client.connect ("127.0.0.1", port, 500);
    };

    shell->setRemoteEnabled (true);
    const auto first = shell->getControlServerPort();
    ASSERT_GE (first, wanted);
    ASSERT_LT (first, wanted + 10);
    EXPECT_TRUE (listens (first));

    // Twenty further on, the accepted range of ten ports cannot overlap the first one, so the old
    // and the new port are surely different.
    const auto moved = wanted + 20;
    shell->setRemotePort (moved);
    const auto second = shell->getControlServerPort();
    ASSERT_GE (second, moved);
    ASSERT_LT (second, moved + 10);
    EXPECT_TRUE (listens (second));
    EXPECT_FALSE (listens (first)) << "the old port is let go";

    // The setting is off already. An equal port afterwards shows that the server still stands
    // where it was.
    shell->setRemoteAllowNetwork (false); // unchanged: nothing happens
    EXPECT_EQ (shell->getControlServerPort(), second);

    shell->setRemoteEnabled (false);
    EXPECT_EQ (shell->getControlServerPort(), -1);
    EXPECT_FALSE (listens (second));
}

TEST_F (ShellRemoteControl, AGeneratedPasswordIsStoredAndNeverLogged)
{
    // The log file is a process-wide setting, so the previous one is kept and put back before the
    // results are checked.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto logFile = home.getChildFile ("log.txt");
    Virodad::AppLog::setLogFile (logFile);
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    juce::String password;
    int port = -1;
    {
        // outside test mode a first start has to make one
        auto shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
        // Copied out before the shell ends, to be compared with what the next shell reads back.
        password = shell->getRemotePassword();
        port = shell->getControlServerPort();
    }
    VirodadTest::pumpMessages (20);
    {
        // A second shell in the same home must find the stored password. A newly generated one
        // would lock out clients that know the first.
        auto again = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
        EXPECT_EQ (again->getRemotePassword(), password) << "kept, not made anew";
    }
    VirodadTest::pumpMessages (20);
    Virodad::AppLog::setLogFile (previousLog);

    EXPECT_EQ (password.length(), 22);
    ASSERT_GE (port, wanted);
    const auto log = logFile.loadFileAsString();
    // Shows that the log was really written, without which the absence of the password from it
    // would prove nothing.
    EXPECT_TRUE (log.contains ("[WS CONTROL] HTTPS/WSS server started on port " + juce::String (port))) << log;
    EXPECT_FALSE (log.contains (password));
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains (password)) << "in the credential store only";
}

// A password saved earlier does not bind test mode's server: a local client
// gets in without one, and the server stays on this machine.
TEST_F (ShellRemoteControl, TestModeLetsLocalClientsInWithoutTheSavedPassword)
{
    // A short run of the interpreter that does nothing but import the module. If it cannot start,
    // hangs or fails, the test is skipped rather than failed.
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto logFile = home.getChildFile ("log.txt");
    Virodad::AppLog::setLogFile (logFile);
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    {
        // This shell only stores the settings: a password and permission for the network. Its
        // successor has to ignore both for its server while in test mode.
        auto first = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
        first->setRemotePassword ("saved secret 42");
        first->setRemoteAllowNetwork (true);
    }
    VirodadTest::pumpMessages (20);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    ASSERT_EQ (shell->getRemotePassword(), "saved secret 42") << "the saved password is kept";
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    // Makes sure that the certificate file handed to the client exists before the client starts.
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());

    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/no_password_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 30000));
    // A client that outlived the wait is ended here, so that reading its output cannot go on
    // waiting for it.
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
    shell.reset();
    VirodadTest::pumpMessages (20);
    Virodad::AppLog::setLogFile (previousLog);
    const auto log = logFile.loadFileAsString();
    // Network access was saved as allowed, yet the address in the log has to be the loopback one.
    EXPECT_TRUE (log.contains ("[WS CONTROL] listening on 127.0.0.1:" + juce::String (port))) << log;
}

// "ui.state" through the shell's own server, over TLS, to a standard
// WebSocket client trusting only the certificate the server made.
TEST_F (ShellRemoteControl, UiStateEventsReachASubscribedClient)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    // The server makes its credentials at the first connection; made here
    // first, so the client can be told to trust only this certificate.
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    const auto cert = folder.getChildFile ("control-cert.pem");

    // The client's commands wait for the message thread, so it runs while this one pumps.
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/ui_state_client.py");
    VirodadTest::WatchedChild client;
    // The client gets the port and the certificate on its command line. Both output streams are
    // collected, so its messages can be shown when the exit code is not 0.
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port), cert.getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Its few lines fit the pipe; read once it has ended.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 30000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
    // The client's commands have to leave their mark on the shell itself, not just produce events.
    EXPECT_FALSE (shell->isBrowserVisible()) << "shown by the panel command, hidden by the toggle";
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
}

// The monitor stream carries what the master puts out: a test tone rendered
// block by block arrives in a standard client's binary frames sample for sample.
TEST_F (ShellRemoteControl, MonitorFramesAreTheMasterOutputOfATone)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());

    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // 9600 frames at 48000 Hz are 200 ms, and two channels make 19200 floats.
    constexpr int wantedFloats = 2 * 9600; // 200 ms of stereo
    engine.prepareToPlay (rate, block);
    // The tone runs before the client connects, so the stream carries sound from its first frame.
    engine.startTestTone();

    const auto output = home.getChildFile ("monitor.bin");
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/monitor_stream_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName(), output.getFullPathName(),
                                juce::String (wantedFloats)},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    // This thread stands in for the audio device: blocks at about the real
    // rate, a stall of the loop owing at most 50 ms more (the tap's FIFO drops
    // what the pump has not taken yet).
    std::vector<float> rendered;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    auto lastMs = juce::Time::getMillisecondCounterHiRes();
    double owedFrames = 0.0;
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&]
    {
        const auto nowMs = juce::Time::getMillisecondCounterHiRes();
        // Elapsed time is turned into frames, and whole blocks are rendered from the balance. At
        // 48000 Hz, 10 ms owe 480 frames: one block of 256, with 224 carried over. The cap of 50
        // ms limits a late round to 2400 new frames.
        owedFrames += juce::jmin (nowMs - lastMs, 50.0) * rate / 1000.0;
        lastMs = nowMs;
        for (; owedFrames >= block; owedFrames -= block)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
            {
                // Stored interleaved, left before right, in the layout the stream uses, so that
                // the two can be compared directly.
                rendered.push_back (buffer.getSample (0, i));
                rendered.push_back (buffer.getSample (1, i));
            }
        }
        return ! client.isRunning();
    }, 30000));
    if (client.isRunning())
        client.kill();
    const auto log = client.readAllProcessOutput();
    ASSERT_EQ (client.getExitCode(), 0u) << log;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (output.loadFileAsData (bytes));
    // The client's file holds one line of JSON describing the format, a newline and then the raw
    // samples.
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* newline = std::find (begin, begin + bytes.getSize(), '\n');
    ASSERT_NE (newline, begin + bytes.getSize());
    const auto format = juce::JSON::parse (juce::String (begin, (size_t) (newline - begin)));
    EXPECT_EQ ((double) format["sampleRate"], rate);
    EXPECT_EQ ((int) format["channels"], 2);
    EXPECT_EQ (format["format"].toString(), "f32le-interleaved");
    // Counts the bytes after the newline: 19200 floats of four bytes are 76800. Checked before the
    // copy, so the copy cannot read past the data.
    ASSERT_EQ ((size_t) (begin + bytes.getSize() - newline - 1), (size_t) wantedFloats * sizeof (float));
    std::vector<float> received ((size_t) wantedFloats);
    // Copied instead of cast, because the samples start right after a text line of any length and
    // need not be aligned for floats.
    std::memcpy (received.data(), newline + 1, received.size() * sizeof (float));

    float peak = 0.0f;
    for (auto v : received)
        peak = juce::jmax (peak, std::abs (v));
    EXPECT_GT (peak, 0.1f) << "the tone, not silence";
    // The stream starts at some block; from there on it is the output itself.
    bool found = false;
    // Tries only block starts, 512 floats apart, as the stream begins at one of them. The match is
    // exact, with no tolerance, so a lost or repeated block or a changed sample is enough to fail
    // it.
    for (auto it = rendered.begin(); ! found && rendered.end() - it >= (std::ptrdiff_t) received.size(); it += 2 * block)
        found = std::equal (received.begin(), received.end(), it);
    EXPECT_TRUE (found) << "no run of the rendered output equals the stream";
}

// The browser interface in Chromium against the running program: the web
// folder found beside where it was started, the generated password, the
// program's own commands behind the page.
TEST_F (ShellRemoteControl, TheBrowserInterfaceDrivesTheRunningProgram)
{
    const auto source = juce::File (VIRODAD_SOURCE_DIR);
    const auto script = source.getChildFile ("tests/remote/browser/browser_remote.mjs");
    if (! juce::File ("/usr/bin/chromium").existsAsFile() || ! juce::File ("/usr/bin/node").existsAsFile()
        || ! source.getChildFile ("tests/remote/browser/node_modules/playwright-core").isDirectory())
        GTEST_SKIP() << "chromium, node or playwright-core (npm ci in tests/remote/browser) is missing";

    const auto started = home.getChildFile ("started");
    // The page's files are copied into the test's home, so the program is started from a folder
    // that holds nothing but them.
    ASSERT_TRUE (source.getChildFile ("remote/web").copyDirectoryTo (started.getChildFile ("web")));
    // Put back however the test ends.
    struct Restore
    {
        // Both values are taken when the object is made, which has to come before the working
        // directory and the log file are changed.
        juce::File folder = juce::File::getCurrentWorkingDirectory();
        juce::File log = Virodad::AppLog::getLogFile();
        ~Restore()
        {
            Virodad::AppLog::setLogFile (log);
            folder.setAsCurrentWorkingDirectory();
        }
    } restore;
    ASSERT_TRUE (started.setAsCurrentWorkingDirectory());
    const auto logFile = home.getChildFile ("log.txt");
    Virodad::AppLog::setLogFile (logFile);

    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    {
        // outside test mode, so the page has to sign in
        auto shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
        const auto port = shell->getControlServerPort();
        ASSERT_GE (port, wanted);
        const auto password = shell->getRemotePassword();
        ASSERT_GE (password.length(), 22);
        const auto folder = Virodad::settingsFile().getParentDirectory();
        ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());
        auto& host = *shell->getControlHost();
        // Adds tracks only until there are two, so it works whatever the new project starts with;
        // the ASSERT ends the loop if a command fails.
        while (shell->getStore().getState().tracks.size() < 2)
            ASSERT_TRUE (static_cast<bool> (Virodad::executeControlCommandOnMessageThread (host, "track.create", {})["ok"]));
        ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u) << "the page expects two tracks";

        VirodadTest::WatchedChild node;
        ASSERT_TRUE (node.start ({"/usr/bin/node", script.getFullPathName(), juce::String (port),
                                  folder.getChildFile ("control-cert.pem").getFullPathName(), password},
                                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // The page's commands wait for this thread's message loop.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! node.isRunning(); }, 90000));
        if (node.isRunning())
            node.kill();
        const auto output = node.readAllProcessOutput();
        EXPECT_EQ (node.getExitCode(), 0u) << output;
        // Read from the store after the browser has quit, so the fader move made on the page has
        // reached the project itself.
        EXPECT_NEAR (shell->getStore().getState().tracks[1].volume, 1.5f, 1e-6f) << "the second client's fader";
        EXPECT_TRUE (shell->getStore().getState().transport.playing) << "the page's Play";
        // The page left the transport running; it is stopped and the messages handled before the
        // shell is destroyed.
        Virodad::executeControlCommandOnMessageThread (host, "transport.stop", {});
        VirodadTest::pumpMessages (50);
        const auto log = logFile.loadFileAsString();
        EXPECT_FALSE (log.contains (password));
        EXPECT_TRUE (log.contains ("foreign Host or Origin")) << "the other origin was refused by the server";
    }
    VirodadTest::pumpMessages (20);
}

TEST_F (ShellRemoteControl, TheServerStartsAfterSetUpOnlyWhileTheShellAndItsSwitchRemain)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // A port known to be free, because the last check relies on nothing at all listening there.
    const auto wanted = VirodadTest::freeLoopbackPort();
    // Constructs the shell directly, with remote access requested, so the moment before the
    // message loop has run can be observed.
    const auto make = [&]
    {
        return std::make_unique<AppShell> (engine, devices, juce::String(), juce::String(), juce::String(), false,
                                           juce::String(), true, true, wanted, Virodad::GpuStartupOverride::none,
                                           juce::String());
    };
    auto shell = make();
    EXPECT_EQ (shell->getControlServerPort(), -1) << "not from inside the set-up";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getControlServerPort() != -1; }));
    EXPECT_GE (shell->getControlServerPort(), wanted);

    // Switched off before the posted start runs: nothing listens.
    shell = make();
    // Called before any message is pumped, so the posted start is still waiting and has to look at
    // the switch when it runs.
    shell->setRemoteEnabled (false);
    pumpMessages (200);
    EXPECT_EQ (shell->getControlServerPort(), -1);

    // Gone before it runs: the posted start finds no shell.
    shell = make();
    shell.reset();
    // Long enough for the posted start to be delivered. It must notice that its shell no longer
    // exists instead of using it.
    pumpMessages (200);
    juce::StreamingSocket client;
    EXPECT_FALSE (client.connect ("127.0.0.1", wanted, 300));
}

TEST_F (ShellRemoteControl, WithoutRemoteAccessNothingListens)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // The arguments for port and remote access are left at their defaults, which must not open a
    // server.
    auto shell = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (shell->getControlServerPort(), -1);
}
} // namespace

namespace
{
// The state topics reach a subscribed client: the tuning fork (the engine's,
// not the store's) from its commands and the toolbar's menu, a track's volume
// from a command; a topic nobody subscribed is not sent.
TEST_F (ShellRemoteControl, StateTopicsFollowTheTuningForkAndTheMixer)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    // Makes sure that a track 0 exists, since the client renames it and the loop below reads its
    // name.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("track.create", juce::JSON::parse (R"({"type": "audio"})"))["ok"]));
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    const auto cert = folder.getChildFile ("control-cert.pem");

    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/state_topics_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port), cert.getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    bool picked = false;
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        // The track's new name is the client's cue: once it is ready, it renames the track and the
        // test then makes the menu choice. The flag lets that happen only once, though the
        // condition is evaluated many times.
        if (! picked && shell->getStore().getState().tracks[0].name == "pick 432")
        {
            picked = true;
            shell->applyTuningMenuChoice (2);
        }
        return ! client.isRunning();
    }, 30000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
    EXPECT_TRUE (picked) << output;
    // The menu's choice 2 sets the tone to 432 Hz, read from the engine because the tuning fork is
    // not kept in the store.
    EXPECT_DOUBLE_EQ (engine.testToneFrequency.load(), 432.0);
}
} // namespace

namespace
{
// MIDI arriving as from a device reaches a client subscribed to "midi.input".
TEST_F (ShellRemoteControl, IncomingMidiReachesASubscribedClient)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());
    const auto cert = folder.getChildFile ("control-cert.pem");

    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/midi_input_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port), cert.getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // The client decides by its exit code whether the messages arrived; this side only keeps the
    // loop running so its commands and the events get through.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 30000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
}

// A password typed in the Preferences window's remote page signs clients in
// on the running server at once, and no other one does.
TEST_F (ShellRemoteControl, APasswordChangedInThePreferencesTakesEffectOnTheRunningServer)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    // The server is already running when the password changes below, and it is not restarted in
    // between.
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());

    // Both parts of the result stay in scope, so the window is kept to the end of the test along
    // with the page inside it.
    auto [window, prefs] = VirodadTest::openPreferencesFromMenu (*shell, "remoteBrowserUi");
    ASSERT_NE (prefs, nullptr);
    auto* row = prefs->findRow<Virodad::PreferenceRows::WebServerPasswordPropertyComponent>();
    ASSERT_NE (row, nullptr);
    const juce::String password ("harbour-lights-47");
    // Set without a notification, so nothing happens until the commit on the next line, the step
    // that takes the text over.
    row->getEditor().setText (password, juce::dontSendNotification);
    row->commitEditorText();
    VirodadTest::pumpMessages (10);
    ASSERT_EQ (shell->getRemotePassword(), password);

    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/password_change_client.py");
    VirodadTest::WatchedChild client;
    // The client is handed the new password as its last argument.
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName(), password},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! client.isRunning(); }, 30000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_EQ (client.getExitCode(), 0u) << output;
    // The exit code alone could come from a script that left early; the last line shows that it
    // reached its end.
    EXPECT_TRUE (output.trim().endsWith ("done")) << output;
}
} // namespace

namespace
{
// A seek from a control client resyncs the engine as any jump does: the next
// block takes the position-jump flag.
TEST_F (ShellControlCommands, ASeekAsksTheEngineToResyncAtTheNewPosition)
{
    // Cleared first, since the flag may still be set from earlier and would then pass without the
    // seek.
    engine.positionJumpRequested.store (false);
    ASSERT_TRUE (static_cast<bool> (run ("transport.setPosition", R"({"positionBeats": 8})")["ok"]));
    EXPECT_TRUE (engine.positionJumpRequested.load());
    // The expected time comes from the project's own tempo map. At a steady 120 BPM, 8 beats are 4
    // s, which at 48000 Hz is sample 192000.
    const auto seconds = shell->getStore().getState().project.buildTempoMap().beatToSeconds (8.0);
    EXPECT_EQ (engine.positionSamples.load(), std::llround (seconds * engine.getEngineSampleRate()));

    // A refused seek asks for nothing.
    engine.positionJumpRequested.store (false);
    EXPECT_FALSE (static_cast<bool> (run ("transport.setPosition", R"({"positionSeconds": "x"})")["ok"]));
    EXPECT_FALSE (engine.positionJumpRequested.load());
}
} // namespace
