/*
 * Puts owner and editor sessions, each on its own store, against an in-process fake server and
 * checks that refusals, locks, undo, checkpoints and resyncs leave both documents with the same
 * hash. An edit is dispatched to a store, the session refuses it or sends it, the message loop is
 * pumped until the server's sequence number has reached both sides, and the results are compared.
 * The fixture lets the owner publish a snapshot before the editor joins, so the editor's document
 * has to come from it. Tests that need exact timing drop the server, use sockets that send nothing
 * and feed protocol text straight into the client, holding back downloads to complete them later.
 * The scope tests need no session and check how an action maps to a lock scope and a track index.
 */
#include "cloud/FakeCollabServer.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/CollabScopes.h"
#include "cloud/collab/PrivateFiles.h"

#include "store/ActionKinds.h"
#include "store/StateNormalizer.h"
#include "store/StateStore.h"
#include "store/codec/ActionJson.h"
#include "store/json/ProjectJson.h"
#include "store/dispatch/ActionProbes.h"
#include "store/dispatch/TypedDispatch.h"

#include "Common/AppLog.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace VirodadCollab;
using namespace VirodadStore;

namespace
{
// Serves only as the front part of the address a session builds. The fixture's sockets come from
// the fake server's factory, which is handed to each session, and the server keeps the built
// addresses in its list for tests to read.
constexpr const char* base = "ws://127.0.0.1:9";

// One participant: a store, the session working on it and a record of what that session reported.
// The callbacks capture this object's address, so a Member has to stay where it was built; a
// copied or moved one would still report into the old object.
struct Member
{
    Member (VirodadTest::FakeCollabServer& server, const juce::String& user, const juce::String& role)
        : session (store, server.factory (user, role))
    {
        session.onSynced = [this] { ++syncs; };
        // Reads "scope|holder", for example "track/2|owner". A refusal that no lock caused has
        // both parts empty and is recorded as a lone "|", which many tests below compare against.
        session.onEditBlocked = [this] (const juce::String& scope, const juce::String& holder) { blocked.add (scope + "|" + holder); };
        // The order here is the reverse of the blocked list: user first, then scope, as in
        // "owner|track/0".
        session.onEditConflict = [this] (const juce::String& user, const juce::String& scope) { conflicts.add (user + "|" + scope); };
    }
    // Declared before the session, which is constructed on it; members are destroyed in reverse
    // order, so the store also outlives the session.
    StateStore store;
    CollabSession session;
    int syncs = 0;
    juce::StringArray blocked, conflicts;
};

class CollabSessionTest : public ::testing::Test
{
protected:
    // The owner's document is finished before its session starts, so the three tracks and the clip
    // belong to the first snapshot and not to the edits that follow. A failed assertion in here
    // makes googletest skip the test body, so each test can rely on two joined sessions.
    void SetUp() override
    {
        owner.store.resetState (makeDefaultAppState (3));
        // The action carries the id of the new clip before it is dispatched, so the id can be kept
        // without searching the store afterwards. The 0 stands where other probes pass an existing
        // clip's id; there is none yet.
        auto created = makeProbeAction<CreateContentAction> (owner.store, 0);
        clipId = std::get<CreateContentAction> (created.action).contentId;
        owner.store.dispatch (created.action);
        owner.session.start (base, "project 1", "owner-token", true);
        // Being synced is not enough: the editor loads its document from the server's stored
        // snapshot, so that has to be there before the editor connects. Otherwise it would join a
        // project with nothing to load.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.syncs > 0 && server.snapshot.isNotEmpty(); }));
        editor.session.start (base, "project 1", "editor-token", false);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.syncs > 0; }));
    }

    // Both conditions are needed. Settled sends show that a side's own edits were answered, while
    // equal sequence numbers show that the other side's edits have arrived too. It gives false
    // when the waiting time runs out, so callers assert it. With nothing on the way it is true at
    // once, which means it does not prove that an edit was sent.
    bool converge()
    {
        return VirodadTest::pumpMessagesUntil (
            [&]
            {
                return owner.session.getClient().allSendsSettled() && editor.session.getClient().allSendsSettled()
                       && owner.session.getLastSeq() == server.seq && editor.session.getLastSeq() == server.seq;
            });
    }

    // Worked out from the store as it stands now, local differences included, so two equal texts
    // mean two equal shared documents. Local-only state such as mute does not take part.
    juce::String hashOf (Member& m) { return m.session.currentDocHash().docHashText(); }

    // The order of these members matters. The home folder is set up first and removed last,
    // because sessions write private files below it, and the server has to exist before the
    // members take their socket factories from it and must outlive them.
    VirodadTest::TemporaryHome home;
    VirodadTest::FakeCollabServer server;
    // The second argument is the user name that others see as lock holder or as the one recording;
    // the third is the project role. "owner" and "edit" may change the document, "view" may not.
    Member owner{server, "owner", "owner"};
    Member editor{server, "ed", "edit"};
    juce::int64 clipId = 0;
};
} // namespace

TEST_F (CollabSessionTest, LateJoinerStartsFromTheSnapshot)
{
    EXPECT_EQ (hashOf (owner), hashOf (editor));
    // The editor's store was not given a document by the test, so three tracks here can only have
    // come with the snapshot.
    EXPECT_EQ (editor.store.getState().tracks.size(), 3u);
    EXPECT_EQ (editor.store.getState().contents.count (clipId), 1u);
    // Two connections are open and the list has one entry: a session does not list itself among
    // its peers.
    EXPECT_EQ (owner.session.getPeers().size(), 1u);
    // The first address is the owner's. A session that holds nothing yet asks from -1, which
    // stands for the whole document; the reconnect test below shows the other case, a real number
    // to resume from.
    EXPECT_TRUE (server.addresses[0].contains ("sinceSeq=-1&pv=3"));
}

TEST_F (CollabSessionTest, EditsReachTheOtherSideInServerOrder)
{
    // Both edits are made before a message is pumped, so for a moment the owner holds 0.3 and the
    // editor 0.8. The server numbers the owner's first and the editor's second, so 0.8 has to
    // remain on both sides, whatever each had applied locally.
    dispatchSetTrackVolumeAction (owner.store, SetTrackVolumeAction{1, 0.3f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{1, 0.8f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    EXPECT_FLOAT_EQ (owner.store.getState().tracks[1].volume, editor.store.getState().tracks[1].volume);
    EXPECT_FLOAT_EQ (owner.store.getState().tracks[1].volume, 0.8f); // the later in the server's order wins
    EXPECT_EQ (hashOf (owner), hashOf (editor));
    // A sent edit stays in this list until the server has answered it; an entry left over after
    // convergence would be taken for an unacknowledged send.
    EXPECT_TRUE (owner.session.getPendingSends().empty());
    // Local-only kinds stay here.
    const auto sentBefore = server.received.size();
    dispatchSetTrackMuteAction (owner.store, SetTrackMuteAction{0, true, makeActionUndoInfoFor<SetTrackMuteAction>()});
    // Something that must not arrive cannot be waited for, so the loop is pumped for a fixed time
    // and the server's message count is compared with the one taken before.
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (server.received.size(), sentBefore);
    EXPECT_FALSE (editor.store.getState().tracks[0].mute);
}

// Every probe action dispatched on one side leaves both documents alike.
TEST_F (CollabSessionTest, ProbeSweepKeepsTheDocumentsEqual)
{
    int dispatched = 0, changed = 0;
    for (int index = 0; index < probeKindCount; ++index)
    {
        // The probe is built from the owner's store as the earlier probes left it, so a kind that
        // renames, moves or removes something works on what is really there. A probe with a note
        // is not dispatched.
        const auto probe = makeProbeActionAt (index, owner.store, clipId);
        if (probe.note != nullptr)
            continue;
        // Hash and sequence number are both taken before the dispatch. Comparing the hash
        // separates kinds that change the shared document, which must raise the server's number,
        // from local-only or refused ones, which need not send.
        const auto hashBefore = hashOf (owner);
        const auto seqBefore = server.seq;
        owner.store.dispatch (probe.action);
        ++dispatched;
        // A change of the shared document always travels.
        if (hashOf (owner) != hashBefore)
        {
            ++changed;
            // This wait is needed in addition to converge(), which would be content at once if the
            // edit had not been sent at all.
            EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.seq > seqBefore; }))
                << getActionKindName ((size_t)index);
        }
        // Asserting inside the loop ends the sweep at the first kind that breaks equality, so the
        // message names the culprit and not the kinds that merely ran on unequal documents after
        // it.
        ASSERT_TRUE (converge()) << getActionKindName ((size_t)index);
        ASSERT_EQ (hashOf (owner), hashOf (editor)) << "after " << getActionKindName ((size_t)index);
    }
    // Exactly three kinds may be skipped for their note. A newly added kind without a usable probe
    // changes the count and fails here. Dispatches are counted whether or not the session let the
    // action through.
    EXPECT_EQ (dispatched, probeKindCount - 3);
    EXPECT_EQ (owner.session.getDivergenceCount(), 0);
    // Guards against a sweep that passes because hardly a probe had an effect: equal hashes prove
    // little if nothing changed.
    EXPECT_GT (changed, 30);
}

