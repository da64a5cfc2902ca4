#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/CloudSnapshotSamples.h"

#include "cloud/FakeCloudServer.h"
#include "cloud/FakeCollabServer.h"
#include "cloud/CloudHashes.h"
#include "cloud/collab/PrivateFiles.h"

#include "store/StateStore.h"
#include "store/StateNormalizer.h"
#include "store/actions/TrackActions.h"
#include "store/ActionKinds.h"
#include "store/json/ProjectJson.h"

#include "Common/AppLog.h"
#include "Common/SafeJson.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"
#include "support/WavWithIxml.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using Virodad::CloudProjectWorkflow;
using VirodadTest::FakeCloudServer;

namespace
{
constexpr const char* ownerToken = "owner-secret-token-1";
constexpr const char* editorToken = "editor-secret-token-2";

// One user's program: a store, its folders and the workflow, with what the shell would show recorded.
struct Member
{
    Member (const juce::File& base, const juce::String& name, VirodadTest::FakeCollabServer& collab, const juce::String& role,
            const juce::String& url, const juce::String& userToken)
        : folder (base.getChildFile (name)), token (userToken)
    {
        project.createDirectory();
        cache.createDirectory();
        CloudProjectWorkflow::Dependencies d;
        d.store = &store;
        d.socketFactory = collab.factory (name, role);
        d.baseUrl = [url] { return url; };
        d.sessionToken = [this] { return token; };
        d.sampleCache = [this] { return cache; };
        d.shareableRoots = [this] { return juce::Array<juce::File>{project}; };
        d.projectDocument = [this] { return juce::JSON::toString (VirodadStore::appStateToVar (store.getState()), true, 15); };
        d.localProjectTitle = [this] { return store.getState().projectTitle; };
        d.loadProjectFile = [this] (const juce::File& file, std::function<void()> done)
        {
            // As the loader does: the file is read and replaces the state.
            loadedFiles.push_back (file);
            juce::var document;
            ASSERT_TRUE (Virodad::parseJsonSafely (file.loadFileAsString(), document).wasOk());
            store.replaceState (VirodadStore::appStateFromVar (document), true);
            if (done)
                done();
        };
        d.setStatus = [this] (const juce::String& text) { statuses.add (text); };
        d.pushToast = [this] (const juce::String& text, juce::Colour colour) { toasts.add (text + "|" + colour.toDisplayString (true)); };
        d.flash = [this] { ++flashes; };
        d.showMessage = [this] (const juce::String& title, const juce::String& text) { messages.add (title + "|" + text); };
        d.showSaveAsDialog = [this] (const CloudProjectWorkflow::SaveAsFields& proposed,
                                     std::function<void (const CloudProjectWorkflow::SaveAsFields&)> onSave)
        {
            proposedName = proposed.name;
            onSave (chosenInDialog);
        };
        d.addRecentCloudProject = [this] (const juce::String& id, const juce::String& title) { recent.add (id + "|" + title); };
        d.nowMs = [this] { return clock; };
        workflow = std::make_unique<CloudProjectWorkflow> (std::move (d));
    }

    juce::String lastToast() const { return toasts.isEmpty() ? juce::String() : toasts[toasts.size() - 1]; }
    bool synced() const
    {
        auto* s = workflow->getSession();
        return s != nullptr && s->isActive() && s->getClient().getState() == VirodadCollab::ConnectionState::live && !s->isLoading()
               && !s->isResyncPending();
    }

    juce::File folder, project = folder.getChildFile ("Project"), cache = folder.getChildFile ("SampleCache");
    juce::String token;
    VirodadStore::StateStore store;
    std::unique_ptr<CloudProjectWorkflow> workflow;
    juce::StringArray statuses, toasts, messages, recent;
    juce::String proposedName;
    CloudProjectWorkflow::SaveAsFields chosenInDialog{"Band song", "demo take", "rock, live", true};
    std::vector<juce::File> loadedFiles;
    int flashes = 0;
    juce::int64 clock = 1000000;
};

VirodadStore::ContentState sampleClip (juce::int64 id, const juce::File& file)
{
    VirodadStore::ContentState clip;
    clip.id = id;
    clip.type = VirodadStore::ContentState::Type::Sample;
    clip.sampleFilePath = file.getFullPathName();
    clip.startBeat = 4.0 * static_cast<double> (id);
    clip.lengthBeats = 4.0;
    return clip;
}

class CloudProjectWorkflowTest : public ::testing::Test
{
protected:
    VirodadTest::TemporaryHome home;
    VirodadTest::FakeCloudStore cloud;
    FakeCloudServer rest{cloud.handler()};
    VirodadTest::FakeCollabServer collab;
    juce::File base = home.folder().getChildFile ("machines");
    Member owner{base, "owner", collab, "owner", rest.baseUrl(), ownerToken};
    Member editor{base, "ed", collab, "edit", rest.baseUrl(), editorToken};

