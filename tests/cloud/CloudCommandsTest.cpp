// The cloud and collaboration control commands, driven through the executor
// as a control client drives them, over real stores and, for the sweep, two
// collaboration sessions joined through the in-process collaboration server.

#include "cloud/FakeCollabServer.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/SharedDocHash.h"

#include "remote/ControlCommandExecutor.h"
#include "remote/ControlReplies.h"
#include "remote/commands/CloudCommands.h"
#include "store/ActionKinds.h"
#include "store/StateStore.h"
#include "store/dispatch/ActionProbes.h"

#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;
using namespace VirodadStore;

// A successful reply has no error object. Looking up a key in an empty var gives another empty
// var, so both helpers then return empty text, which the case tables use to mean success.
juce::String codeOf (const juce::var& reply) { return reply["error"]["code"].toString(); }
juce::String messageOf (const juce::var& reply) { return reply["error"]["message"].toString(); }

// A program's side of the commands: its store, its account and, once joined,
// its collaboration session.
struct CloudHost : ControlCommandHost
{
    // The executor is a member built from this host, so it exists by the time the body registers
    // the commands.
    CloudHost() { addCloudCommands (executor); }
    // Done in the destructor's body, while the store and the executor are still alive; members are
    // destroyed only after it.
    ~CloudHost() override { revokeControlCommandReferences(); }

    StateStore& getControlStore() override { return store; }
    int getSelectedTrackIndex() override { return 0; }
    bool isAudioExportRunning() override { return exportRunning; }
    bool isShuttingDown() const override { return false; }
    bool isTestMode() const override { return testMode; }
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override
    {
        return executor.execute (method, params);
    }

    CloudAccountFacts getCloudAccount() override { return account; }
    // Replaces both fields together, so a new token never keeps the email of the previous one.
    void setCloudSession (const juce::String& token, const juce::String& email) override
    {
        account.sessionToken = token;
        account.email = email;
    }
    bool startCloudSaveAs (const juce::String& name, const juce::String& visibility, const juce::String& description,
                           const juce::String& tags, juce::String&) override
    {
        // The start functions only note their arguments, separated by bars. Returning true means
        // that the work was started, and the account is left as it was.
        started.add ("saveAs|" + name + "|" + visibility + "|" + description + "|" + tags);
        return true;
    }
    bool startCloudSave (juce::String&) override
    {
        started.add ("save");
        return true;
    }
    bool startCloudOpen (const juce::String& projectId, const juce::String& title, juce::String& error) override
    {
        // A reserved id that plays a failing open: it fills in the error text and notes nothing in
        // the started list.
        if (projectId == "missing")
        {
            error = "Could not open the cloud project";
            return false;
        }
        started.add ("open|" + projectId + "|" + title);
        return true;
    }
    std::optional<CollabSessionFacts> getActiveCollabSession() override
    {
        // A stopped session counts as none, just like a null pointer, so commands answer the same
        // in both cases.
        if (session == nullptr || ! session->isActive())
            return std::nullopt;
        CollabSessionFacts facts;
        // State, role and user are fixed text, also for the editor's host. Only the connection id,
        // sequence, peers, divergence count and locks come from the session, so a test can rely on
        // those alone.
        facts.connectionState = "live";
        facts.role = "owner";
        facts.connId = session->getConnId();
        facts.userId = "owner";
        facts.serverSeq = session->getLastSeq();
        facts.peers = static_cast<int> (session->getPeers().size());
        facts.divergenceDetected = session->getDivergenceCount();
        for (const auto& [scope, lock] : session->getLocks())
            facts.locks.push_back ({scope, lock.ownerUser, lock.ownerConn, lock.mode});
        return facts;
    }
    bool applyCollabActionLocally (const Action& action) override
    {
        // Goes through the session rather than the store, because a plain dispatch would be sent
        // on to the peers.
        return session != nullptr && session->applyWithoutBroadcast (action);
    }
    // Computed anew from the current state at each call, so a hash taken earlier does not follow
    // later changes.
    juce::String getDocumentHash() override { return VirodadCollab::computeSharedDocHash (store.getState()).docHashText(); }