TEST_F (CollabSessionTest, NewProjectAndTheStoresOwnUndoAreRefused)
{
    int undoBlocked = 0;
    owner.session.onUndoBlocked = [&] { ++undoBlocked; };
    const auto vetoes = owner.store.getVetoCount();
    // The cast gives the kind's position in the action variant, by which the probe table is
    // indexed too.
    owner.store.dispatch (makeProbeActionAt ((int)actionKindIndex<NewProjectAction>, owner.store, clipId).action);
    owner.store.dispatch (makeProbeActionAt ((int)actionKindIndex<UndoAction>, owner.store, clipId).action);
    // The store counts both refusals. The session's own count, checked in the next test, leaves
    // the refused undo out.
    EXPECT_EQ (owner.store.getVetoCount(), vetoes + 2);
    EXPECT_EQ (undoBlocked, 1);
    EXPECT_EQ (owner.store.getState().tracks.size(), 3u);
    EXPECT_EQ (owner.blocked, juce::StringArray ({"|"})) << "the refused new project is told, as a refusal without a lock";
}

// "collab.status" reports vetoCount as blocked edits: the store's own undo and a tempo edit during a
// recording are refused with their own word and are not blocked edits; a view-only refusal is told with no scope.
TEST_F (CollabSessionTest, OnlyRefusedEditsCountAsBlocked)
{
    int undoBlocked = 0;
    juce::StringArray tempoLocked;
    owner.session.onUndoBlocked = [&] { ++undoBlocked; };
    owner.session.onTempoLocked = [&] (const juce::String& who) { tempoLocked.add (who); };
    // The var shares ownership of the new object by reference count, so it is released with the
    // last var that holds it. The flag has to be set before the presence is sent.
    juce::var recordingNow (new juce::DynamicObject());
    recordingNow.getDynamicObject()->setProperty ("isRecording", true);
    editor.session.sendPresence (recordingNow);
    // The tempo lock follows from what the owner has heard, so the presence has to arrive before
    // the tempo edit is tried.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.session.isAnyoneRecording(); }));

    const auto bpm = owner.store.getState().project.bpm;
    owner.store.dispatch (makeProbeActionAt ((int)actionKindIndex<UndoAction>, owner.store, clipId).action);
    owner.store.dispatch (makeProbeActionAt ((int)actionKindIndex<RedoAction>, owner.store, clipId).action);
    // Offset from the current tempo, so the edit would be a real change whatever the default
    // document starts with.
    dispatchSetBpmAction (owner.store, SetBpmAction{bpm + 10.0, makeActionUndoInfoFor<SetBpmAction>()});
    EXPECT_DOUBLE_EQ (owner.store.getState().project.bpm, bpm);
    // Three refusals so far are told through two channels: undo and redo through this one, the
    // tempo edit through the other, with the name of the user who is recording. None of them
    // raises the session's count, which the new project then takes from 0 to 1.
    EXPECT_EQ (undoBlocked, 2);
    EXPECT_EQ (tempoLocked, juce::StringArray ("ed"));
    EXPECT_EQ (owner.session.getVetoCount(), 0) << "neither an undo nor a locked tempo is a blocked edit";

    owner.store.dispatch (makeProbeActionAt ((int)actionKindIndex<NewProjectAction>, owner.store, clipId).action);
    EXPECT_EQ (owner.session.getVetoCount(), 1);

    // Declared inside the test, so its session ends before the fixture's server does.
    Member viewer{server, "v", "view"};
    viewer.session.start (base, "project 1", "viewer-token", false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return viewer.syncs > 0; }));
    dispatchSetTrackNameAction (viewer.store, SetTrackNameAction{0, "Mine", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (viewer.blocked, juce::StringArray ("|"));
    EXPECT_EQ (viewer.session.getVetoCount(), 1);
}

// Offline, an edit is refused with word to the user (unless offline edits are allowed).
TEST_F (CollabSessionTest, AnEditWhileDisconnectedIsRefusedAndTold)
{
    server.closeAll();
    // The edit has to fall in the gap before the automatic reconnect. Waiting for "not live" also
    // covers the moment when the client is already connecting again, which a wait for
    // "disconnected" could miss.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.getClient().getState() != ConnectionState::live; }));
    const auto before = editor.store.getState().tracks[1].volume;
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{1, 0.21f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[1].volume, before);
    EXPECT_EQ (editor.blocked, juce::StringArray ({"|"}));
}

TEST_F (CollabSessionTest, HardLocksBlockOthersAndDenyTheirSends)
{
    owner.session.acquireHardLock ("track/2");
    // The status is seen from the asking side: 0 for a free scope, 1 for one held by this session,
    // 2 for one held by somebody else. The editor must know of the lock before the refusal below
    // can be made locally.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.lockStatus ("track/2") == 2; }));
    EXPECT_EQ (owner.session.lockStatus ("track/2"), 1);
    juce::String holder;
    EXPECT_TRUE (editor.session.isLockedByOther ("track/2", holder));
    EXPECT_EQ (holder, "owner");
    const auto volume = editor.store.getState().tracks[2].volume;
    // Refused in the editor's own store, before a send: the value does not change even for a
    // moment, and the user is told scope and holder.
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{2, 0.1f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[2].volume, volume);
    EXPECT_EQ (editor.blocked, juce::StringArray ("track/2|owner"));
    // A soft lock on the held scope is refused; another scope is granted.
    EXPECT_FALSE (editor.session.tryAcquireSoftLock ("track/2"));
    // The call says yes at once, but the status becomes 1 only after the server's answer has come
    // in, hence the wait that follows.
    EXPECT_TRUE (editor.session.tryAcquireSoftLock ("track/1"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.lockStatus ("track/1") == 1; }));

    // A send the server refuses because of a lock taken in between: conflict, resync, documents equal again.
    owner.session.releaseLock ("track/2");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.lockStatus ("track/2") == 0; }));
    // There is no pumping between these two lines, and that is the point: the lock request is on
    // its way first, but the editor has not heard of it, so its local check lets the edit through
    // and the server has to deny it.
    owner.session.acquireHardLock ("track/0");
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{0, 0.2f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.conflicts.size() == 1; }));
    EXPECT_EQ (editor.conflicts[0], "owner|track/0");
    ASSERT_TRUE (converge());
    EXPECT_EQ (hashOf (owner), hashOf (editor));
}

TEST_F (CollabSessionTest, ViewersCannotEdit)
{
    Member viewer{server, "v", "view"};
    viewer.session.start (base, "project 1", "viewer-token", false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return viewer.syncs > 0; }));
    EXPECT_FALSE (viewer.session.canEdit());
    const auto name = viewer.store.getState().tracks[0].name;
    // Both edits are refused, the prepared probe and the explicit rename, and each is told
    // separately; that gives the two entries expected below.
    viewer.store.dispatch (makeProbeActionAt ((int)actionKindIndex<SetTrackNameAction>, viewer.store, clipId).action);
    dispatchSetTrackNameAction (viewer.store, SetTrackNameAction{0, "Mine", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (viewer.store.getState().tracks[0].name, name);
    EXPECT_EQ (viewer.blocked.size(), 2);
}

TEST_F (CollabSessionTest, ReconnectWithUnacknowledgedSendsAsksForTheWholeDocument)
{
    std::vector<ConnectionState> states;
    editor.session.onConnectionStateChanged = [&] (ConnectionState s) { states.push_back (s); };
    // An acknowledged edit first, so the owner has a sequence number to resume from and both sides
    // start equal.
    dispatchSetTrackVolumeAction (owner.store, SetTrackVolumeAction{2, 0.4f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    // A send lost with the connection: never acknowledged.
    editor.session.getClient().sendOverride = [] (const juce::String&) {};
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{1, 0.6f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    editor.session.getClient().sendOverride = nullptr;
    EXPECT_FALSE (editor.session.getClient().allSendsSettled());
    const int before = server.addresses.size();
    server.closeAll();
    // Both sides have to come back: two new addresses and two live connections. The long limit
    // leaves room for the delay before a reconnect attempt.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.addresses.size() == before + 2 && server.liveConnections() == 2; }, 20000));
    const auto reconnects = server.addresses.joinIntoString (" ");
    // The editor cannot know whether its unanswered edit was taken, so it gives up its number and
    // asks from -1. The owner has nothing open and resumes from the number it had reached, which
    // is still the server's.
    EXPECT_TRUE (reconnects.contains ("editor-token&sinceSeq=-1")) << reconnects;
    EXPECT_TRUE (reconnects.contains ("owner-token&sinceSeq=" + juce::String (server.seq))) << reconnects;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !editor.session.isResyncPending() && !owner.session.isResyncPending(); }));
    // The counter of attempts goes back to zero once the connection is up, so the next loss starts
    // its waiting anew.
    EXPECT_EQ (editor.session.getReconnectAttempts(), 0);
    // The server's document is taken again: the lost edit is gone on both sides alike.
    EXPECT_EQ (hashOf (owner), hashOf (editor));
    EXPECT_NE (std::find (states.begin(), states.end(), ConnectionState::disconnected), states.end());
    EXPECT_EQ (states.back(), ConnectionState::live);
    // The callback writes to a vector local to this test, while the session belongs to the fixture
    // and is torn down later. It is removed here so that the closing connection does not report
    // into a dead vector.
    editor.session.onConnectionStateChanged = nullptr;
}

TEST_F (CollabSessionTest, InjectedDivergenceIsDumpedPrivatelyAndResynchronised)
{
    // The sessions read time through this variable, by reference. It stands still unless the test
    // moves it, so time-based behaviour does not depend on how fast the test runs.
    juce::int64 now = 100000;
    editor.session.setClock ([&] { return now; });
    owner.session.setClock ([&] { return now; });
    // Changes the editor's store without a send, so the sequence numbers stay equal while the
    // documents differ. That is the state a comparison of hashes is there to find.
    ASSERT_TRUE (editor.session.applyWithoutBroadcast (
        SetTrackNameAction{1, "Diverged", makeActionUndoInfoFor<SetTrackNameAction>()}));
    ASSERT_NE (hashOf (owner), hashOf (editor));
    int divergences = 0;
    editor.session.onDivergence = [&] (juce::int64) { ++divergences; };
    // An empty object is enough as payload: the session adds the hash of its document to the
    // presence by itself. The editor compares that hash with its own when the message arrives.
    owner.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return divergences == 1; }));
    const auto dump = editor.session.getLastDump();
    ASSERT_TRUE (dump.existsAsFile());
    EXPECT_TRUE (dump.getFileName().startsWith ("virodad_divergence_seq"));
    {
        // Several lines, each ended by CR LF once.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (dump.loadFileAsData (bytes));
        const auto text = bytes.toString();
        EXPECT_TRUE (text.contains ("\r\n"));
        EXPECT_FALSE (text.contains ("\r\r"));
        // With the CR LF pairs taken out, neither character may be left; containsAnyOf treats its
        // argument as a set of characters, not as a sequence. The check for two CRs above catches
        // line ends that were converted twice.
        EXPECT_EQ (text.replace ("\r\n", "").containsAnyOf ("\r\n"), false) << "a bare CR or LF";
    }
    EXPECT_TRUE (dump.getParentDirectory().isAChildOf (home.folder()));
    EXPECT_EQ (dump.getParentDirectory().getFileName(), "private");
    // The dump holds project content, so it must not be in the temporary folder that other users
    // of the machine can read.
    EXPECT_EQ (juce::File ("/tmp").getChildFile (dump.getFileName()).exists(), false);
    struct stat info{};
    ASSERT_EQ (::stat (dump.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds. 0700
    // lets only the owning user enter the folder; 0600 on the file lets only that user read or
    // write it.
    EXPECT_EQ (info.st_mode & 0777, 0700);
    ASSERT_EQ (::stat (dump.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !editor.session.isResyncPending(); }));
    EXPECT_EQ (hashOf (owner), hashOf (editor));
    // The invented name is gone: the resync replaced the editor's document with the server's and
    // did not push the local difference to the others.
    EXPECT_EQ (editor.store.getState().tracks[1].name, owner.store.getState().tracks[1].name);
}