    void expectNoTokenAnywhere()
    {
        EXPECT_TRUE (rest.tokenLeaks().isEmpty());
        const auto log = Virodad::AppLog::getLogFile().loadFileAsString();
        for (auto* t : {ownerToken, editorToken})
            EXPECT_FALSE (log.contains (t)) << t;
        for (auto* m : {&owner, &editor})
            for (const auto& s : m->statuses)
                EXPECT_FALSE (s.contains ("secret-token"));
    }
};
} // namespace

TEST (CloudProjectWorkflowRules, CollabAddressesAndPeerNames)
{
    const std::pair<const char*, const char*> addresses[] = {{"https://api.example.org/", "wss://api.example.org/"},
                                                             {"http://127.0.0.1:8080", "ws://127.0.0.1:8080"},
                                                             {"ftp://odd.example.org", "ftp://odd.example.org"}};
    for (const auto& [in, out] : addresses)
        EXPECT_EQ (CloudProjectWorkflow::collabAddressFor (in), out);

    EXPECT_EQ (CloudProjectWorkflow::peerDisplayName ({"c1", "u1", "mia@example.org", ""}), "mia");
    EXPECT_EQ (CloudProjectWorkflow::peerDisplayName ({"c1", "u1", "mia", ""}), "mia");
    EXPECT_EQ (CloudProjectWorkflow::peerDisplayName ({"c1", "u1", "", ""}), "u1");
}