    juce::var run (const juce::String& method, const juce::String& json = "{}")
    {
        return executor.execute (method, juce::JSON::parse (json));
    }

    // The store comes first because members are built in order and destroyed in reverse, so it
    // outlasts the executor that works on it.
    StateStore store;
    ControlCommandExecutor executor {*this};
    CloudAccountFacts account;
    // Not owned. It must be null or point to a living session whenever a command runs.
    VirodadCollab::CollabSession* session = nullptr;
    // On by default, since several of the commands exist only in test mode.
    bool testMode = true, exportRunning = false;
    juce::StringArray started;
};

TEST (CloudCommands, StatusWithoutASessionHasOnlyTheFourKeys)
{
    CloudHost host;
    host.account.projectId = "p-7";
    host.account.lastError = "Upload failed";
    host.exportRunning = true; // read-only: it still answers during an export
    const auto reply = host.run ("collab.status");
    ASSERT_TRUE ((bool) reply["ok"]);
    auto* data = reply["data"].getDynamicObject();
    ASSERT_NE (data, nullptr);
    juce::StringArray keys;
    for (const auto& property : data->getProperties())
        keys.add (property.name.toString());
    // Compares the full list in order, so a key that belongs to a joined session, such as peers,
    // would fail here.
    EXPECT_EQ (keys.joinIntoString (","), "active,projectId,docHash,lastCloudError");
    EXPECT_FALSE ((bool) reply["data"]["active"]);
    EXPECT_EQ (reply["data"]["projectId"].toString(), "p-7");
    EXPECT_EQ (reply["data"]["docHash"].toString(), host.getDocumentHash());
    EXPECT_EQ (reply["data"]["lastCloudError"].toString(), "Upload failed");
}

TEST (CloudCommands, SigningInSavingAndOpening)
{
    CloudHost host;
    struct Case
    {
        const char* method;
        const char* params;
        const char* code; // empty: success
        const char* message;
    };
    // The sign-in check comes first. cloud.save complains about the missing token and not about
    // the missing project, and cloud.openProject is refused even with a valid id.
    const Case beforeSignIn[] = {
        {"cloud.saveAs", "{}", "PRECONDITION", "sign in first (cloud.setSessionToken)"},
        {"cloud.save", "{}", "PRECONDITION", "sign in first (cloud.setSessionToken)"},
        {"cloud.openProject", "{\"projectId\": \"p1\"}", "PRECONDITION", "sign in first (cloud.setSessionToken)"},
        {"cloud.setSessionToken", "{}", "INVALID_PARAM", "token is required"},
        {"cloud.setSessionToken", "{\"token\": \"\"}", "INVALID_PARAM", "token is required"},
    };
    for (const auto& c : beforeSignIn)
    {
        const auto reply = host.run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.method << " " << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.method;
    }
    // A refused command must not have reached the host at all.
    EXPECT_TRUE (host.started.isEmpty());

    // Without an email the command fills in the placeholder address; with one, as in the next
    // call, the given address is stored.
    EXPECT_TRUE ((bool) host.run ("cloud.setSessionToken", R"({"token": "tok-1"})")["ok"]);
    EXPECT_EQ (host.account.sessionToken, "tok-1");
    EXPECT_EQ (host.account.email, juce::String (placeholderCloudEmail));
    EXPECT_TRUE ((bool) host.run ("cloud.setSessionToken", R"({"token": "tok-2", "email": "a@b.test"})")["ok"]);
    EXPECT_EQ (host.account.email, "a@b.test");

    // With a token set, the later checks come into view: save needs an open project, open needs an
    // id, and the error text the host sets for the id "missing" is passed on unchanged.
    const Case afterSignIn[] = {
        {"cloud.save", "{}", "PRECONDITION", "no cloud project open (cloud.saveAs / cloud.openProject)"},
        {"cloud.openProject", "{}", "INVALID_PARAM", "projectId is required"},
        {"cloud.openProject", "{\"projectId\": \"missing\"}", "COMMAND_FAILED", "Could not open the cloud project"},
        {"cloud.saveAs", "{}", "", ""},
        {"cloud.saveAs", R"({"name": "Song", "tags": "lofi", "description": "d", "visibility": "public"})", "", ""},
        {"cloud.openProject", "{\"projectId\": \"p9\"}", "", ""},
        {"cloud.openProject", "{\"projectId\": \"p9\", \"title\": \"Nine\"}", "", ""},
    };
    for (const auto& c : afterSignIn)
    {
        const auto reply = host.run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.method << " " << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.method;
    }
    // Name, visibility, description and tags, in this order.
    EXPECT_EQ (host.started.joinIntoString (";"),
               "saveAs|Untitled|private||;saveAs|Song|public|d|lofi;open|p9|p9;open|p9|Nine");

    // Set by hand because the host's startCloudOpen only notes the call and does not change the
    // account.
    host.account.projectId = "p9";
    EXPECT_TRUE ((bool) host.run ("cloud.save")["ok"]);
    EXPECT_EQ (host.started[host.started.size() - 1], "save");
}