TEST_F (CollabSessionTest, OldDumpsAreTrimmedToSixteen)
{
    const auto folder = privateCloudFolder();
    // Seventeen files, one more than may stay, before the session writes its own.
    for (int i = 0; i < 17; ++i)
    {
        const auto f = writePrivateFile (folder, "virodad_divergence_seq" + juce::String (i) + "_x_", ".json", "{}");
        // The files are made within moments of each other, so their ages are set by hand: number 0
        // is 20 hours old, number 16 is 4 hours old. That gives trimming by age a definite order.
        f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (20 - i));
    }
    juce::int64 now = 100000;
    editor.session.setClock ([&] { return now; });
    editor.session.applyWithoutBroadcast (SetTrackNameAction{0, "Off", makeActionUndoInfoFor<SetTrackNameAction>()});
    owner.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.getDivergenceCount() == 1; }));
    // With the new dump there are eighteen; two have to go to leave sixteen.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "virodad_divergence_*.json").size(), 16);
    EXPECT_FALSE (folder.getChildFile ("virodad_divergence_seq0_x_").exists());
}

TEST (CollabScopes, ScopesOfTheMainKinds)
{
    struct Case
    {
        Action action;
        const char* scope;
    };
    // A track edit is scoped by its index and a clip edit by its id. The clip id 0 names no clip,
    // so that move falls back to "global", the scope that the tempo, which belongs to the whole
    // project, has as well.
    const std::vector<Case> cases{
        {SetTrackVolumeAction{3, 0.5f, {}}, "track/3"},
        {MoveContentAction{77, 1.0, {}}, "content/77"},
        {MoveContentAction{0, 1.0, {}}, "global"},
        {SetBpmAction{}, "global"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (scopeOfAction (c.action), c.scope) << getActionTypeName (c.action);
    EXPECT_TRUE (isReapplicableTypeName ("SetTrackVolumeAction"));
    EXPECT_TRUE (isReapplicableTypeName ("DeleteContentAction"));
    EXPECT_FALSE (isReapplicableTypeName ("AddTrackAction"));
}

// A peer's action is re-aimed at the track its id names now: the kinds a lock
// names by track index, a paste by its target track, a track removal and a
// clip creation. Every other kind holds no index and is left as it is.
TEST (CollabScopes, TrackIndexIsReadAndReaimedForTheKindsThatHoldOne)
{
    struct Case
    {
        Action action;
        int index; // -1: holds none
    };
    // The volume action gets a labelled undo record, so the comparison of labels below would
    // notice if re-aiming replaced the whole action and not just its index.
    SetTrackVolumeAction volume{3, 0.5f, {}};
    volume.undo = makeActionUndoInfo ("Volume", true, true);
    PasteAction paste;
    paste.atBeat = 2.0;
    paste.trackIndex = 4;
    RemoveTrackAction removal;
    removal.trackIndex = 2;
    CreateContentAction create;
    create.trackIndex = 1;
    // This kind does hold a track number, the destination of the move, but it is locked by its
    // clip. It must therefore be reported as -1, and its 6 must survive the attempt to set 7.
    MoveContentToTrackAction move;
    move.contentId = 9;
    move.newTrackIndex = 6;
    const std::vector<Case> cases{{volume, 3}, {paste, 4}, {removal, 2}, {create, 1}, {move, -1}, {SetBpmAction{}, -1}};
    for (const auto& c : cases)
    {
        const auto name = getActionTypeName (c.action);
        EXPECT_EQ (trackIndexOf (c.action), c.index) << name;
        // Works on a copy, because the original is still needed for comparing the label and the
        // payload.
        auto aimed = c.action;
        setTrackIndex (aimed, 7);
        EXPECT_EQ (trackIndexOf (aimed), c.index < 0 ? -1 : 7) << name;
        EXPECT_EQ (getActionUndoInfo (aimed).label, getActionUndoInfo (c.action).label) << name;
        if (c.index < 0)
        {
            // Comparing the encoded payload covers the fields in one go. For the move it would
            // show a destination changed from 6 to 7, which trackIndexOf alone cannot, as that
            // gives -1 either way.
            EXPECT_EQ (juce::JSON::toString (encodeActionPayload (aimed)), juce::JSON::toString (encodeActionPayload (c.action)))
                << name;
        }
    }
    auto aimedPaste = Action (paste);
    setTrackIndex (aimedPaste, 5);
    EXPECT_DOUBLE_EQ (std::get<PasteAction> (aimedPaste).atBeat, 2.0);
}

// Every kind on one clip or one track, decoded from the wire with its id, is
// scoped by that id: a kind whose codec names the id otherwise would fall to
// "global" (or to another clip or track) and its locks would never hold.
TEST (CollabScopes, EveryClipAndTrackKindIsScopedByItsId)
{
    // Both lists are written by hand and not derived from the action variant. A new kind that
    // works on one clip or one track has to be added here to be covered.
    const char* const clipKinds[] = {
        "DeleteContentAction", "UpsertContentAction", "SetContentSampleHashAction", "SetContentSamplePathLocalAction",
        "MoveContentAction", "MoveContentToTrackAction", "ResizeContentAction", "SetContentLoopAction",
        "ResetContentLengthToAutoAction", "RenameContentAction", "DuplicateContentAction", "DuplicateContentToTrackAction",
        "SplitContentAction", "SetContentNotesAction", "SetContentSelectedNotesAction", "SetContentClipAutomationAction",
        "SetContentSingerLyricsAction", "SetContentSingerLyricGroupsAction", "SetContentSingerPhonemeOverridesAction",
        "SetContentSingerPhonemeTimingAction", "SetContentSingerSubbankAction", "SetContentSingerRenderedAudioAction",
        "SetSampleGainAction", "SetContentFadesAction", "ModifySampleBufferAction", "ReplaceSampleSourceAction",
        "SetSamplePlaybackOptionsAction", "SetSliceMarkersAction", "SetPitchEditsAction", "SetContentGeneratorConfigAction",
        "RegenerateGeneratedContentAction", "ConvertGeneratedContentToManualAction", "SetBeatsStepAction",
        "SetBeatsPatternAction", "SetBeatsNumStepsAction", "SelectContentAction", "CreateContentAction",
        "SetPreviewModeAction", "SetEditorModeAction"};
    const char* const trackKinds[] = {
        "SetTrackNameAction", "SetEffectOutputBusAction", "AddEffectOutputBusTargetAction",
        "RemoveEffectOutputBusTargetAction", "SetEffectOutputBusTargetLevelAction", "SetEffectChainOutputGainAction",
        "SetInstrumentOutputGainAction", "SetInstrumentOutputPanAction", "SetTrackVolumeAction", "SetTrackPanAction",
        "SetTrackSurroundPanAction", "SetTrackMuteAction", "SetTrackSoloAction", "SetTrackArmedAction",
        "SetTrackMonitorAction", "SetTrackEffectChainBypassedAction", "SetTrackAudioInputChannelAction",
        "SetTrackInputGainAction", "SetTrackDelayOffsetAction", "SetTrackMidiPlaybackOffsetAction", "SetTrackFrozenAction",
        "ApplyFreezeResultAction", "SetTrackMidiInputAction", "SetTrackColorAction", "SetTrackIconAction",
        "SetTrackCollapsedAction", "SetTrackMixerCollapsedAction", "SetAllEffectsCollapsedAction",
        "ReplaceTrackStateAction", "SetTrackHeightAction", "LoadInstrumentAction", "LoadEffectAction", "AddEffectAction",
        "RemoveInstrumentAction", "LoadInternalInstrumentAction", "SetInternalInstrumentStateAction",
        "SetInternalInstrumentVisualStateAction", "SetInstrumentModulatorStateAction", "RemoveEffectAction",
        "PasteEffectSlotsAction", "MoveEffectAction", "SetEffectPropertiesAction", "SetEffectColorAction",
        "SetEffectMuteAction", "SetEffectSoloAction", "SetEffectSidechainSourceAction",
        "SetInstrumentAuxOutputTargetsAction", "SetInstrumentSidechainSourceAction", "SetEffectIconAction",
        "AddInternalEffectAction", "SetInternalEffectStateAction", "SetEffectModulatorStateAction",
        "SetEffectModulatorsOpenAction", "SetMidiEffectModulatorsOpenAction", "SetInstrumentModulatorsOpenAction",
        "SetInternalEffectCollapsedAction", "SetVSTEffectCollapsedAction", "SetInternalEffectBypassAction",
        "AddMidiEffectAction", "LoadMidiEffectAction", "RemoveMidiEffectAction", "MoveMidiEffectAction",
        "PasteMidiEffectSlotsAction", "SetMidiEffectStateAction", "SetMidiEffectBypassAction", "SetMidiEffectSoloAction",
        "SetMidiEffectCollapsedAction", "SetMidiEffectColorAction", "SetMidiEffectModulatorStateAction",
        "AddAutomationPointAction", "MoveAutomationPointAction", "SetAutomationPointCurveAction",
        "SetAutomationPointShapeAction", "ReplaceAutomationRangeAction", "DeleteAutomationPointAction",
        "CollapseColocatedAutomationPointsAction", "SimplifyAutomationLaneAction", "QuantizeAutomationLaneAction",
        "SetAutomationVisibleAction", "SetVisibleAutomationParamAction", "ClearAutomationLaneAction",
        "SetAutomationLaneEnabledAction", "RenameAutomationLaneAction", "SetBeatsDrumParamAction", "LoadBeatsKitAction",
        "SetBeatsEngineStateAction", "SelectTrackAction", "PasteAction"};
    // Builds a payload holding nothing but the id, runs it through the real decoder and asks for
    // the scope. The raw object is handed to a var for the call, which then owns and frees it. A
    // name the decoder does not know gives "not decoded", so a misspelt kind is told apart from a
    // wrong scope.
    const auto scopeOfWire = [] (const char* kind, const char* key, juce::int64 id)
    {
        auto* data = new juce::DynamicObject();
        data->setProperty (key, id);
        bool decoded = false;
        const auto action = VirodadStore::decodeAction (kind, juce::var (data), decoded);
        return decoded ? scopeOfAction (action) : juce::String ("not decoded");
    };
    // The ids are not zero on purpose: a clip id of 0 has the scope "global", so a codec that
    // dropped the id could not be told from one that read it.
    for (const auto* kind : clipKinds)
        EXPECT_EQ (scopeOfWire (kind, "contentId", 905), "content/905") << kind;
    for (const auto* kind : trackKinds)
        EXPECT_EQ (scopeOfWire (kind, "trackIndex", 3), "track/3") << kind;
}

TEST_F (CollabSessionTest, UndoAndRedoTravelToTheOtherSide)
{
    const auto original = owner.store.getState().tracks[1].volume;
    dispatchSetTrackVolumeAction (owner.store, SetTrackVolumeAction{1, 0.7f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    // One step, though the owner also created a clip: that was dispatched before the session
    // started and is not part of the session's history.
    ASSERT_EQ (owner.session.getHistory().undoStack.size(), 1u);
    // Goes through the session's own history. The store's undo is refused during collaboration,
    // because the session has to send the reversal as an edit for the other side to follow.
    ASSERT_TRUE (owner.session.undo());
    ASSERT_TRUE (converge());
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[1].volume, original);
    ASSERT_TRUE (owner.session.redo());
    ASSERT_TRUE (converge());
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[1].volume, 0.7f);
    EXPECT_EQ (hashOf (owner), hashOf (editor));
    // A tempo change leaves no step of its own.
    const auto steps = owner.session.getHistory().undoStack.size();
    // The tempo edit still travels, as converge() runs after it; it is merely left out of the
    // steps that can be undone.
    dispatchSetBpmAction (owner.store, SetBpmAction{97.0, makeActionUndoInfoFor<SetBpmAction>()});
    ASSERT_TRUE (converge());
    EXPECT_EQ (owner.session.getHistory().undoStack.size(), steps);
}

TEST_F (CollabSessionTest, UndoIsRefusedAfterACollaboratorsChange)
{
    int conflicts = 0;
    owner.session.onUndoConflict = [&] { ++conflicts; };
    dispatchSetTrackNameAction (owner.store, SetTrackNameAction{2, "Second", makeActionUndoInfoFor<SetTrackNameAction>()});
    ASSERT_TRUE (converge());
    // The editor overwrites the very field the owner's step would restore. Undoing now would put
    // the name from before "Second" over "Third" and wipe out the collaborator's work.
    dispatchSetTrackNameAction (editor.store, SetTrackNameAction{2, "Third", makeActionUndoInfoFor<SetTrackNameAction>()});
    ASSERT_TRUE (converge());
    EXPECT_FALSE (owner.session.undo());
    EXPECT_EQ (conflicts, 1);
    // The step is dropped, since what it would restore is out of date. This differs from an undo
    // refused while the document reloads, where the step is kept for another try.
    EXPECT_TRUE (owner.session.getHistory().undoStack.empty());
    ASSERT_TRUE (converge());
    EXPECT_EQ (owner.store.getState().tracks[2].name, "Third");
    EXPECT_EQ (editor.store.getState().tracks[2].name, "Third");
}

TEST_F (CollabSessionTest, ADeniedEditIsRolledBackLocally)
{
    const auto original = editor.store.getState().tracks[0].volume;
    // The lock is taken on the server before the editor's send arrives.
    server.received.clear();
    owner.session.acquireHardLock ("track/0");
    // The local store takes 0.2 at once, as the lock is not yet known here. Once the denial
    // arrives the old value has to be back.
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{0, 0.2f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.conflicts.size() == 1; }));
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[0].volume, original);
    // The rollback is done from what the editor kept about its own edit, so the whole document
    // need not be fetched. The denied send also counts as answered; otherwise it would stay open
    // and hold back checkpoints.
    EXPECT_FALSE (editor.session.isResyncPending());
    EXPECT_TRUE (editor.session.getClient().allSendsSettled());
    EXPECT_EQ (hashOf (owner), hashOf (editor));
}