// The whole road: a project with two samples saved to the cloud through the
// dialog, opened by a second user on a second store with its shareable sample
// fetched by hash, edited there and seen by the first, saved again.
TEST_F (CloudProjectWorkflowTest, SaveAsOpenAndEditAcrossTwoStores)
{
    const auto kick = owner.project.getChildFile ("kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("RIFF kick sample bytes"));
    const auto kickHash = Virodad::sha256HexOfFile (kick);
    // A file of the user's own outside every shared folder.
    const auto secret = home.folder().getChildFile ("private-notes.wav");
    ASSERT_TRUE (secret.replaceWithText ("PRIVATE diary bytes"));

    auto state = VirodadStore::makeDefaultAppState (2);
    state.projectTitle = "Local title";
    // Ids unlike the ones the store would make itself.
    for (auto [id, file] : {std::pair<juce::int64, juce::File>{9041, kick}, {77, secret}})
    {
        state.contents.emplace (id, sampleClip (id, file));
        state.tracks[id == 77 ? 1 : 0].contentIds.push_back (id);
    }
    // As a project file gives it: through its JSON form.
    owner.store.replaceState (VirodadStore::appStateFromVar (VirodadStore::appStateToVar (state)), true);

    owner.workflow->saveProjectToCloudAs();
    EXPECT_EQ (owner.proposedName, "Local title");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.toasts.contains ("Saved to cloud|FF4CAF50"); }));
    EXPECT_EQ (owner.workflow->cloudProjectId, "proj-1");
    EXPECT_EQ (owner.workflow->cloudProjectTitle, "Band song");
    EXPECT_EQ (owner.workflow->cloudProjectVisibility, "public");
    EXPECT_EQ (owner.workflow->cloudProjectTags, "rock, live");
    EXPECT_EQ (owner.recent, juce::StringArray ("proj-1|Band song"));
    EXPECT_TRUE (owner.statuses.contains ("Saved to cloud"));
    EXPECT_FALSE (owner.workflow->isSaveUnconfirmed());
    ASSERT_TRUE (collab.snapshotRefHash.isNotEmpty());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return cloud.keptPaths().contains ("/v1/assets/blob/" + kickHash); }));

    // The owner's own sync pass records the hash in its clip, as the snapshot carries it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            owner.clock += 2000;
            owner.workflow->tick();
            return owner.store.getState().contents.at (9041).sampleHash == kickHash;
        }));

    // The second user's machine has no copy of the sample.
    ASSERT_TRUE (kick.moveFileTo (owner.folder.getChildFile ("kick-moved.wav")));
    editor.workflow->openRecentCloudProject ("proj-1", "Band song");
    EXPECT_EQ (editor.recent, juce::StringArray ("proj-1|Band song"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.loadedFiles.size() == 1 && editor.synced(); }));
    EXPECT_TRUE (editor.statuses.contains ("Cloud: downloading 1 sample(s)..."));
    const auto& opened = editor.store.getState();
    ASSERT_EQ (opened.contents.count (9041), 1u);
    const juce::File fetched (opened.contents.at (9041).sampleFilePath);
    EXPECT_EQ (fetched, editor.cache.getChildFile (kickHash + ".wav"));
    EXPECT_EQ (fetched.loadFileAsString(), "RIFF kick sample bytes");
    EXPECT_TRUE (opened.contents.at (77).sampleHash.isEmpty());

    // The opened file: private, unguessable, not a shared temporary name.
    const auto openedFile = editor.loadedFiles.front();
    EXPECT_EQ (openedFile.getParentDirectory(), VirodadCollab::privateCloudFolder());
    EXPECT_FALSE (openedFile.getFileName().containsIgnoreCase ("harbinet"));
    EXPECT_GE (openedFile.getFileNameWithoutExtension().length(), 16 + 11);
    struct stat folderInfo{}, fileInfo{};
    ASSERT_EQ (stat (openedFile.getParentDirectory().getFullPathName().toRawUTF8(), &folderInfo), 0);
    ASSERT_EQ (stat (openedFile.getFullPathName().toRawUTF8(), &fileInfo), 0);
    EXPECT_EQ (folderInfo.st_mode & 0777, 0700u);
    EXPECT_EQ (fileInfo.st_mode & 0077, 0u);

    // An edit on the second store reaches the first.
    ASSERT_TRUE (editor.workflow->isCollabEditAllowed ("track/0"));
    editor.store.dispatch (VirodadStore::Action{VirodadStore::SetTrackVolumeAction{
        0, 0.31f, VirodadStore::makeActionUndoInfoFor<VirodadStore::SetTrackVolumeAction>()}});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return std::abs (owner.store.getState().tracks[0].volume - 0.31f) < 1.0e-6f; }));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return owner.workflow->getSession()->getLastSeq() == collab.seq && editor.workflow->getSession()->getLastSeq() == collab.seq; }));
    EXPECT_EQ (owner.workflow->getSession()->currentDocHash().docHashText(), editor.workflow->getSession()->currentDocHash().docHashText())
        << owner.workflow->getSession()->currentDocHash().partsText() << "\n" << editor.workflow->getSession()->currentDocHash().partsText();

    // A later save of the cloud project asks the running session for a new snapshot.
    const auto firstSnapshot = collab.snapshotRefHash;
    owner.toasts.clear();
    owner.workflow->saveProjectToCloud();
    EXPECT_EQ (owner.statuses[owner.statuses.size() - 1], "Saving to cloud...");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.toasts.contains ("Saved to cloud|FF4CAF50"); }));
    EXPECT_NE (collab.snapshotRefHash, firstSnapshot);

    // Sync passes on both sides never read the private file.
    for (int pass = 0; pass < 4; ++pass)
    {
        owner.clock += 2000;
        editor.clock += 2000;
        owner.workflow->tick();
        editor.workflow->tick();
        VirodadTest::pumpMessages (60);
    }
    for (const auto& request : rest.requests())
        EXPECT_FALSE (request.body.toString().contains ("PRIVATE diary")) << request.path;
    for (const auto& path : cloud.keptPaths())
        EXPECT_FALSE (path.contains (Virodad::sha256HexOfFile (secret))) << path;
    expectNoTokenAnywhere();
}

TEST_F (CloudProjectWorkflowTest, SignedOutNothingStarts)
{
    owner.token.clear();
    owner.workflow->startCloudCollab ("proj-9", true);
    EXPECT_EQ (owner.statuses, juce::StringArray ("Sign in to the cloud first"));
    EXPECT_EQ (owner.workflow->getSession(), nullptr);

    owner.workflow->saveProjectToCloud();
    owner.workflow->saveProjectToCloudAs();
    owner.workflow->openRecentCloudProject ("proj-9", "x");
    EXPECT_EQ (owner.messages.size(), 3);
    for (const auto& m : owner.messages)
        EXPECT_EQ (m, "Cloud|Sign in to your cloud account first.");
    EXPECT_TRUE (owner.workflow->cloudProjectId.isEmpty());
    EXPECT_EQ (rest.requestCount(), 0);
}

