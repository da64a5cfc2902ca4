/*
 * Answers the cloud and collaboration commands by passing them to the host and wrapping what it
 * returns. Save, save-as and open are only started here: their reply tells whether the start
 * succeeded, and a client follows the rest through "collab.status", which carries the session
 * facts and the last cloud error. These three need a session token, so "cloud.setSessionToken" has
 * to come first. The test commands change the document on purpose and report its hash before and
 * after.
 */
#include "remote/commands/CloudCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "store/ActionKinds.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/ActionProbes.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

juce::var invalid (const juce::String& message) { return makeControlError ("INVALID_PARAM", message); }
juce::var precondition (const juce::String& message) { return makeControlError ("PRECONDITION", message); }

// A text parameter, or the default when it is absent.
juce::String textOr (const juce::var& params, const char* name, const juce::String& fallback)
{
    return hasControlParam (params, name) ? readControlParamText (params, name) : fallback;
}

juce::var locksToVar (const CollabSessionFacts& session)
{
    juce::Array<juce::var> locks;
    for (const auto& lock : session.locks)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("scope", lock.scope);
        entry->setProperty ("ownerUser", lock.ownerUser);
        entry->setProperty ("ownerConn", lock.ownerConn);
        entry->setProperty ("mode", lock.mode);
        // A lock is own if it belongs to this connection or to the same user on another one: a
        // lock of user "u1" on connection "a" is own for "u1" on connection "b". The empty test
        // keeps two unknown users from matching each other through equal empty ids.
        const bool own = lock.ownerConn == session.connId
                         || (session.userId.isNotEmpty() && session.userId == lock.ownerUser);
        entry->setProperty ("own", own);
        locks.add (juce::var (entry));
    }
    return locks;
}

juce::var collabStatus (ControlCommandHost& host)
{
    const auto account = host.getCloudAccount();
    const auto session = host.getActiveCollabSession();
    auto* status = new juce::DynamicObject();
    status->setProperty ("active", session.has_value());
    status->setProperty ("projectId", account.projectId);
    // The session fields exist only while a session does, so a client must look at "active" before
    // reading them. The project id, the document hash and the last cloud error are reported either
    // way.
    if (session)
    {
        status->setProperty ("connectionState", session->connectionState);
        status->setProperty ("role", session->role);
        status->setProperty ("connId", session->connId);
        status->setProperty ("serverSeq", session->serverSeq);
        status->setProperty ("syncing", session->syncing);
        status->setProperty ("peers", session->peers);
        status->setProperty ("divergenceDetected", session->divergenceDetected);
        status->setProperty ("unconfirmedSave", session->unconfirmedSave);
        status->setProperty ("editBlocked", session->editBlocked);
        status->setProperty ("lockDenied", session->lockDenied);
        status->setProperty ("nestedVetoed", session->nestedVetoed);
        status->setProperty ("outOfOrderAcks", session->outOfOrderAcks);
        status->setProperty ("locks", locksToVar (*session));
    }
    status->setProperty ("docHash", host.getDocumentHash());
    status->setProperty ("lastCloudError", account.lastError);
    return makeControlResult (juce::var (status));
}

// A void result means "go on", anything else is the finished refusal. Callers must test isVoid and
// return a refusal unchanged.
juce::var signedInOr (ControlCommandHost& host)
{
    if (host.getCloudAccount().sessionToken.isEmpty())
        return precondition ("sign in first (cloud.setSessionToken)");
    return {};
}

// The error text is used only when the start failed, so callers can pass the string the host
// filled without looking at it.
juce::var startedOr (bool started, const juce::String& error)
{
    return started ? makeControlResult() : makeControlError ("COMMAND_FAILED", error);
}

juce::var sweepDispatch (ControlCommandHost& host, const juce::var& params)
{
    // A missing index becomes -1 and is passed on as such; no range check is made here.
    const auto index = readLooseInt (params, "index", -1);
    const auto contentId = static_cast<juce::int64> (readControlParam (params, "contentId", 0));
    auto& store = host.getControlStore();
    auto probe = makeProbeActionAt (index, store, contentId);

    auto* result = new juce::DynamicObject();
    result->setProperty ("name", getActionTypeName (probe.action));
    // A probe with a note is one to skip: the note becomes the skipReason and nothing is
    // dispatched. Such a reply has the name but no hashes and no localOnly.
    if (probe.note != nullptr)
    {
        result->setProperty ("dispatched", false);
        result->setProperty ("skipReason", juce::String (probe.note));
        return makeControlResult (juce::var (result));
    }
    result->setProperty ("localOnly", isLocalOnlyAction (probe.action));
    // The two hashes must enclose the dispatch directly, so that a difference between them can be
    // put down to this one action.
    result->setProperty ("hashBefore", host.getDocumentHash());
    store.dispatch (probe.action);
    result->setProperty ("hashAfter", host.getDocumentHash());
    result->setProperty ("dispatched", true);
    return makeControlResult (juce::var (result));
}