// A checkpoint asked for while an edit was still unacknowledged waits for it;
// when the server denies that edit and it is rolled back, nothing is left
// unsettled and the checkpoint goes out at once, not at the next retry.
TEST_F (CollabSessionTest, ARolledBackEditReleasesTheCheckpointItHeldBack)
{
    int saved = 0;
    editor.session.onSnapshotSaved = [&] { ++saved; };
    owner.session.acquireHardLock ("track/0");
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{0, 0.2f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    // Makes sure the save is requested while the edit is still open. If it were already answered,
    // the checkpoint would have nothing to wait for and the test would prove nothing.
    ASSERT_FALSE (editor.session.getClient().allSendsSettled());
    editor.session.requestCloudSave ("project 1");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.conflicts.size() == 1; }));
    EXPECT_FALSE (editor.session.isResyncPending());
    // Well inside the 2 s retry period of the requested checkpoint.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return saved == 1; }, 1000));
}

// The other rules of locks: no soft lock while the shared document is still
// loading, and an undo held back by someone else's lock counts as a blocked edit.
TEST_F (CollabSessionTest, NoSoftLockWhileLoadingAndABlockedUndoIsCounted)
{
    Member late{server, "late", "edit"};
    std::function<void()> finish;
    // Replaces the loading of the snapshot: the session hands over the text and a completion and
    // counts as loading until that completion is called. Keeping it in a variable lets the test
    // stretch the loading phase as long as it needs.
    late.session.snapshotLoader = [&] (const juce::String&, std::function<void()> done) { finish = std::move (done); };
    late.session.start (base, "project 1", "late-token", false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return finish != nullptr; }));
    ASSERT_TRUE (late.session.isLoading());
    EXPECT_FALSE (late.session.tryAcquireSoftLock ("track/1"));
    finish();
    EXPECT_TRUE (late.session.tryAcquireSoftLock ("track/1"));

    // Makes the one step that the editor will try to undo, before the owner locks the same track.
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{2, 0.4f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    ASSERT_EQ (editor.session.getHistory().undoStack.size(), 1u);
    owner.session.acquireHardLock ("track/2");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.lockStatus ("track/2") == 2; }));
    const auto vetoes = editor.session.getVetoCount();
    // The refused undo reports the scope and the holder just as a refused edit does, and the
    // volume stays at 0.4. Unlike a direct use of the store's undo, it is counted.
    EXPECT_FALSE (editor.session.undo());
    EXPECT_EQ (editor.blocked, juce::StringArray ("track/2|owner"));
    EXPECT_EQ (editor.session.getVetoCount(), vetoes + 1);
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[2].volume, 0.4f);
}