// Signed out during a session: the snapshot goes as the document stands and
// the sync passes neither hash, ask the blob store nor record anything.
TEST_F (CloudProjectWorkflowTest, SignedOutDuringASessionNoSampleIsHashedOrRecorded)
{
    const auto kick = owner.project.getChildFile ("kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("RIFF kick sample bytes"));
    auto state = VirodadStore::makeDefaultAppState (1);
    state.contents.emplace (5120, sampleClip (5120, kick));
    state.tracks[0].contentIds.push_back (5120);
    owner.store.replaceState (VirodadStore::appStateFromVar (VirodadStore::appStateToVar (state)), true);
    owner.workflow->saveProjectToCloudAs();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.toasts.contains ("Saved to cloud|FF4CAF50"); }));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return cloud.keptPaths().contains ("/v1/assets/blob/" + Virodad::sha256HexOfFile (kick)); }));
    VirodadTest::pumpMessages (20);

    owner.token.clear();
    const auto requestsBefore = rest.requestCount();
    auto* session = owner.workflow->getSession();
    ASSERT_TRUE (session != nullptr && session->isActive() && session->snapshotProvider);
    const auto document = juce::JSON::toString (VirodadStore::appStateToVar (owner.store.getState()), true, 15);
    EXPECT_EQ (session->snapshotProvider(), document) << "byte for byte";
    for (int pass = 0; pass < 3; ++pass)
    {
        owner.clock += 2000;
        owner.workflow->tick();
        VirodadTest::pumpMessages (40);
    }
    EXPECT_TRUE (owner.store.getState().contents.at (5120).sampleHash.isEmpty());
    EXPECT_EQ (rest.requestCount(), requestsBefore);
}

// A sign-in renewed during a session: the sync pass itself hands the asset
// client the new token, without waiting for the next snapshot.
TEST_F (CloudProjectWorkflowTest, ASyncPassAsksTheBlobStoreWithTheCurrentToken)
{
    const auto kick = owner.project.getChildFile ("kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("RIFF kick sample bytes"));
    auto state = VirodadStore::makeDefaultAppState (1);
    state.contents.emplace (5120, sampleClip (5120, kick));
    state.tracks[0].contentIds.push_back (5120);
    owner.store.replaceState (VirodadStore::appStateFromVar (VirodadStore::appStateToVar (state)), true);
    owner.workflow->saveProjectToCloudAs();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.toasts.contains ("Saved to cloud|FF4CAF50"); }));
    VirodadTest::pumpMessages (20);

    owner.token = "owner-secret-token-renewed";
    const auto snare = owner.project.getChildFile ("snare.wav");
    ASSERT_TRUE (snare.replaceWithText ("RIFF snare sample bytes"));
    const auto snareHash = Virodad::sha256HexOfFile (snare);
    auto withSnare = owner.store.getState();
    withSnare.contents.emplace (6200, sampleClip (6200, snare));
    withSnare.tracks[0].contentIds.push_back (6200);
    owner.store.replaceState (withSnare, true);
    const auto requestsBefore = rest.requestCount();

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            owner.clock += 2000;
            owner.workflow->tick();
            return owner.store.getState().contents.at (6200).sampleHash == snareHash;
        }));
    const auto requests = rest.requests();
    int asked = 0;
    for (size_t i = static_cast<size_t> (requestsBefore); i < requests.size(); ++i)
        if (requests[i].path == "/v1/assets/blob/" + snareHash)
        {
            ++asked;
            EXPECT_EQ (requests[i].header ("Authorization"), "Bearer owner-secret-token-renewed") << requests[i].verb;
        }
    EXPECT_GT (asked, 0);
}