TEST (CloudCommands, TestOnlyMethodsAreUnknownOutsideTestMode)
{
    CloudHost host;
    host.testMode = false;
    for (const auto* method : {"cloud.setSessionToken", "test.collab.sweepInfo", "test.collab.sweepDispatch",
                               "test.collab.injectDivergence"})
    {
        // The same parameters go to each method. Should cloud.setSessionToken run after all, its
        // token would show in the account checked below.
        const auto reply = host.run (method, R"({"token": "stolen"})");
        EXPECT_EQ (codeOf (reply), "METHOD_NOT_FOUND") << method;
        EXPECT_EQ (messageOf (reply), "Unsupported method: " + juce::String (method));
    }
    EXPECT_TRUE (host.account.sessionToken.isEmpty());
    // Status is not limited to test mode, which shows that the switch hides single commands and
    // not the whole group.
    EXPECT_TRUE ((bool) host.run ("collab.status")["ok"]);
}

TEST (CloudCommands, SweepProbesOutOfRangeAndLocalOnlyKinds)
{
    CloudHost host;
    host.store.resetState (makeDefaultAppState (2));
    // Valid probe indexes are therefore 0 to 200.
    EXPECT_EQ ((int) host.run ("test.collab.sweepInfo")["data"]["count"], 201);

    // One past the end, a negative index and no index at all are treated alike. The reply still
    // succeeds, but it has no hash before the dispatch because nothing was dispatched.
    for (const auto* params : {R"({"index": 201})", R"({"index": -5})", "{}"})
    {
        const auto reply = host.run ("test.collab.sweepDispatch", params);
        EXPECT_EQ (reply["data"]["name"].toString(), "UndoAction") << params;
        EXPECT_FALSE ((bool) reply["data"]["dispatched"]);
        EXPECT_EQ (reply["data"]["skipReason"].toString(), "probe index out of range");
        EXPECT_FALSE (reply["data"].hasProperty ("hashBefore"));
    }

    // Looks for the first kind that is local only and whose probe has no note. Searching keeps the
    // test independent of the order of the kinds.
    int localIndex = -1;
    for (int i = 0; i < probeKindCount && localIndex < 0; ++i)
        if (isLocalOnlyActionKind ((size_t) i) && makeProbeActionAt (i, host.store, 0).note == nullptr)
            localIndex = i;
    // Must stop the test here: -1 cast to size_t below would become a huge index.
    ASSERT_GE (localIndex, 0);
    // The index may come as a text (loose integer).
    const auto reply = host.run ("test.collab.sweepDispatch", "{\"index\": \"" + juce::String (localIndex) + "\"}");
    EXPECT_EQ (reply["data"]["name"].toString(), juce::String (std::string (getActionKindName ((size_t) localIndex))));
    EXPECT_TRUE ((bool) reply["data"]["localOnly"]);
    EXPECT_TRUE ((bool) reply["data"]["dispatched"]);
    // Nothing has changed the store since the reply, so a hash computed now must match the one it
    // reports.
    EXPECT_EQ (reply["data"]["hashAfter"].toString(), host.getDocumentHash());
}