// While a resync reloads the shared document an undo would be worked out on
// the copy about to be replaced: it is refused and counted, its step kept for later.
TEST_F (CollabSessionTest, AnUndoWhileTheDocumentReloadsIsRefusedAndKept)
{
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{1, 0.7f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    ASSERT_EQ (editor.session.getHistory().undoStack.size(), 1u);

    std::function<void()> finish;
    editor.session.snapshotLoader = [&] (const juce::String&, std::function<void()> done) { finish = std::move (done); };
    editor.session.requestResync();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return finish != nullptr; }));
    // A resync has two phases with a flag each. It is pending from the request until the sync
    // arrives, and loading from then until the loader is done. The refusal has to hold in the
    // second phase, when the pending flag is already down.
    ASSERT_TRUE (editor.session.isLoading());
    ASSERT_FALSE (editor.session.isResyncPending());

    const auto vetoes = editor.session.getVetoCount();
    editor.blocked.clear();
    server.received.clear();
    // Redo is tried as well, although no step has been undone: it is refused for the reload like
    // the undo, so two reports and a count raised by two are expected.
    for (const bool undoing : {true, false})
    {
        EXPECT_FALSE (undoing ? editor.session.undo() : editor.session.redo());
        EXPECT_FLOAT_EQ (editor.store.getState().tracks[1].volume, 0.7f);
    }
    EXPECT_EQ (editor.blocked, juce::StringArray ({"|", "|"}));
    EXPECT_EQ (editor.session.getVetoCount(), vetoes + 2);
    EXPECT_EQ (editor.session.getHistory().undoStack.size(), 1u);
    // The condition is never true, so this simply pumps for 200 ms, time enough for a message sent
    // by mistake to show up at the server.
    VirodadTest::pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_TRUE (server.received.isEmpty()) << server.received.joinIntoString ("\n");

    finish();
    // The step survived the refusals, so the same undo works as soon as the load is over.
    ASSERT_TRUE (editor.session.undo());
    ASSERT_TRUE (converge());
    EXPECT_FLOAT_EQ (owner.store.getState().tracks[1].volume, editor.store.getState().tracks[1].volume);
    EXPECT_NE (editor.store.getState().tracks[1].volume, 0.7f);
}

// A clip edit sent as per-clip differences is put back when its clip's lock is
// denied, without a resync; the other clip of the split stays on both sides.
TEST_F (CollabSessionTest, ADeniedClipDifferenceIsRolledBackLocally)
{
    // A copy, not a reference: it is compared with the clip after the store has changed several
    // times.
    const auto original = editor.store.getState().contents.at (clipId);
    // The split works on the selected clips, so the clip has to be selected first. Selection is
    // not part of what is restored, which is why the comparison further down ignores it.
    dispatchSelectContentAction (editor.store, SelectContentAction{clipId, false, makeActionUndoInfoFor<SelectContentAction>()});
    const auto clipsBefore = editor.store.getState().contents.size();
    owner.session.acquireHardLock ("content/" + juce::String (clipId));
    dispatchSplitSelectedClipsAction (editor.store, SplitSelectedClipsAction{original.startBeat + 1.0,
                                                                             makeActionUndoInfoFor<SplitSelectedClipsAction>()});
    // The split is applied locally before the server has answered; otherwise there would be
    // nothing to roll back.
    ASSERT_GT (editor.store.getState().contents.size(), clipsBefore);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.conflicts.size() == 1; }));
    EXPECT_EQ (editor.conflicts[0], "owner|content/" + juce::String (clipId));
    EXPECT_FALSE (editor.session.isResyncPending());
    EXPECT_TRUE (contentsEqualIgnoringSelection (editor.store.getState().contents.at (clipId), original));
    ASSERT_TRUE (converge());
    // The denial concerns the locked clip alone. The second part of the split is a new clip with a
    // scope of its own, so it is accepted and has to be present on both sides.
    EXPECT_EQ (owner.store.getState().contents.size(), editor.store.getState().contents.size());
    EXPECT_EQ (hashOf (owner), hashOf (editor));
}

TEST_F (CollabSessionTest, CheckpointsAtTheirSizeLimits)
{
    juce::int64 size = 0;
    // The document's text is replaced by a run of one-byte letters, so its length in bytes is
    // exactly the size set in the variable. The lambda reads the variable at each checkpoint.
    owner.session.snapshotProvider = [&] { return juce::String::repeatedString ("x", (int)size); };
    std::vector<juce::int64> uploaded;
    std::vector<std::pair<juce::int64, juce::int64>> warnings;
    int failures = 0;
    owner.session.onSnapshotSizeWarning = [&] (juce::int64 bytes, juce::int64 cap) { warnings.emplace_back (bytes, cap); };
    owner.session.onSnapshotSaveFailed = [&] { ++failures; };

    // Inline snapshots: warned from three quarters of 1 MiB, once per growth.
    for (auto s : {786432, 800000, 700000, 786432})
    {
        size = s;
        owner.session.requestCloudSave ("project 1");
    }
    ASSERT_EQ (warnings.size(), 2u);
    EXPECT_EQ (warnings[0], std::make_pair (juce::int64 (786432), juce::int64 (1048576)));

    // By reference: 16 MiB goes, one byte more does not.
    owner.session.snapshotUploader = [&] (const juce::String& text, std::function<void (bool, juce::String)> done)
    {
        uploaded.push_back ((juce::int64)text.getNumBytesAsUTF8());
        done (true, "h" + juce::String ((int)uploaded.size()));
    };
    size = CollabSession::snapshotHardCap;
    owner.session.requestCloudSave ("project 1");
    ASSERT_EQ (uploaded.size(), 1u);
    EXPECT_EQ (uploaded[0], CollabSession::snapshotHardCap);
    // A retry at the same point re-sends the reference without uploading again.
    const auto refs = server.received.size();
    // The size is unchanged and the upload has already succeeded, so only the message naming it is
    // repeated: the upload count stays at 1 while the server's message count grows.
    owner.session.tryCheckpoint();
    EXPECT_EQ (uploaded.size(), 1u);
    VirodadTest::pumpMessages (50);
    EXPECT_GT (server.received.size(), refs);
    size = CollabSession::snapshotHardCap + 1;
    // The accepted checkpoint has to be finished first; only then is the next request a new one
    // that takes the larger text.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !owner.session.hasUnsyncedWork(); }));
    owner.session.requestCloudSave ("project 1");
    EXPECT_EQ (uploaded.size(), 1u);
    EXPECT_EQ (failures, 1);
}

namespace
{
// A socket that claims to be running and does nothing. The session believes in its connection,
// outgoing text is dropped, and the server's side is played by the test through handleText, so
// each message takes effect at a known point without a message loop.
struct QuietSocket : CollabSocket
{
    void start() override {}
    void stop (int) override {}
    bool isRunning() const override { return true; }
    void sendText (const juce::String&) override {}
};

// {"seq": n, "payload": a rename of track 0}, as a sync lists it.
juce::String actionEntry (juce::int64 seq, const juce::String& name)
{
    auto doc = makeActionDocument (SetTrackNameAction{0, name, makeActionUndoInfoFor<SetTrackNameAction>()});
    return "{\"seq\":" + juce::String (seq) + ",\"payload\":" + juce::JSON::toString (doc, true) + "}";
}

// Turns a list entry into a live message by cutting its opening brace and putting a new start
// before it: {"seq":5,...} becomes {"t":"action","seq":5,...}. Both forms thus carry the same
// payload, which lets a test deliver one action twice.
juce::String actionLine (juce::int64 seq, const juce::String& name)
{
    return "{\"t\":\"action\"," + actionEntry (seq, name).substring (1);
}
} // namespace