TEST (CloudProjectWorkflowFailures, ARefusedCreateLeavesTheProjectLocal)
{
    VirodadTest::TemporaryHome home;
    FakeCloudServer rest{[] (const FakeCloudServer::Request&, int)
                         { return FakeCloudServer::Response::text (500, "{\"error\":\"quota exceeded\"}"); }};
    VirodadTest::FakeCollabServer collab;
    Member owner{home.folder(), "owner", collab, "owner", rest.baseUrl(), ownerToken};

    owner.workflow->createCloudProjectAndPublish ("Song", "private", {}, {});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.workflow->lastCloudError.isNotEmpty(); }));
    EXPECT_TRUE (owner.workflow->lastCloudError.contains ("quota exceeded"));
    EXPECT_TRUE (owner.statuses.contains ("Cloud create failed: " + owner.workflow->lastCloudError));
    EXPECT_EQ (owner.lastToast(), "Cloud save FAILED - " + owner.workflow->lastCloudError + "|FFFF0000");
    EXPECT_TRUE (owner.workflow->cloudProjectId.isEmpty());
    EXPECT_EQ (owner.workflow->getSession(), nullptr);
    EXPECT_EQ (collab.liveConnections(), 0);
}

TEST_F (CloudProjectWorkflowTest, AProjectWithoutSnapshotIsRefusedAndTheLocalOneKept)
{
    auto state = VirodadStore::makeDefaultAppState (3);
    owner.store.resetState (state);
    owner.workflow->openRecentCloudProject ("proj-empty", "Empty one");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !owner.messages.isEmpty(); }));
    EXPECT_TRUE (owner.messages[0].startsWith ("Open Cloud Project|This cloud project has no saved content yet"));
    EXPECT_TRUE (owner.messages[0].endsWith ("Open the local copy and use Save to Cloud again to re-upload it."));
    EXPECT_TRUE (owner.statuses.contains ("Cloud project has no saved content"));
    EXPECT_TRUE (owner.workflow->cloudProjectId.isEmpty());
    EXPECT_EQ (owner.workflow->cloudProjectTitle, "Empty one");
    EXPECT_FALSE (owner.workflow->getSession()->isActive());
    EXPECT_EQ (owner.store.getState().tracks.size(), 3u);
    EXPECT_TRUE (owner.loadedFiles.empty());
    EXPECT_EQ (owner.recent, juce::StringArray ("proj-empty|Empty one"));
}

// The session's events as the user sees them.
TEST_F (CloudProjectWorkflowTest, SessionEventsBecomeToastsAndTexts)
{
    owner.workflow->cloudProjectId = "proj-x";
    owner.workflow->startCloudCollab ("proj-x", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.synced() && owner.toasts.contains ("Saved to cloud|FF4CAF50"); }));
    auto& s = *owner.workflow->getSession();
    EXPECT_EQ (owner.statuses[owner.statuses.size() - 1], juce::String::fromUTF8 ("Cloud: live \xc2\xb7 1 user"));

    editor.workflow->openRecentCloudProject ("proj-x", "X");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.toasts.contains ("ed joined|FF808080"); }));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return owner.statuses[owner.statuses.size() - 1] == juce::String::fromUTF8 ("Cloud: live \xc2\xb7 2 users"); }));

    struct Case
    {
        std::function<void()> fire;
        const char* toast;
    };
    const Case cases[] = {
        {[&] { s.onSnapshotSizeWarning (12582912, 16777216); },
         "Cloud project at 75% of the sync size limit - consider removing unused samples|FFFFA500"},
        {[&] { s.onSnapshotSizeWarning (5, 0); }, "Cloud project at 500% of the sync size limit - consider removing unused samples|FFFFA500"},
        {[&] { s.onChatMessage ({"mia", "#00ff00", "", 0, false, {}}); }, "mia: sent an attachment|FF00FF00"},
        {[&] { s.onChatMessage ({"me", "00ff00", "own words", 0, true, {}}); }, nullptr},
        {[&] { s.onError ("x", "channel closed"); }, "Cloud error: channel closed|FFFF0000"},
        {[&] { s.onDivergence (7); }, "Sync divergence detected - re-syncing from the server...|FFFFA500"},
        {[&] { s.onTakeSynced (3); }, "Recorded take synced after reconnect|FF4CAF50"},
        {[&] { s.onEditConflict ("mia", "track/1"); }, "Edit conflict with mia - reverted|FFFFA500"},
        {[&] { s.onNewerVersion (true); }, "This shared project needs a newer Virodad version - view-only until you update.|FFFFA500"},
    };
    for (const auto& c : cases)
    {
        const auto before = owner.toasts.size();
        c.fire();
        if (c.toast == nullptr)
            EXPECT_EQ (owner.toasts.size(), before);
        else
            EXPECT_EQ (owner.lastToast(), c.toast);
    }
    EXPECT_EQ (owner.statuses[owner.statuses.size() - 1], "Cloud: view-only (update Virodad)");

    // Refused edits: one flash per 250 ms, one toast per 1500 ms; an empty holder spends no toast.
    owner.flashes = 0;
    const auto toastsBefore = owner.toasts.size();
    s.onUndoBlocked();
    owner.clock += 100;
    s.onUndoBlocked();
    EXPECT_EQ (owner.flashes, 1);
    EXPECT_EQ (owner.toasts.size(), toastsBefore + 1);
    owner.clock += 200;
    s.onUndoConflict();
    EXPECT_EQ (owner.flashes, 2);
    EXPECT_EQ (owner.toasts.size(), toastsBefore + 1);
    owner.clock += 1300;
    s.onEditBlocked ("track/0", {});
    EXPECT_EQ (owner.flashes, 3);
    EXPECT_EQ (owner.toasts.size(), toastsBefore + 1);
    s.onEditBlocked ("track/0", "mia");
    EXPECT_EQ (owner.lastToast(), "Locked by mia|FFE06C4F");

    // Leaving ends the session without a lost-connection toast.
    owner.toasts.clear();
    owner.workflow->leaveCloudCollab();
    VirodadTest::pumpMessages (50);
    EXPECT_FALSE (s.isActive());
    EXPECT_TRUE (owner.toasts.isEmpty());
    EXPECT_EQ (owner.statuses[owner.statuses.size() - 1], "Cloud: offline");
    EXPECT_EQ (owner.workflow->cloudBadgeState(), 0);
}