TEST (CloudCommands, InjectingADivergenceNeedsASessionAndATrack)
{
    CloudHost host;
    host.store.resetState (makeDefaultAppState (2));
    const auto reply = host.run ("test.collab.injectDivergence");
    // The tracks are there but no session is, and the reply names the session.
    EXPECT_EQ (codeOf (reply), "PRECONDITION");
    EXPECT_EQ (messageOf (reply), "no active collab session");
}

// Joins an owner and an editor to one project and ties each session to its host, so commands run
// on either side act on a shared document.
class JoinedCloudHosts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tracks and the clip exist before the owner connects, so the editor can only learn of
        // them through the server.
        owner.store.resetState (makeDefaultAppState (3));
        auto created = makeProbeAction<CreateContentAction> (owner.store, 0);
        // The id is read from the action itself, then used by the sweep to aim its probes at a
        // clip that exists.
        clipId = std::get<CreateContentAction> (created.action).contentId;
        owner.store.dispatch (created.action);
        // Both callbacks are set before start(), so the first sync cannot be missed.
        ownerSession.onSynced = [this] { ++ownerSyncs; };
        editorSession.onSynced = [this] { ++editorSyncs; };
        ownerSession.start ("ws://127.0.0.1:9", "project 1", "owner-token", true);
        // Waits for the sync and for the server to hold a snapshot. An editor joining earlier
        // would find no document to load.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ownerSyncs > 0 && server.snapshot.isNotEmpty(); }));
        editorSession.start ("ws://127.0.0.1:9", "project 1", "editor-token", false);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return editorSyncs > 0; }));
        owner.session = &ownerSession;
        editor.session = &editorSession;
    }
    void TearDown() override
    {
        // The sessions are declared after the hosts and so are destroyed first; without this the
        // hosts would be left with dangling pointers.
        owner.session = editor.session = nullptr;
    }

    // Both halves are needed. Settled sends show that the server has taken the actions but not
    // that the peer has received them, and equal sequence numbers alone could hold while an action
    // is still on its way.
    bool converge()
    {
        return VirodadTest::pumpMessagesUntil ([&] {
            return ownerSession.getClient().allSendsSettled() && editorSession.getClient().allSendsSettled()
                   && ownerSession.getLastSeq() == server.seq && editorSession.getLastSeq() == server.seq;
        });
    }

    // The order sets the lifetimes: the temporary home surrounds everything else, and the
    // sessions, which refer to the stores and the server's factories, go before both.
    VirodadTest::TemporaryHome home;
    VirodadTest::FakeCollabServer server;
    CloudHost owner, editor;
    VirodadCollab::CollabSession ownerSession {owner.store, server.factory ("owner", "owner")};
    VirodadCollab::CollabSession editorSession {editor.store, server.factory ("ed", "edit")};
    int ownerSyncs = 0, editorSyncs = 0;
    juce::int64 clipId = 0;
};