TEST (CollabSnapshots, ReferencedSnapshotWithActionsHeldBackWhileLoading)
{
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
    std::vector<std::pair<juce::String, std::function<void (juce::String)>>> downloads;
    // Keeps the completions instead of calling them, so downloads can be finished late or out of
    // order.
    session.snapshotDownloader = [&] (const juce::String& hash, std::function<void (juce::String)> done) { downloads.emplace_back (hash, done); };
    juce::StringArray applied;
    // Subscribers see actions in the order they take effect in the store, those coming from the
    // server included. Recording the new names shows order, gaps and repeats at once.
    store.subscribeToActions ([&] (const Action& a, const AppState&, const AppState&)
                              {
                                  if (auto* rename = std::get_if<SetTrackNameAction> (&a))
                                      applied.add (rename->name);
                              });
    session.start ("wss://h.invalid", "p", "t", false);
    auto& client = session.getClient();
    client.handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit","protocol":3})");
    const auto snapshotText = juce::JSON::toString (appStateToVar (makeDefaultAppState (3)));
    // The snapshot stands at 40, the list carries 41 and 42, and the sync ends at 42. The state is
    // given by hash only, so it has to be downloaded before the two actions can be applied.
    client.handleText ("{\"t\":\"sync\",\"seq\":42,\"snapshotSeq\":40,\"stateRef\":{\"hash\":\"abc\",\"bytes\":9},\"actions\":["
                       + actionEntry (41, "a41") + "," + actionEntry (42, "a42") + "]}");
    ASSERT_EQ (downloads.size(), 1u);
    EXPECT_EQ (downloads[0].first, "abc");
    EXPECT_TRUE (session.isLoading());
    // Number 42 arrives a second time as a live message and 43 is new. Both have to wait, because
    // applying them to the old two-track document would be lost work once the snapshot replaces
    // it.
    client.handleText (actionLine (42, "a42"));
    client.handleText (actionLine (43, "a43"));
    EXPECT_TRUE (applied.isEmpty());
    downloads[0].second (snapshotText);
    EXPECT_FALSE (session.isLoading());
    EXPECT_EQ (store.getState().tracks.size(), 3u);
    // The listed actions come first, then the held ones; the second 42 is dropped because that
    // number is already reached. Each name appears once and the session ends at 43.
    EXPECT_EQ (applied, juce::StringArray ({"a41", "a42", "a43"}));
    EXPECT_EQ (session.getLastSeq(), 43);

    // A second sync while a download runs makes the first completion void.
    client.handleText (R"({"t":"sync","seq":50,"snapshotSeq":45,"stateRef":{"hash":"one","bytes":1},"actions":[]})");
    client.handleText (R"({"t":"sync","seq":51,"snapshotSeq":46,"stateRef":{"hash":"two","bytes":1},"actions":[]})");
    ASSERT_EQ (downloads.size(), 3u);
    // The download for "one" ends after the sync for "two" has come in, so its five tracks must
    // not be loaded and the session keeps loading. Then "two" brings its four.
    downloads[1].second (juce::JSON::toString (appStateToVar (makeDefaultAppState (5))));
    EXPECT_EQ (store.getState().tracks.size(), 3u);
    EXPECT_TRUE (session.isLoading());
    downloads[2].second (juce::JSON::toString (appStateToVar (makeDefaultAppState (4))));
    EXPECT_EQ (store.getState().tracks.size(), 4u);
    session.stop();
}

// While the snapshot loads, a local edit is refused with word to the user, or,
// while offline edits are allowed, kept back and sent once the document is in.
TEST (CollabSnapshots, EditsWhileTheSnapshotLoadsWaitForIt)
{
    // Like a quiet socket, but it keeps what is sent. It writes into the test's list by reference,
    // so the list is declared before the session, which owns the socket, and outlives it.
    struct RecordingSocket : CollabSocket
    {
        explicit RecordingSocket (juce::StringArray& s) : sent (s) {}
        void start() override {}
        void stop (int) override {}
        bool isRunning() const override { return true; }
        void sendText (const juce::String& text) override { sent.add (text); }
        juce::StringArray& sent;
    };
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    juce::StringArray sent, blocked;
    CollabSession session (store, [&sent] (auto&, int, auto) { return std::make_unique<RecordingSocket> (sent); });
    std::vector<std::function<void (juce::String)>> downloads;
    session.snapshotDownloader = [&] (const juce::String&, std::function<void (juce::String)> done) { downloads.push_back (done); };
    session.onEditBlocked = [&] (const juce::String& scope, const juce::String& holder) { blocked.add (scope + "|" + holder); };
    // Starts at -1 so that a report of zero sent edits could be told from no report at all.
    int synced = -1;
    session.onTakeSynced = [&] (int n) { synced = n; };
    session.start ("wss://h.invalid", "p", "t", false);
    auto& client = session.getClient();
    client.handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit","protocol":3})");
    client.handleText (R"({"t":"sync","seq":7,"snapshotSeq":7,"stateRef":{"hash":"abc","bytes":9},"actions":[]})");
    ASSERT_TRUE (session.isLoading());
    const auto volumeSends = [&sent] { return sent.joinIntoString ("\n").contains ("SetTrackVolumeAction"); };

    const auto before = store.getState().tracks[1].volume;
    dispatchSetTrackVolumeAction (store, SetTrackVolumeAction{1, 0.4f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, before);
    EXPECT_EQ (blocked, juce::StringArray ({"|"}));
    EXPECT_FALSE (volumeSends());

    // The permission is switched on just around one dispatch. The edit shows in the local store at
    // once but is held back, because the document it will be sent against is not there yet.
    session.setOfflineEditsAllowed (true);
    dispatchSetTrackVolumeAction (store, SetTrackVolumeAction{1, 0.5f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    session.setOfflineEditsAllowed (false);
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, 0.5f);
    EXPECT_FALSE (volumeSends()) << "kept back while the document loads";

    ASSERT_EQ (downloads.size(), 1u);
    // Three things happen within this call, in this order: the loaded document replaces the store,
    // the held edit is applied again on top, and it is sent. Without the second step the 0.5 would
    // vanish with the old document.
    downloads[0] (juce::JSON::toString (appStateToVar (makeDefaultAppState (3))));
    EXPECT_FALSE (session.isLoading());
    EXPECT_FLOAT_EQ (store.getState().tracks[1].volume, 0.5f) << "put back on top of the loaded document";
    EXPECT_TRUE (volumeSends());
    // One edit, not two: the 0.4 was refused outright before the permission was given and was
    // therefore not kept.
    EXPECT_EQ (synced, 1);
    session.stop();
}

// Offline edits are allowed for one take commit of one session: a session
// started afterwards refuses edits until it is live, as every new one does.
TEST (CollabSessionLifecycle, AStopForgetsThatOfflineEditsWereAllowed)
{
    struct SilentSocket : CollabSocket
    {
        void start() override {}
        void stop (int) override {}
        bool isRunning() const override { return true; }
        void sendText (const juce::String&) override {}
    };
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<SilentSocket>(); });
    juce::StringArray blocked;
    session.onEditBlocked = [&] (const juce::String& scope, const juce::String& holder) { blocked.add (scope + "|" + holder); };
    // Used for both sessions. It delivers the welcome, which grants the right to edit, but no
    // sync, so a refusal can come only from the session not being live and not from the role.
    const auto join = [&]
    {
        session.start ("wss://h.invalid", "p", "t", false);
        // An editor whose connection never comes up.
        session.getClient().handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit","protocol":3})");
    };
    join();
    session.setOfflineEditsAllowed (true);
    // The permission is deliberately not withdrawn before the stop, so the stop itself has to
    // clear it.
    session.stop();
    join();
    const auto name = store.getState().tracks[0].name;
    dispatchSetTrackNameAction (store, SetTrackNameAction{0, "Offline", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (store.getState().tracks[0].name, name);
    EXPECT_EQ (blocked, juce::StringArray ("|"));
    session.stop();
}

// What the last session reached stays readable after it ends; the next one starts from nothing.
TEST (CollabSessionLifecycle, AStopKeepsTheLastSequenceUntilTheNextStart)
{
    StateStore store;
    store.resetState (makeDefaultAppState (1));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
    session.start ("wss://h.invalid", "p", "t", true);
    session.getClient().handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"owner","protocol":3})");
    // A sync without a snapshot or actions still moves the session to the number it names.
    session.getClient().handleText (R"({"t":"sync","seq":7,"actions":[]})");
    ASSERT_EQ (session.getLastSeq(), 7);
    session.stop();
    EXPECT_EQ (session.getLastSeq(), 7);
    // A second stop finds nothing running and must not wipe the number either; the start after it
    // does.
    session.stop();
    EXPECT_EQ (session.getLastSeq(), 7);
    session.start ("wss://h.invalid", "q", "t", false);
    EXPECT_EQ (session.getLastSeq(), 0);
    session.stop();
}

TEST (CollabSnapshots, WholeDocumentAskedButNoneStored)
{
    StateStore store;
    store.resetState (makeDefaultAppState (1));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
    bool missing = false;
    session.onSnapshotMissing = [&] { missing = true; };
    session.start ("wss://h.invalid", "p", "t", false);
    // The sync answers a first join, which asked for the whole document, yet it carries neither an
    // inline state nor a reference to one. The session reports that and still takes over the
    // number 7.
    session.getClient().handleText (R"({"t":"sync","seq":7,"actions":[]})");
    EXPECT_TRUE (missing);
    EXPECT_EQ (session.getLastSeq(), 7);
    session.stop();
}

// The actions a sync lists are applied from its snapshot on; without a
// snapshot every one of them is, whatever snapshot sequence the sync names.
TEST (CollabSnapshots, ListedActionsStartAfterALoadedSnapshotOnly)
{
    struct Case
    {
        const char* what;
        bool withState;
        juce::StringArray expected;
    };
    for (const auto& c : {Case{"inline snapshot at 5", true, {"a6"}}, Case{"no snapshot body", false, {"a3", "a6"}}})
    {
        StateStore store;
        store.resetState (makeDefaultAppState (2));
        CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
        juce::StringArray applied;
        store.subscribeToActions ([&] (const Action& a, const AppState&, const AppState&)
                                  {
                                      if (auto* rename = std::get_if<SetTrackNameAction> (&a))
                                          applied.add (rename->name);
                                  });
        session.start ("wss://h.invalid", "p", "t", false);
        auto& client = session.getClient();
        client.handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit","protocol":3})");
        // The inline state is a string that itself holds JSON. The inner call writes the document
        // as text; the outer one quotes and escapes that text so it can stand as a value in the
        // message.
        const auto state = c.withState ? ",\"state\":" + juce::JSON::toString (juce::JSON::toString (appStateToVar (makeDefaultAppState (2)), true))
                                       : juce::String();
        // With a body, the snapshot at 5 already contains action 3, so only 6 is applied. Without
        // one, the number 5 describes a document this side does not have, and skipping action 3
        // would lose it.
        client.handleText ("{\"t\":\"sync\",\"seq\":6,\"snapshotSeq\":5" + state + ",\"actions\":[" + actionEntry (3, "a3") + ","
                           + actionEntry (6, "a6") + "]}");
        EXPECT_EQ (applied, c.expected) << c.what;
        EXPECT_EQ (session.getLastSeq(), 6) << c.what;
        session.stop();
    }
}