TEST_F (CloudProjectWorkflowTest, AnAfterLoadHookRunsOnlyForItsProject)
{
    int ran = 0;
    owner.workflow->cloudProjectId = "B";
    owner.workflow->armAfterLoadHook ("A", [&] { ++ran; });
    owner.workflow->runCollabAfterLoadHook();
    EXPECT_EQ (ran, 0);
    EXPECT_TRUE (Virodad::AppLog::getLogFile().loadFileAsString().contains (
        "Collab: dropping stale after-load hook (armed for A, ready is B)"));
    owner.workflow->armAfterLoadHook ("B", [&] { ++ran; });
    owner.workflow->runCollabAfterLoadHook();
    owner.workflow->runCollabAfterLoadHook();
    EXPECT_EQ (ran, 1);
}

TEST_F (CloudProjectWorkflowTest, AnExportBecomesThePreviewOfTheOpenCloudProject)
{
    const auto exported = owner.project.getChildFile ("latest.wav");
    {
        juce::AudioBuffer<float> silence (1, 441000);
        silence.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (exported), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    EXPECT_EQ (CloudProjectWorkflow::audioDurationMs (exported), 10000);

    // Not a cloud project: nothing is sent, nothing is said.
    owner.workflow->saveExportedMp3AsCloudPreview (exported);
    EXPECT_EQ (rest.requestCount(), 0);
    EXPECT_TRUE (owner.statuses.isEmpty());

    owner.workflow->cloudProjectId = "proj 1";
    owner.workflow->saveExportedMp3AsCloudPreview (exported);
    EXPECT_EQ (owner.statuses, juce::StringArray ("Uploading cloud preview..."));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.statuses.contains ("Cloud project preview saved"); }));
    const auto hash = Virodad::sha256HexOfFile (exported);
    juce::MemoryBlock record;
    ASSERT_TRUE (cloud.find ("/v1/projects/proj%201/preview", record));
    const auto preview = juce::JSON::parse (record.toString());
    EXPECT_EQ (preview["audio_hash"].toString(), hash);
    EXPECT_EQ (static_cast<int> (preview["audio_duration_ms"]), 10000);
    EXPECT_TRUE (cloud.keptPaths().contains ("/v1/assets/blob/" + hash));
}