// The sweep a test client runs: every probe through the commands on one
// program; both documents agree afterwards, by the hash "collab.status" reports.
TEST_F (JoinedCloudHosts, SweepOfEveryProbeLeavesBothHashesEqual)
{
    // Taken from the command, as a control client would, and compared with 201 only after the
    // loop.
    const int count = owner.run ("test.collab.sweepInfo")["data"]["count"];
    int dispatched = 0, skipped = 0;
    for (int index = 0; index < count; ++index)
    {
        const auto reply = owner.run ("test.collab.sweepDispatch",
                                      "{\"index\": " + juce::String (index) + ", \"contentId\": " + juce::String (clipId) + "}");
        ASSERT_TRUE ((bool) reply["ok"]) << index;
        if ((bool) reply["data"]["dispatched"])
            ++dispatched;
        else
        {
            ++skipped;
            EXPECT_TRUE (reply["data"]["skipReason"].toString().isNotEmpty());
        }
        // Waiting after each probe lets the next one start from agreeing documents, and a failure
        // names the probe that caused it.
        ASSERT_TRUE (converge()) << reply["data"]["name"].toString();
    }
    EXPECT_EQ (dispatched + skipped, 201);
    // At most ten of the 201 may be skipped. Otherwise equal hashes could come from a sweep that
    // did very little.
    EXPECT_GT (dispatched, 190);

    const auto ownerStatus = owner.run ("collab.status")["data"];
    const auto editorStatus = editor.run ("collab.status")["data"];
    EXPECT_TRUE ((bool) ownerStatus["active"]);
    EXPECT_EQ ((int) ownerStatus["peers"], 1);
    EXPECT_EQ ((int) ownerStatus["divergenceDetected"], 0);
    EXPECT_EQ (ownerStatus["docHash"].toString(), editorStatus["docHash"].toString());
    // Rules out two empty hashes passing as equal.
    EXPECT_FALSE (ownerStatus["docHash"].toString().isEmpty());
}

// Two injections on a track at 0.5 set it to 0.75, then 0.25; the peer does not hear them.
TEST_F (JoinedCloudHosts, InjectedDivergenceStaysLocal)
{
    // A baseline is needed because joining has already sent messages to the server.
    const auto sentBefore = server.received.size();
    ASSERT_FLOAT_EQ (editor.store.getState().tracks[1].volume, owner.store.getState().tracks[1].volume);
    const auto startVolume = editor.store.getState().tracks[1].volume;

    auto reply = editor.run ("test.collab.injectDivergence", R"({"trackIndex": 1})");
    ASSERT_TRUE ((bool) reply["ok"]) << messageOf (reply);
    const double first = reply["data"]["injectedVolume"];
    // The new volume is picked from the far side of 0.5, so it differs from any start value and
    // the hash has to change. Exactly 0.5 gives 0.75.
    EXPECT_DOUBLE_EQ (first, startVolume > 0.5f ? 0.25 : 0.75);
    EXPECT_NE (reply["data"]["hashBefore"].toString(), reply["data"]["hashAfter"].toString());
    EXPECT_EQ ((int) reply["data"]["trackIndex"], 1);
    reply = editor.run ("test.collab.injectDivergence", R"({"trackIndex": 1})");
    EXPECT_DOUBLE_EQ ((double) reply["data"]["injectedVolume"], first > 0.5 ? 0.25 : 0.75);
    // 0.25 and 0.75 are exact in both float and double, so the conversion loses nothing.
    EXPECT_FLOAT_EQ (editor.store.getState().tracks[1].volume, (float) (double) reply["data"]["injectedVolume"]);
    EXPECT_EQ (server.received.size(), sentBefore);

    // The document has three tracks, so 3 is the first index past the end.
    for (const auto* params : {R"({"trackIndex": 3})", R"({"trackIndex": -1})"})
        EXPECT_EQ (messageOf (editor.run ("test.collab.injectDivergence", params)), "trackIndex out of range");
    // The host keeps its pointer to the stopped session; the refusal comes from that session no
    // longer being active.
    editorSession.stop();
    EXPECT_EQ (messageOf (editor.run ("test.collab.injectDivergence")), "no active collab session");
}
} // namespace