TEST_F (CollabSessionTest, PresenceRecordingAndChat)
{
    juce::StringArray events;
    owner.session.onPeerLeft = [&] (const Peer& p) { events.add ("left " + p.connId); };
    owner.session.onLocksChanged = [&] { events.add ("locks"); };
    owner.session.onTempoLocked = [&] (const juce::String& who) { events.add ("tempo locked by " + who); };
    juce::var recordingNow (new juce::DynamicObject());
    recordingNow.getDynamicObject()->setProperty ("isRecording", true);
    editor.session.sendPresence (recordingNow);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.session.isAnyoneRecording(); }));
    const auto bpm = owner.store.getState().project.bpm;
    dispatchSetBpmAction (owner.store, SetBpmAction{bpm + 10.0, makeActionUndoInfoFor<SetBpmAction>()});
    EXPECT_DOUBLE_EQ (owner.store.getState().project.bpm, bpm);
    EXPECT_TRUE (events.contains ("tempo locked by ed"));
    // A presence without the recording flag ends the recording, and the tempo lock with it; no
    // separate message is needed.
    editor.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !owner.session.isAnyoneRecording(); }));

    // A departing collaborator's locks go with them.
    editor.session.acquireHardLock ("track/1");
    editor.session.acquireHardLock ("track/2");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return owner.session.getLocks().size() == 2; }));
    events.clear();
    // Read while the connection is still up, to compare with the id in the owner's report
    // afterwards.
    const auto editorConn = editor.session.getConnId();
    editor.session.stop();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return events.contains ("left " + editorConn); }));
    // The order is part of the check: the departure is told first, then the locks, and the locks
    // once although two were released.
    EXPECT_EQ (events, juce::StringArray ("left " + editorConn, "locks"));
    EXPECT_TRUE (owner.session.getLocks().empty());

    // Chat from the server: mine for the own connection.
    owner.session.getClient().handleText ("{\"t\":\"chat\",\"from\":\"" + owner.session.getConnId() + "\",\"author\":\"me\",\"text\":\"hi\"}");
    owner.session.getClient().handleText (
        R"({"t":"chat","from":"zz","author":"other","text":"yo","attachments":[{"type":"sample_clip","label":"Kick","trackId":7},{"type":"midi"},5]})");
    ASSERT_EQ (owner.session.getChatLog().size(), 2u);
    EXPECT_TRUE (owner.session.getChatLog()[0].mine);
    EXPECT_FALSE (owner.session.getChatLog()[1].mine);
    EXPECT_TRUE (owner.session.getChatLog()[0].attachments.empty());
    // One record per element, in order: a known type's kind, any other type 0, a non-object an empty record.
    const auto& records = owner.session.getChatLog()[1].attachments;
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].kind, 2);
    EXPECT_EQ (records[0].label, "Kick");
    EXPECT_EQ (records[0].trackId, 7);
    EXPECT_EQ (records[1].kind, 0);
    EXPECT_EQ (records[2].kind, 0);
    EXPECT_TRUE (records[2].label.isEmpty());
    // A history replaces the log and is not added to it: there are two entries before and two
    // after, but now they are those of the history. Attachments that are not a list count as none.
    owner.session.getClient().handleText (
        R"({"t":"chatHistory","messages":[{"author":"a","from":"zz","text":"x","ts":12,"attachments":[{"type":"lyrics","lyricsText":"la"}]},{"author":"b","attachments":"no"}]})");
    ASSERT_EQ (owner.session.getChatLog().size(), 2u);
    ASSERT_EQ (owner.session.getChatLog()[0].attachments.size(), 1u);
    EXPECT_EQ (owner.session.getChatLog()[0].attachments[0].kind, 7);
    EXPECT_EQ (owner.session.getChatLog()[0].attachments[0].lyricsText, "la");
    EXPECT_EQ (owner.session.getChatLog()[0].ts, 12);
    EXPECT_TRUE (owner.session.getChatLog()[1].attachments.empty());
    int histories = 0;
    owner.session.onChatHistory = [&] { ++histories; };
    // A history without a message list empties the log and is still reported. The counter is
    // hooked up just before, so it sees this one alone.
    owner.session.getClient().handleText (R"({"t":"chatHistory"})");
    EXPECT_TRUE (owner.session.getChatLog().empty());
    EXPECT_EQ (histories, 1);
}

TEST_F (CollabSessionTest, EditsOfATakeCommittedOfflineAreSentAfterTheReconnect)
{
    int synced = -1;
    editor.session.onTakeSynced = [&] (int n) { synced = n; };
    server.closeAll();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.getClient().getState() != ConnectionState::live; }));
    // The switch covers just the dispatch. The edit it let in stays queued after the permission is
    // gone, and the queue is worked off once the connection is back.
    editor.session.setOfflineEditsAllowed (true);
    dispatchSetTrackVolumeAction (editor.store, SetTrackVolumeAction{2, 0.33f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    editor.session.setOfflineEditsAllowed (false);
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[2].volume, 0.33f);
    // The report comes after the reconnect, with the number of edits sent, here one. The long
    // limit allows for the delay before reconnecting.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return synced == 1; }, 20000));
    ASSERT_TRUE (converge());
    EXPECT_FLOAT_EQ (owner.store.getState().tracks[2].volume, 0.33f);
    EXPECT_EQ (hashOf (owner), hashOf (editor));
}

TEST_F (CollabSessionTest, RemovingATrackWithAClipLockedByOthersIsRefused)
{
    const auto& clip = editor.store.getState().contents.at (clipId);
    owner.session.acquireHardLock ("content/" + juce::String (clipId));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editor.session.lockStatus ("content/" + juce::String (clipId)) == 2; }));
    const auto tracks = editor.store.getState().tracks.size();
    // Nobody holds the track itself. The refusal comes from looking at the clips on it, since
    // removing the track would take the locked clip away too, and it names the clip's scope and
    // not the track's.
    editor.store.dispatch (RemoveTrackAction{clip.trackIndex, 0, makeActionUndoInfoFor<RemoveTrackAction>()});
    EXPECT_EQ (editor.store.getState().tracks.size(), tracks);
    EXPECT_EQ (editor.blocked, juce::StringArray ("content/" + juce::String (clipId) + "|owner"));
}

// A joiner whose project loader is still reading the snapshot tells its
// presence without a document hash: its empty project at the snapshot's
// number is no divergence, and the others keep their document.
TEST_F (CollabSessionTest, AJoinerStillLoadingTheSnapshotReportsNoHash)
{
    juce::int64 now = 200000;
    owner.session.setClock ([&] { return now; });
    int divergences = 0;
    owner.session.onDivergence = [&] (juce::int64) { ++divergences; };
    // Presence while nobody's document is in question gives none either.
    editor.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (converge());

    Member late{server, "late", "edit"};
    std::function<void()> finish;
    juce::String heldText;
    late.session.snapshotLoader = [&] (const juce::String& text, std::function<void()> done)
    {
        heldText = text;
        finish = std::move (done);
    };
    late.session.start (base, "project 1", "late-token", false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return finish != nullptr; }));
    ASSERT_TRUE (late.session.isLoading());
    // The joiner already stands at the snapshot's number while its own document is still empty.
    // Had it sent a hash now, the others would have compared it with theirs at the same number and
    // found a difference.
    ASSERT_EQ (late.session.getLastSeq(), owner.session.getLastSeq());

    const auto sentBefore = server.received.size();
    // Moves the owner's clock beyond the second for which a document hash is kept, so an old hash
    // cannot stand in for a fresh one.
    now += 5000;
    late.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.received.size() > sentBefore; }));
    EXPECT_FALSE (server.received[server.received.size() - 1].contains ("docHash")) << server.received[server.received.size() - 1];
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (divergences, 0);

    // Loaded as the program's loader does, then it reports the shared hash.
    juce::var document;
    ASSERT_TRUE (juce::JSON::parse (heldText, document).wasOk());
    // The store has to be replaced before the completion is called: that call ends the loading
    // state, and from then on the session reports the hash of what is in the store.
    late.store.replaceState (appStateFromVar (document), true);
    finish();
    ASSERT_FALSE (late.session.isLoading());
    EXPECT_EQ (hashOf (late), hashOf (owner));
    now += 5000;
    late.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.received[server.received.size() - 1].contains ("docHash"); }));
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (divergences, 0);
    // The loader writes into variables of this test that are gone before the member is, so its
    // session is ended while they still exist.
    late.session.stop();
}