// An export whose metadata chunk is unreadable is timed by its audio, read
// through the program's audio readers, for the preview the cloud keeps.
TEST_F (CloudProjectWorkflowTest, AnExportWithAnUnreadableIxmlChunkIsTimedByItsAudio)
{
    owner.workflow->cloudProjectId = "proj 1";
    int saved = 0;
    for (const auto& row : VirodadTest::unreadableIxmlChunks())
    {
        SCOPED_TRACE (row.what);
        const auto exported = owner.project.getChildFile (juce::String ("take ") + row.what + ".wav");
        const auto bytes = VirodadTest::wavWithIxml (row.bytes, 44100 * 3);
        ASSERT_TRUE (exported.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (CloudProjectWorkflow::audioDurationMs (exported), 3000);

        owner.workflow->saveExportedMp3AsCloudPreview (exported);
        ++saved;
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&]
            {
                int n = 0;
                for (const auto& status : owner.statuses)
                    n += status == "Cloud project preview saved" ? 1 : 0;
                return n == saved;
            }));
        juce::MemoryBlock record;
        ASSERT_TRUE (cloud.find ("/v1/projects/proj%201/preview", record));
        const auto preview = juce::JSON::parse (record.toString());
        EXPECT_EQ (preview["audio_hash"].toString(), Virodad::sha256HexOfFile (exported));
        EXPECT_EQ (static_cast<int> (preview["audio_duration_ms"]), 3000);
    }
}

// What a snapshot's samples need before it loads.
TEST (CloudSnapshotSamples, EachMissingHashIsFetchedOnceUnderItsFirstExtension)
{
    VirodadTest::TemporaryHome home;
    const auto here = home.folder().getChildFile ("here.wav");
    ASSERT_TRUE (here.replaceWithText ("local"));
    const auto inCache = home.folder().getChildFile ("cached.flac");
    ASSERT_TRUE (inCache.replaceWithText ("cached"));
    const juce::String missing = juce::String::repeatedString ("ab", 32), cached = juce::String::repeatedString ("cd", 32),
                       present = juce::String::repeatedString ("ef", 32);
    const auto object = [] (const juce::String& hash, const juce::String& path)
    { return "{\"sampleHash\":\"" + hash + "\",\"sampleFilePath\":" + juce::JSON::toString (path) + "}"; };
    const auto json = "{\"contents\":[" + object (missing, "/gone/a.aif") + "," + object (missing, "/gone/b.wav") + ",{\"nested\":["
                      + object (missing, "") + "]}," + object (cached, "/gone/c.wav") + "," + object (present, here.getFullPathName())
                      + "," + object ("../../etc/passwd", "/gone/d.wav") + "," + object (juce::String::repeatedString ("AB", 32), "x.wav")
                      + "]}";
    juce::var tree;
    ASSERT_TRUE (Virodad::parseJsonSafely (json, tree).wasOk());
    const auto pending = Virodad::planCloudSampleDownloads (tree, [&] (const juce::String& hash)
                                                            { return hash == cached ? inCache : juce::File(); });
    ASSERT_EQ (pending.size(), 1u);
    ASSERT_EQ (pending.count (missing), 1u);
    EXPECT_EQ (pending.at (missing).extension, ".aif");
    EXPECT_EQ (pending.at (missing).objects.size(), 3u);
    const auto* contents = tree["contents"].getArray();
    EXPECT_EQ ((*contents)[3]["sampleFilePath"].toString(), inCache.getFullPathName());
    EXPECT_EQ ((*contents)[4]["sampleFilePath"].toString(), here.getFullPathName());
    EXPECT_EQ ((*contents)[5]["sampleFilePath"].toString(), "/gone/d.wav");
}

TEST_F (CloudProjectWorkflowTest, PresenceIsSentWhenItChangesOrEveryTwoSeconds)
{
    owner.workflow->startCloudCollab ("proj-p", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.synced(); }));
    const auto presenceSent = [&]
    {
        int n = 0;
        for (const auto& text : collab.received)
            n += text.contains ("\"presence\"") ? 1 : 0;
        return n;
    };
    double beat = 1.0;
    const auto build = [&]
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("playhead", beat);
        return juce::var (o);
    };
    const auto step = [&] (int ms)
    {
        owner.clock += ms;
        owner.workflow->publishCollabPresence (build);
        VirodadTest::pumpMessages (5);
    };
    step (0);
    EXPECT_EQ (presenceSent(), 1);
    beat = 2.0;
    step (40); // within 66 ms of the last build: not even built
    EXPECT_EQ (presenceSent(), 1);
    step (40);
    EXPECT_EQ (presenceSent(), 2);
    for (int i = 0; i < 10; ++i)
        step (100); // unchanged: held back
    EXPECT_EQ (presenceSent(), 2);
    step (1000);
    EXPECT_EQ (presenceSent(), 3) << "an unchanged presence is repeated after 2 s";
}