juce::var injectDivergence (ControlCommandHost& host, const juce::var& params)
{
    // Without a session there are no peers to diverge from, so the request is refused before the
    // track is looked at.
    if (! host.getActiveCollabSession())
        return precondition ("no active collab session");
    const auto trackIndex = readLooseInt (params, "trackIndex", 0);
    const auto& tracks = host.getControlStore().getState().tracks;
    if (trackIndex < 0 || trackIndex >= static_cast<int> (tracks.size()))
        return invalid ("trackIndex out of range");
    // The new volume must differ from the present one, or the hash would have no reason to change.
    // Louder than 0.5 goes to 0.25 and the rest to 0.75, so 0.8 becomes 0.25 and 0.5 becomes 0.75:
    // a step of at least 0.25.
    const auto volume = tracks[static_cast<size_t> (trackIndex)].volume > 0.5f ? 0.25f : 0.75f;

    const auto hashBefore = host.getDocumentHash();
    const Action action {SetTrackVolumeAction {trackIndex, volume, makeActionUndoInfoFor<SetTrackVolumeAction>()}};
    // Handed to the host instead of store.dispatch, the path "test.collab.sweepDispatch" takes.
    // The host can refuse it, and the hash taken above is then dropped.
    if (! host.applyCollabActionLocally (action))
        return precondition ("session refused the injection");
    auto* result = new juce::DynamicObject();
    result->setProperty ("hashBefore", hashBefore);
    result->setProperty ("hashAfter", host.getDocumentHash());
    result->setProperty ("injectedVolume", static_cast<double> (volume));
    result->setProperty ("trackIndex", trackIndex);
    return makeControlResult (juce::var (result));
}
} // namespace

void addCloudCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    executor.add ("collab.status", [&host] (const ControlCall&) { return collabStatus (host); });
    executor.add ("cloud.setSessionToken", [&host] (const ControlCall& call) {
        const auto token = readControlParamText (call.params, "token");
        // No sign-in check here, since this command supplies the token the others ask for. An
        // empty token is refused, because signedInOr reads an empty token as not signed in.
        if (token.isEmpty())
            return invalid ("token is required");
        host.setCloudSession (token, textOr (call.params, "email", placeholderCloudEmail));
        return makeControlResult();
    });
    executor.add ("cloud.saveAs", [&host] (const ControlCall& call) {
        if (auto refused = signedInOr (host); ! refused.isVoid())
            return refused;
        juce::String error;
        const auto started = host.startCloudSaveAs (textOr (call.params, "name", "Untitled"),
                                                    textOr (call.params, "visibility", "private"),
                                                    textOr (call.params, "description", {}),
                                                    textOr (call.params, "tags", {}), error);
        return startedOr (started, error);
    });
    executor.add ("cloud.save", [&host] (const ControlCall&) {
        if (auto refused = signedInOr (host); ! refused.isVoid())
            return refused;
        // A plain save needs a project to write to, while "cloud.saveAs" does not. The sign-in is
        // tested first, so a client lacking both is told to sign in.
        if (host.getCloudAccount().projectId.isEmpty())
            return precondition ("no cloud project open (cloud.saveAs / cloud.openProject)");
        juce::String error;
        const auto started = host.startCloudSave (error);
        return startedOr (started, error);
    });
    executor.add ("cloud.openProject", [&host] (const ControlCall& call) {
        if (auto refused = signedInOr (host); ! refused.isVoid())
            return refused;
        const auto projectId = readControlParamText (call.params, "projectId");
        if (projectId.isEmpty())
            return invalid ("projectId is required");
        juce::String error;
        // Without a title the project id serves as one.
        const auto started = host.startCloudOpen (projectId, textOr (call.params, "title", projectId), error);
        return startedOr (started, error);
    });
    // Tells a client how many probe kinds there are without dispatching one. It touches no state,
    // so it needs no host.
    executor.add ("test.collab.sweepInfo", [] (const ControlCall&) {
        auto* info = new juce::DynamicObject();
        info->setProperty ("count", probeKindCount);
        return makeControlResult (juce::var (info));
    });
    executor.add ("test.collab.sweepDispatch", [&host] (const ControlCall& call) { return sweepDispatch (host, call.params); });
    executor.add ("test.collab.injectDivergence", [&host] (const ControlCall& call) { return injectDivergence (host, call.params); });
}
} // namespace Virodad