// While the snapshot is still being read, the half-replaced document is no
// basis for a comparison, and asking for the document again would only
// restart the load: a joiner neither compares nor asks.
TEST_F (CollabSessionTest, WhileTheSnapshotLoadsNoComparisonAndNoResyncRequest)
{
    juce::int64 now = 300000;
    Member late{server, "late", "edit"};
    late.session.setClock ([&] { return now; });
    owner.session.setClock ([&] { return now; });
    std::function<void()> finish;
    late.session.snapshotLoader = [&] (const juce::String&, std::function<void()> done) { finish = std::move (done); };
    late.session.start (base, "project 1", "late-token", false);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return finish != nullptr; }));
    ASSERT_TRUE (late.session.isLoading());
    ASSERT_FALSE (late.session.isResyncPending());
    // These lines establish the trap: the same number and different hashes would count as a
    // divergence if the session were not loading.
    ASSERT_EQ (late.session.getLastSeq(), owner.session.getLastSeq());
    ASSERT_NE (hashOf (late), hashOf (owner));

    int divergences = 0;
    late.session.onDivergence = [&] (juce::int64) { ++divergences; };
    // Cleared so that the next message recorded is the owner's presence, which is then checked to
    // carry a hash. Without one there would be nothing to compare and the test would pass for the
    // wrong reason.
    server.received.clear();
    owner.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return server.received.size() > 0; }));
    ASSERT_TRUE (server.received[0].contains ("docHash")) << server.received[0];
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (divergences, 0);
    EXPECT_EQ (late.session.getDivergenceCount(), 0);

    now += 5000;
    // The request is dropped, not put off: no flag is raised and no message asking for a resync
    // reaches the server, even after the clock has moved on.
    late.session.requestResync();
    EXPECT_FALSE (late.session.isResyncPending());
    VirodadTest::pumpMessages (50);
    for (const auto& message : server.received)
        EXPECT_FALSE (message.contains ("resync")) << message;
    finish();
    late.session.stop();
}

namespace
{
// A comparison at a number the hash cache has not reached yet hashes the
// document anew; the dump is named after that hash, not the stale cached one.
TEST_F (CollabSessionTest, ADumpAtAStaleCacheIsNamedAfterTheFreshHash)
{
    juce::int64 now = 200000;
    editor.session.setClock ([&] { return now; });
    owner.session.setClock ([&] { return now; });
    ASSERT_TRUE (converge());
    // The editor's cache, taken at the current number.
    editor.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (converge());
    const auto cached = hashOf (editor);
    // A new number within the cache's second, then a local difference.
    dispatchSetTrackVolumeAction (owner.store, SetTrackVolumeAction{2, 0.3f, makeActionUndoInfoFor<SetTrackVolumeAction>()});
    ASSERT_TRUE (converge());
    ASSERT_TRUE (editor.session.applyWithoutBroadcast (
        SetTrackNameAction{1, "Stale", makeActionUndoInfoFor<SetTrackNameAction>()}));
    // hashOf works on the store directly, so this is the hash the document has now, with the local
    // rename in it. It has to differ from the kept one for the file name to show which of the two
    // was used.
    const auto fresh = hashOf (editor);
    ASSERT_NE (fresh, cached);
    int divergences = 0;
    editor.session.onDivergence = [&] (juce::int64) { ++divergences; };
    owner.session.sendPresence (juce::var (new juce::DynamicObject()));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return divergences == 1; }));
    const auto name = editor.session.getLastDump().getFileName();
    // The name is built as prefix, sequence number, hash and a further part, joined by
    // underscores. Testing up to the underscore after the hash makes sure the whole hash is
    // matched.
    EXPECT_TRUE (name.startsWith ("virodad_divergence_seq" + juce::String (editor.session.getLastSeq()) + "_" + fresh + "_"))
        << name << " fresh " << fresh << " cached " << cached;
}
} // namespace

// A second start on a running session ends the first channel and joins the
// second project from the whole document, with one subscription to the store.
TEST (CollabSessionLifecycle, ASecondStartMovesToTheOtherProjectFromTheWholeDocument)
{
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    juce::StringArray addresses;
    CollabSession session (store, [&addresses] (const juce::String& address, int, auto)
                           {
                               addresses.add (address);
                               return std::make_unique<QuietSocket>();
                           });
    std::vector<ConnectionState> states;
    session.onConnectionStateChanged = [&] (ConnectionState s) { states.push_back (s); };
    int blocked = 0;
    session.onEditBlocked = [&] (const juce::String&, const juce::String&) { ++blocked; };
    int actionsSeen = 0;
    store.subscribeToActions ([&] (const Action&, const AppState&, const AppState&) { ++actionsSeen; });

    session.start ("wss://h.invalid", "first", "t", false);
    // No stop in between: the second start has to end the first channel itself. The expected
    // states show it, with a "disconnected" between the two "connecting".
    session.start ("wss://h.invalid", "second", "t", false);
    ASSERT_EQ (addresses.size(), 2);
    EXPECT_TRUE (addresses[0].contains ("/collab/project/first?"));
    EXPECT_TRUE (addresses[1].contains ("/collab/project/second?"));
    // A number reached in one project means nothing in another, so the second join asks from -1
    // again and stays pending until the document arrives.
    EXPECT_TRUE (addresses[1].contains ("sinceSeq=-1"));
    EXPECT_EQ (states, (std::vector<ConnectionState>{ConnectionState::connecting, ConnectionState::disconnected,
                                                     ConnectionState::connecting}));
    EXPECT_TRUE (session.isActive());
    EXPECT_TRUE (session.isResyncPending());

    // Still connecting: the one middleware refuses the edit once.
    const auto name = store.getState().tracks[0].name;
    dispatchSetTrackNameAction (store, SetTrackNameAction{0, "Early", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (store.getState().tracks[0].name, name);
    // A middleware registered once per start would sit in the store twice here. One report, and no
    // action reaching the subscribers, shows that the edit was stopped once and completely.
    EXPECT_EQ (blocked, 1);
    EXPECT_EQ (actionsSeen, 0);
    session.stop();
}

// A stop on a session that never started reports nothing and leaves the store alone.
TEST (CollabSessionLifecycle, AStopWhileIdleReportsNothing)
{
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
    int reports = 0;
    session.onConnectionStateChanged = [&] (ConnectionState) { ++reports; };
    session.onPeersChanged = [&] { ++reports; };
    session.onLocksChanged = [&] { ++reports; };
    session.onSnapshotSaveFailed = [&] { ++reports; };
    session.onError = [&] (const juce::String&, const juce::String&) { ++reports; };
    session.stop();
    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (session.isActive());
    EXPECT_EQ (session.getLastSeq(), 0);
    // -1 is what a connection sends as its starting point when it holds nothing. It is separate
    // from the last sequence reached, which is 0 here.
    EXPECT_EQ (session.getResumeSeq(), -1);
    EXPECT_EQ (session.getVetoCount(), 0);
    // Merely constructing a session does not put it between the store and its edits; that begins
    // with a start.
    dispatchSetTrackNameAction (store, SetTrackNameAction{0, "Free", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (store.getState().tracks[0].name, "Free");
}

// After a session ends, the store's own undo and a new project work as without collaboration.
TEST (CollabSessionLifecycle, AfterAStopUndoAndNewProjectAreTheStoresAgain)
{
    StateStore store;
    store.resetState (makeDefaultAppState (3));
    CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
    int undoBlocked = 0;
    session.onUndoBlocked = [&] { ++undoBlocked; };
    session.start ("wss://h.invalid", "p", "t", false);
    session.stop();

    const auto vetoes = store.getVetoCount();
    const auto name = store.getState().tracks[0].name;
    // This would be refused during a session that is not yet live. After the stop it goes through
    // and gives the store's own undo something to take back.
    dispatchSetTrackNameAction (store, SetTrackNameAction{0, "Renamed", makeActionUndoInfoFor<SetTrackNameAction>()});
    ASSERT_EQ (store.getState().tracks[0].name, "Renamed");
    store.dispatch (makeProbeActionAt ((int)actionKindIndex<UndoAction>, store, 0).action);
    EXPECT_EQ (store.getState().tracks[0].name, name);
    store.dispatch (makeProbeActionAt ((int)actionKindIndex<NewProjectAction>, store, 0).action);
    // The store's count covers undo and new project alike, so an unchanged value shows that
    // neither was refused.
    EXPECT_EQ (store.getVetoCount(), vetoes);
    EXPECT_EQ (undoBlocked, 0);
    EXPECT_EQ (session.getVetoCount(), 0);
}

// A snapshot download finishing after the session was destroyed changes nothing.
TEST (CollabSessionLifecycle, ADownloadFinishingAfterTheSessionIsGoneDoesNothing)
{
    StateStore store;
    store.resetState (makeDefaultAppState (2));
    // Lives outside the block, so the completion survives the session that handed it out.
    std::function<void (juce::String)> pendingDownload;
    {
        auto session = std::make_unique<CollabSession> (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
        session->snapshotDownloader = [&] (const juce::String&, std::function<void (juce::String)> done) { pendingDownload = done; };
        session->start ("wss://h.invalid", "p", "t", false);
        session->getClient().handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit","protocol":3})");
        session->getClient().handleText (R"({"t":"sync","seq":7,"snapshotSeq":7,"stateRef":{"hash":"abc","bytes":9},"actions":[]})");
        ASSERT_TRUE (session->isLoading());
        ASSERT_TRUE (pendingDownload != nullptr);
    }
    // The completion has to notice by itself that its session is gone, without touching it. The
    // two tracks stay and the five from the download are not loaded.
    pendingDownload (juce::JSON::toString (appStateToVar (makeDefaultAppState (5))));
    EXPECT_EQ (store.getState().tracks.size(), 2u);
    // The session was still loading when it was destroyed and would have refused this edit. That
    // it goes through shows that the destroyed session no longer stands between the store and its
    // edits.
    dispatchSetTrackNameAction (store, SetTrackNameAction{0, "Free", makeActionUndoInfoFor<SetTrackNameAction>()});
    EXPECT_EQ (store.getState().tracks[0].name, "Free");
}
