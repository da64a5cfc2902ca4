/*
 * Keeps the local store in step with a document whose edits the server puts in order. A local
 * dispatch first passes filterDispatch, then the reducer, then onLocalAction, which sends it and
 * keeps a pending entry until it is acknowledged or denied. Remote actions are dispatched with
 * applyingRemote set, so these hooks step aside, and pending edits are then laid on top again. A
 * sync sets a new base and ends in reachBaseline; until then loading and resyncPending hold edits
 * back. lastSeq ties the document to the server's numbering, which checkpoints, reconnects and
 * hash comparisons rely on.
 */
#include "cloud/collab/CollabSession.h"

#include "cloud/collab/CollabScopes.h"
#include "cloud/collab/CollabWire.h"
#include "cloud/collab/PrivateFiles.h"

#include "store/ActionKinds.h"
#include "store/StateStore.h"
#include "store/codec/ActionJson.h"
#include "store/json/ContentJson.h"
#include "store/json/ProjectJson.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

#include <limits>

namespace VirodadCollab
{
using VirodadStore::Action;
using VirodadStore::AppState;

namespace
{
juce::var objectWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto object = std::make_unique<juce::DynamicObject>();
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);
    return juce::var (object.release());
}

juce::String documentText (const AppState& state)
{
    return juce::JSON::toString (VirodadStore::appStateToVar (state), false, 15);
}

// Returns -1 for an id that is not in the state. Callers test for it or pass it on as "no track".
int trackIndexOfId (const AppState& state, juce::int64 trackId)
{
    for (size_t i = 0; i < state.tracks.size(); ++i)
        if (state.tracks[i].trackId == trackId)
            return (int)i;
    return -1;
}

// The counts are compared first, so an added or removed track or clip spares both hash passes.
// Equal counts prove nothing, and then the hashes decide.
bool sharedDocumentChanged (SharedDocHasher& hasher, const AppState& before, const AppState& after)
{
    if (before.tracks.size() != after.tracks.size() || before.contents.size() != after.contents.size()
        || before.controllerMappings.size() != after.controllerMappings.size())
        return true;
    // The JSON forms are the document; comparing them leaves the runtime fields out.
    const auto hb = hasher.compute (before), ha = hasher.compute (after);
    return hb.combined != ha.combined;
}
} // namespace

// The clock is read through nowMs, which the limits on resyncs, hashing and comparisons share. The
// two timers run the same checkpointTick and differ only in the flag: true for publishing, false
// for a requested save.
CollabSession::CollabSession (VirodadStore::StateStore& s, CollabSocketFactory socketFactory)
    : store (s), client (std::move (socketFactory)), nowMs ([] { return juce::Time::currentTimeMillis(); })
{
    wireClientCallbacks();
    publishTimer.callback = [this] { checkpointTick (true); };
    requestedTimer.callback = [this] { checkpointTick (false); };
}

CollabSession::~CollabSession()
{
    // Snapshot callbacks hold a copy of this token and test it before they touch the session. It
    // is cleared first, so a download or upload that ends later finds it false.
    aliveToken->exchange (false);
    stop();
}

void CollabSession::wireClientCallbacks()
{
    client.onConnectionStateChanged = [this] (ConnectionState s) { handleConnectionState (s); };
    client.onWelcome = [this] (const juce::String& conn, const juce::String& user, const juce::String& color, const juce::String& role,
                               juce::int64 seq, const std::vector<Peer>& present) { handleWelcome (conn, user, color, role, seq, present); };
    client.onSyncState = [this] (const juce::String& s, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions, juce::int64 seq)
    { handleSyncState (s, snapshotSeq, actions, seq); };
    client.onSyncStateRef = [this] (const juce::String& hash, juce::int64 bytes, juce::int64 snapshotSeq,
                                    const juce::Array<juce::var>& actions, juce::int64 seq)
    { handleSyncStateRef (hash, bytes, snapshotSeq, actions, seq); };
    client.onAction = [this] (juce::int64 seq, const juce::String&, const juce::String&, juce::int64, const juce::String&,
                              const juce::var& payload)
    {
        // An action that arrives while a snapshot loads would be wiped out when the document is
        // replaced. It waits in buffered, and applyBufferedActions plays it afterwards in the
        // server's order.
        if (loading)
            buffered.emplace_back (seq, payload);
        else
            applyRemoteAction (payload, seq);
    };
    client.onSnapshotAck = [this] (juce::int64 seq) { handleSnapshotAck (seq); };
    client.onAck = [this] (juce::int64 clientSeq, juce::int64 seq) { handleAck (clientSeq, seq); };
    client.onRequestSnapshot = [this] { handleSnapshotRequest(); };
    client.onLockState = [this] (const std::vector<Lock>& all) { handleLockState (all); };
    client.onLockGranted = [this] (const Lock& l) { handleLockGranted (l); };
    client.onLockDenied = [this] (const juce::String& scope, const juce::String& conn, const juce::String& user)
    { handleLockDenied (scope, conn, user); };
    client.onLockReleased = [this] (const juce::String& scope) { handleLockReleased (scope); };
    client.onPeerJoined = [this] (const Peer& p) { handlePeerJoined (p); };
    client.onPeerLeft = [this] (const juce::String& conn, const juce::String& user) { handlePeerLeft (conn, user); };
    client.onPresence = [this] (const juce::String& conn, const juce::String& user, const juce::String& color, const juce::var& data)
    { handlePresence (conn, user, color, data); };
    client.onChat = [this] (const juce::String& from, const juce::String& author, const juce::String& color,
                            const juce::String& text, const juce::var& attachments, juce::int64 ts)
    { handleChat (from, author, color, text, attachments, ts); };
    client.onChatHistory = [this] (const juce::Array<juce::var>& messages) { handleChatHistory (messages); };
    client.onError = [this] (const juce::String& code, const juce::String& message)
    {
        Virodad::AppLog::write ("[Collab] server error frame: " + code + " - " + message);
        if (code == "snapshot")
        {
            // Forgets the uploaded body, so the next checkpoint sends the document anew and does
            // not repeat the reference.
            committedSeq = -1;
            committedHash = {};
            committedBytes = 0;
        }
        if (onError)
            onError (code, message);
    };
}

void CollabSession::handleWelcome (const juce::String& conn, const juce::String& user, const juce::String&, const juce::String& role,
                                   juce::int64, const std::vector<Peer>& present)
{
    connId = conn;
    userId = user;
    projectRole = role;
    // The flag makes this a one-time notice until stop clears it. The argument true means that the
    // server demands a newer protocol; applyRemoteAction passes false when an action kind is
    // unknown.
    if (client.getMinProtocol() > collabProtocolVersion && !forcedViewOnly)
    {
        forcedViewOnly = true;
        if (onNewerVersion)
            onNewerVersion (true);
    }
    // The welcome's list replaces the old one, so peers that left while this side was offline do
    // not linger.
    peers.clear();
    for (const auto& p : present)
    {
        peers[p.connId] = p;
        if (onPeerJoined)
            onPeerJoined (p);
    }
    if (onPeersChanged)
        onPeersChanged();
}

void CollabSession::handlePeerJoined (const Peer& p)
{
    peers[p.connId] = p;
    if (onPeerJoined)
        onPeerJoined (p);
    if (onPeersChanged)
        onPeersChanged();
}

void CollabSession::handlePeerLeft (const juce::String& conn, const juce::String& user)
{
    const auto known = peers.find (conn);
    // The entry is copied before it is erased, because onPeerLeft still needs its details. An
    // unknown connection gets a peer made from the two ids.
    const auto leaving = known != peers.end() ? known->second : Peer{conn, user, {}, {}};
    peers.erase (conn);
    // A departed connection sends no further presence. Were it left in recording, decideDispatch
    // would go on refusing tempo and meter edits on its behalf.
    recording.erase (conn);
    const auto before = locks.size();
    std::erase_if (locks, [&] (const auto& entry) { return entry.second.ownerConn == conn; });
    if (onPeerLeft)
        onPeerLeft (leaving);
    if (onPeersChanged)
        onPeersChanged();
    if (locks.size() != before && onLocksChanged)
        onLocksChanged();
}

void CollabSession::handlePresence (const juce::String& conn, const juce::String& user, const juce::String& color, const juce::var& data)
{
    // The hash comparison runs on the raw data first, as it does not depend on who sent it.
    // Presence without isRecording counts as not recording, so a peer leaves the set with its next
    // plain presence.
    handleDivergence (data);
    if (Virodad::readJsonBool (data, "isRecording", false))
        recording.insert (conn);
    else
        recording.erase (conn);
    const auto known = peers.find (conn);
    if (onPresence)
        onPresence (known != peers.end() ? known->second : Peer{conn, user, {}, color}, data);
}

void CollabSession::handleChat (const juce::String& from, const juce::String& author, const juce::String& color,
                                const juce::String& text, const juce::var& attachments, juce::int64 ts)
{
    chatLog.push_back ({author, color, text, ts, from == connId,
                        Virodad::WhatsAppChat::attachmentsFromVar (attachments)});
    if (onChatMessage)
        onChatMessage (chatLog.back());
}

void CollabSession::handleChatHistory (const juce::Array<juce::var>& messages)
{
    // Cleared first, so a history that arrives a second time replaces the log and does not double
    // it.
    chatLog.clear();
    for (const auto& m : messages)
    {
        chatLog.push_back ({Virodad::readJsonString (m, "author", {}), Virodad::readJsonString (m, "color", {}),
                            Virodad::readJsonString (m, "text", {}), Virodad::readJsonInt64 (m, "ts", 0),
                            Virodad::readJsonString (m, "from", {}) == connId,
                            Virodad::WhatsAppChat::attachmentsFromVar (m.getProperty ("attachments", {}))});
    }
    if (onChatHistory)
        onChatHistory();
}

void CollabSession::handleLockState (const std::vector<Lock>& all)
{
    locks.clear();
    for (const auto& l : all)
    {
        locks[l.scope] = l;
        // A lock that this connection now owns answers its open request. Entries for sent edits in
        // the same scope stay, since they wait for an acknowledgement and not for a grant.
        if (l.ownerConn == connId)
            std::erase_if (pending, [&] (const PendingSend& p) { return p.awaitingGrant && p.lockScope == l.scope; });
    }
    if (onLocksChanged)
        onLocksChanged();
}

void CollabSession::handleLockGranted (const Lock& l)
{
    locks[l.scope] = l;
    if (l.ownerConn == connId)
        std::erase_if (pending, [&] (const PendingSend& p) { return p.awaitingGrant && p.lockScope == l.scope; });
    if (onLocksChanged)
        onLocksChanged();
}

void CollabSession::handleLockReleased (const juce::String& scope)
{
    locks.erase (scope);
    if (onLocksChanged)
        onLocksChanged();
}

void CollabSession::handleSnapshotRequest()
{
    // tryCheckpoint can still put the work off until sends are settled, and doUploadSnapshot also
    // turns it down during a resync.
    if (active && canEdit() && !loading)
    {
        Virodad::AppLog::write ("[Collab][checkpoint] server requested a checkpoint @seq " + juce::String (lastSeq));
        tryCheckpoint();
    }
    else
        Virodad::AppLog::write ("[Collab][checkpoint] server checkpoint request SKIPPED (active=" + juce::String ((int)active)
                                + " canEdit=" + juce::String ((int)canEdit()) + " loading=" + juce::String ((int)loading) + ")");
}

void CollabSession::start (const juce::String& base, const juce::String& project, const juce::String& sessionToken,
                           bool seedFromLocalDocument)
{
    // Everything from an earlier session is dropped before the new values are stored, because stop
    // resets several of the same fields.
    stop();
    baseUrl = base;
    projectId = project;
    token = sessionToken;
    seedFromLocal = seedFromLocalDocument;
    lastSeq = 0;
    reconnectAttempts = 0;
    active = true;
    installMiddleware();
    // Edits are held back from here until startSync clears the flag. The -1 asks for the whole
    // document, as no number is known yet.
    resyncPending = true;
    resumeSeq = -1;
    client.connect (baseUrl, projectId, token, -1);
}

void CollabSession::installMiddleware()
{
    // The middleware judges an action before the reducer runs; the subscription sees it afterwards
    // with both states. Only the first can refuse, only the second can tell what has changed.
    store.setMiddleware ([this] (const Action& a) { return filterDispatch (a); });
    if (actionSubscription < 0)
        actionSubscription = store.subscribeToActions ([this] (const Action& a, const AppState& before, const AppState& after)
                                                       { onLocalAction (a, before, after); });
    store.onUndoEntryPushed = [this] (const AppState& before, const AppState& after)
    {
        // Remote actions stay out of the session's history, so undo takes back this user's own
        // edits and not those of a peer.
        if (active && !applyingRemote)
            history.recordEntry (before, after);
    };
    store.onUndoEntryMerged = [this] (const AppState& before, const AppState& after)
    {
        if (active && !applyingRemote)
            history.mergeIntoLastEntry (before, after);
    };
}

void CollabSession::stop()
{
    if (!active)
        return;
    // Cleared before client.disconnect, whose state change comes back through
    // handleConnectionState and would start the reconnect timer for a session that is still
    // active.
    active = false;
    stopTimer();
    store.setMiddleware ({});
    if (actionSubscription >= 0)
        store.unsubscribeFromActions (actionSubscription);
    actionSubscription = -1;
    store.onUndoEntryPushed = nullptr;
    store.onUndoEntryMerged = nullptr;
    history.clear();
    client.disconnect();
    client.resetAcks();
    pending.clear();
    offlineEditsAllowed = false;
    offlineQueue.clear();
    locks.clear();
    peers.clear();
    recording.clear();
    chatLog.clear();
    connId = userId = projectRole = {};
    forcedViewOnly = resyncPending = hasBaseline = false;
    loading = checkpointDeferred = sizeWarned = publishPending = requestedPending = false;
    publishTries = requestedTries = 0;
    publishTimer.stopTimer();
    requestedTimer.stopTimer();
    pendingSnapshotSeq = committedSeq = -1;
    committedHash = {};
    committedBytes = 0;
    buffered.clear();
    // A snapshot load still under way compares its generation with this one and gives up.
    ++syncGeneration;
    // lastSeq and the reconnect attempts stay readable until the next start.
    lastAckedClientSeq = 0;
    docHash = docHashParts = {};
    hasher.clear();
}

bool CollabSession::filterDispatch (const Action& action)
{
    const auto decision = decideDispatch (action);
    if (decision == DispatchDecision::allow)
        return true;
    if (decision == DispatchDecision::refuseUncounted)
        return false;
    // Refusals inside a remote apply are counted apart from those of the user's own edits. The
    // uncounted kind, used for undo, redo and tempo changes, touches neither counter.
    if (applyingRemote && store.getDispatchDepth() > 1)
        ++nestedVetoCount;
    else
        ++vetoCount;
    return false;
}

// The order of the checks matters: remote actions pass first, then local-only ones, and only after
// these come the tests for rights, connection, recording and locks. Hence selecting something
// still works for a viewer or while offline.
CollabSession::DispatchDecision CollabSession::decideDispatch (const Action& action)
{
    // A depth above 1 during a remote apply means that something reacting to the remote action has
    // dispatched an action of its own.
    const bool nested = applyingRemote && store.getDispatchDepth() > 1;
    if (applyingRemote && !nested)
        return DispatchDecision::allow;
    const auto name = VirodadStore::getActionTypeName (action);
    const bool history = name == "UndoAction" || name == "RedoAction";
    // onLocalAction ignores whatever runs under applyingRemote, so a nested edit of the shared
    // document would change this copy alone. Only actions that leave the shared document out may
    // go on.
    if (nested)
    {
        if (VirodadStore::isLocalOnlyAction (action) || history)
            return DispatchDecision::allow;
        Virodad::AppLog::write ("[Collab] vetoed NESTED shared-doc dispatch during a remote apply: " + name
                                + " (would be applied locally but never broadcast - silent diverger)");
        return DispatchDecision::refuse;
    }
    if (name == "NewProjectAction")
    {
        Virodad::AppLog::write ("[Collab] vetoed NewProject during an active session (end the collab session before "
                                "resetting the project)");
        if (onEditBlocked)
            onEditBlocked ({}, {});
        return DispatchDecision::refuse;
    }
    if (name == "UndoAction" || name == "RedoAction")
    {
        // The store's own history cannot be used during a session; the session's undo can.
        if (onUndoBlocked)
            onUndoBlocked();
        return DispatchDecision::refuseUncounted;
    }
    // The sample hash action passes even where edits are refused, and sendActionWithScope sends it
    // without a lock scope.
    if (VirodadStore::isLocalOnlyAction (action) || name == "SetContentSampleHashAction")
        return DispatchDecision::allow;
    if (!canEdit())
    {
        if (onEditBlocked)
            onEditBlocked ({}, {});
        return DispatchDecision::refuse;
    }
    // Offline or synchronising: queued for later when allowed, else refused with word to the user.
    if (loading || resyncPending || client.getState() != ConnectionState::live)
    {
        // The action is applied at once, and onLocalAction puts it into offlineQueue for the next
        // sync.
        if (offlineEditsAllowed)
            return DispatchDecision::allow;
        if (onEditBlocked)
            onEditBlocked ({}, {});
        return DispatchDecision::refuse;
    }
    // Tempo and meter stay fixed while any peer records. The name shown is that of the first
    // recording connection found in peers, with a general phrase if none is known there.
    if (!recording.empty()
        && (name == "SetBpmAction" || name == "SetTimeSignatureAction" || name == "SetTempoMapAction" || name == "SetMeterMapAction"))
    {
        juce::String who = "a collaborator";
        for (const auto& conn : recording)
            if (const auto peer = peers.find (conn); peer != peers.end())
            {
                who = peer->second.email.isNotEmpty() ? peer->second.email.upToFirstOccurrenceOf ("@", false, false) : peer->second.userId;
                break;
            }
        if (onTempoLocked)
            onTempoLocked (who);
        return DispatchDecision::refuseUncounted;
    }
    juce::String holder;
    auto scope = scopeOfAction (action);
    // The action's own scope is tested first. An action on several clips has a wider scope, such
    // as "global", that a lock on a single clip does not match, hence the second test, which is
    // skipped while no locks exist.
    if (isLockedByOther (scope, holder) || (!locks.empty() && touchesClipLockedByOther (action, scope, holder)))
    {
        if (onEditBlocked)
            onEditBlocked (scope, holder);
        return DispatchDecision::refuse;
    }
    return DispatchDecision::allow;
}

// Collects the clips that the action would remove or change and looks for a foreign lock on one of
// them. If a track with clips 7 and 9 is removed while a peer holds "content/9", scope becomes
// "content/9" and holder the peer's label. Without a hit, scope keeps its value.
bool CollabSession::touchesClipLockedByOther (const Action& action, juce::String& scope, juce::String& holder) const
{
    const auto& state = store.getState();
    std::vector<juce::int64> clips;
    const auto addTrack = [&] (int index)
    {
        // An id that is no longer present arrives here as -1 and adds no clips.
        if (index >= 0 && index < (int)state.tracks.size())
            clips.insert (clips.end(), state.tracks[(size_t)index].contentIds.begin(), state.tracks[(size_t)index].contentIds.end());
    };
    // The track id wins over the index when both are given, since an index may have shifted.
    if (auto* remove = std::get_if<VirodadStore::RemoveTrackAction> (&action))
        addTrack (remove->trackId != 0 ? trackIndexOfId (state, remove->trackId) : remove->trackIndex);
    else if (auto* removeMany = std::get_if<VirodadStore::RemoveTracksAction> (&action))
    {
        if (!removeMany->trackIds.empty())
            for (auto id : removeMany->trackIds)
                addTrack (trackIndexOfId (state, id));
        else
            for (auto index : removeMany->trackIndices)
                addTrack (index);
    }
    else
    {
        const auto name = VirodadStore::getActionTypeName (action);
        if (name == "DeleteSelectedContentsAction" || name == "MergeSelectedClipsAction" || name == "SplitSelectedClipsAction"
            || name == "CutSelectionAction")
            clips = state.editorView.selectedContentIds;
    }
    for (auto id : clips)
    {
        const auto clipScope = "content/" + juce::String (id);
        if (isLockedByOther (clipScope, holder))
        {
            scope = clipScope;
            return true;
        }
    }
    return false;
}

// Runs after the reducer and decides whether and in what form a local action goes to the server.
// The payload is completed from the resulting state, sent, and then remembered with what is needed
// to apply it again or to take it back.
void CollabSession::onLocalAction (const Action& action, const AppState& before, const AppState& after)
{
    if (applyingRemote || !active)
        return;
    const bool canSendNow = client.getState() == ConnectionState::live && !loading && !resyncPending;
    if (!canSendNow && !offlineEditsAllowed)
        return;
    const auto name = VirodadStore::getActionTypeName (action);
    if (name == "UndoAction" || name == "RedoAction" || VirodadStore::isLocalOnlyAction (action) || !canEdit())
        return;
    // An accepted action may have left the shared document as it was, for example by setting a
    // value it already had. Nothing is sent then.
    if (!sharedDocumentChanged (hasher, before, after))
        return;
    if (!canSendNow)
    {
        // Stored as dispatched. Scope and payload are worked out when flushOfflineQueue sends it.
        offlineQueue.push_back (action);
        return;
    }

    // Most of these commands act on the selection, which differs from machine to machine. Peers
    // therefore receive the resulting clips and not the command.
    if (name == "DeleteSelectedContentsAction" || name == "MergeSelectedClipsAction" || name == "SplitSelectedClipsAction"
        || name == "CutSelectionAction" || name == "PasteAction")
    {
        sendContentDiff (before, after);
        return;
    }

    auto data = VirodadStore::encodeActionPayload (action);
    auto* fields = data.getDynamicObject();
    // Complete what the reducer chose, so every peer makes the same track.
    if (fields != nullptr && name == "CreateContentAction" && Virodad::readJsonInt64 (data, "targetTrackId", 0) == 0)
    {
        // The id is read from the state after the action, at the index that the action used, so
        // the payload names the track itself as well as its position.
        const auto index = Virodad::readJsonInt64 (data, "trackIndex", -1);
        if (index >= 0 && index < (juce::int64)after.tracks.size())
            fields->setProperty ("targetTrackId", after.tracks[(size_t)index].trackId);
    }
    if (fields != nullptr && name == "AddTrackAction" && after.tracks.size() > before.tracks.size())
    {
        const auto wantedId = Virodad::readJsonInt64 (data, "trackId", 0);
        const auto insertIndex = Virodad::readJsonInt64 (data, "insertIndex", -1);
        // Finds the new track by id if one was asked for, else by position. With 4 tracks before,
        // insertIndex 2 gives 2, while -1 or 9 gives the last of the 5 tracks, index 4.
        int index = wantedId != 0 ? trackIndexOfId (after, wantedId) : -1;
        if (index < 0)
            index = insertIndex >= 0 && insertIndex < (juce::int64)before.tracks.size() ? (int)insertIndex : (int)after.tracks.size() - 1;
        if (index >= 0 && index < (int)after.tracks.size())
        {
            const auto& track = after.tracks[(size_t)index];
            // The id is written in any case; uid, name and colour are filled in only where the
            // sender left them open.
            fields->setProperty ("trackId", track.trackId);
            if (Virodad::readJsonString (data, "trackUid", {}).isEmpty())
                fields->setProperty ("trackUid", track.trackUid);
            if (Virodad::readJsonString (data, "name", {}).isEmpty())
                fields->setProperty ("name", track.name);
            if (Virodad::readJsonInt64 (data, "colorIndex", -1) < 0)
                fields->setProperty ("colorIndex", track.colorIndex);
        }
    }
    if (fields != nullptr && name == "DuplicateTrackAction" && Virodad::readJsonString (data, "newTrackUid", {}).isEmpty())
    {
        const auto id = Virodad::readJsonInt64 (data, "newTrackId", 0);
        if (const int index = id != 0 ? trackIndexOfId (after, id) : -1; index >= 0)
            fields->setProperty ("newTrackUid", after.tracks[(size_t)index].trackUid);
    }

    // The id travels beside the index, so a receiver whose tracks stand in another order can aim
    // the action at the same track.
    juce::int64 trackId = 0;
    if (hasTrackIndexTarget (name))
    {
        const auto index = Virodad::readJsonInt64 (data, "trackIndex", -1);
        if (index >= 0 && index < (juce::int64)after.tracks.size())
            trackId = after.tracks[(size_t)index].trackId;
    }
    const auto clientSeq = sendActionWithScope (action, data, trackId);
    // The reply may already have come in during the send. An entry added now would wait for an
    // acknowledgement that has passed.
    if (clientSeq <= client.getAckedClientSeq() || client.getSettledAhead().count (clientSeq) > 0)
        return;
    PendingSend entry;
    entry.clientSeq = clientSeq;
    entry.lockScope = name == "SetContentSampleHashAction" ? juce::String() : scopeOfActionPayload (name, data);
    entry.trackId = trackId;
    // Only kinds that can be repeated without harm keep a copy for applyRemoteAction. It is
    // decoded from the completed payload, so the repeat carries the same ids that peers received.
    if (isReapplicableTypeName (name))
    {
        bool known = false;
        auto copy = VirodadStore::decodeAction (name, data, known);
        entry.actionCopy = known ? copy : action;
    }
    // Remembers an own track at the end of the list, so that a remote append can be placed before
    // it until the server has answered.
    if (name == "AddTrackAction" && Virodad::readJsonInt64 (data, "insertIndex", 0) < 0)
        entry.appendedTrackId = Virodad::readJsonInt64 (data, "trackId", 0);
    if (entry.lockScope.isNotEmpty())
        captureInverse (entry, before, after);
    pending.push_back (std::move (entry));
}

// Expresses the difference between two states as one action per clip: first a deletion for each
// clip that is gone, then a full update for each clip that is new or changed. Track changes are
// not covered here.
void CollabSession::sendContentDiff (const AppState& before, const AppState& after)
{
    for (const auto& [id, clip] : before.contents)
    {
        if (after.contents.count (id) > 0)
            continue;
        VirodadStore::DeleteContentAction removal{id, VirodadStore::makeActionUndoInfoFor<VirodadStore::DeleteContentAction>()};
        removal.undo.label = "Delete clip";
        removal.undo.recordsUndo = true;
        removal.undo.mergeable = false;
        const Action sent = removal;
        recordContentSend (sendActionWithScope (sent, VirodadStore::encodeActionPayload (sent), 0), id, sent, before, after);
    }
    for (const auto& [id, clip] : after.contents)
    {
        // A clip whose selection alone has changed is left out; one without an older version is
        // sent.
        if (const auto old = before.contents.find (id);
            old != before.contents.end() && contentsEqualIgnoringSelection (old->second, clip))
            continue;
        VirodadStore::UpsertContentAction update{id, VirodadStore::contentStateToVar (clip),
                                                 VirodadStore::makeActionUndoInfoFor<VirodadStore::UpsertContentAction>()};
        update.undo.label = "Update clip";
        update.undo.recordsUndo = true;
        update.undo.mergeable = false;
        const Action sent = update;
        recordContentSend (sendActionWithScope (sent, VirodadStore::encodeActionPayload (sent), 0), id, sent, before, after);
    }
}

void CollabSession::recordContentSend (juce::int64 clientSeq, juce::int64 contentId, const Action& action, const AppState& before,
                                       const AppState& after)
{
    if (clientSeq <= client.getAckedClientSeq() || client.getSettledAhead().count (clientSeq) > 0)
        return;
    PendingSend entry;
    entry.clientSeq = clientSeq;
    entry.lockScope = "content/" + juce::String (contentId);
    entry.actionCopy = action;
    // The inverse leads from after back to before, the forward action the other way. Rollback
    // needs both: one to apply, the other to check against what the document holds now.
    if (auto inverse = contentRestoreAction (before, after, contentId, true))
        entry.inverseContentActions.push_back (std::move (*inverse));
    if (auto forward = contentRestoreAction (after, before, contentId, true))
        entry.forwardContentActions.push_back (std::move (*forward));
    entry.hasInverse = !entry.inverseContentActions.empty() || !entry.forwardContentActions.empty();
    pending.push_back (std::move (entry));
}

juce::int64 CollabSession::sendActionWithScope (const Action& action, const juce::var& data, juce::int64 trackId)
{
    const auto name = VirodadStore::getActionTypeName (action);
    auto payload = objectWith ({{"type", name}, {"data", data}});
    // An id of 0 means that no track is named, and the receiver then leaves the action's index
    // alone.
    if (trackId != 0)
        payload.getDynamicObject()->setProperty ("trackId", trackId);
    const auto scope = name == "SetContentSampleHashAction" ? juce::String() : scopeOfActionPayload (name, data);
    return client.sendAction (scope, payload);
}

void CollabSession::dispatchRemote (const Action& action)
{
    // The earlier value is put back, not simply false, so a call made inside another remote apply
    // does not end the outer one. The catch block does the same: a flag left standing would let
    // later local edits through unchecked and unsent.
    const bool was = applyingRemote;
    applyingRemote = true;
    try
    {
        store.dispatch (action);
    }
    catch (...)
    {
        applyingRemote = was;
        throw;
    }
    applyingRemote = was;
}

// Applies one numbered action so that this copy ends up as the server's order will have it: the
// remote action goes underneath, and own edits still waiting for an answer are repeated on top.
// Selection and record arming are saved before and restored after.
void CollabSession::applyRemoteAction (const juce::var& payload, juce::int64 seq)
{
    if (!payload.isObject())
        return;
    const auto typeName = Virodad::readJsonString (payload, "type", {});
    bool known = false;
    auto action = VirodadStore::decodeAction (typeName, payload.getProperty ("data", {}), known);
    // The edit cannot be skipped, because later ones may build on it. The session turns view-only
    // and asks for the document; lastSeq stays below this action's number.
    if (!known)
    {
        Virodad::AppLog::write ("[Collab] unknown action type '" + typeName + "' @seq " + juce::String (seq)
                                + " - a peer runs a newer protocol; forcing view-only + resync");
        if (!forcedViewOnly)
        {
            forcedViewOnly = true;
            if (onNewerVersion)
                onNewerVersion (false);
        }
        requestResync();
        return;
    }
    const auto& state = store.getState();
    // The sender's index is replaced by the place where the named track stands here. If the sender
    // meant index 2 and the track is at 4 in this copy, the action goes to 4.
    if (const auto trackId = Virodad::readJsonInt64 (payload, "trackId", 0); trackId != 0)
        setTrackIndex (action, trackIndexOfId (state, trackId));
    // Two peers may append at the same time. The remote track has its number first, so it goes
    // before the own tracks still unanswered: with one of those at index 4, the remote track takes
    // 4 and the own one moves to 5, as it will stand on the server.
    if (auto* add = std::get_if<VirodadStore::AddTrackAction> (&action); add != nullptr && add->insertIndex < 0)
    {
        int lowest = -1;
        for (const auto& p : pending)
            if (!p.awaitingGrant && p.appendedTrackId != 0)
                if (const int index = trackIndexOfId (state, p.appendedTrackId); index >= 0 && (lowest < 0 || index < lowest))
                    lowest = index;
        if (lowest >= 0)
            add->insertIndex = lowest;
    }
    // Selection and arming belong to this machine.
    const auto selectedClips = state.editorView.selectedContentIds;
    const auto selectedTracks = state.editorView.selectedTrackIndices;
    std::vector<VirodadStore::StateStore::TrackArmedFlag> armed;
    for (const auto& t : state.tracks)
        armed.push_back ({t.trackId, t.armed});

    dispatchRemote (action);
    // The server will number these edits after the remote one, so their values must win here too.
    // Without the repeat, an own volume change would jump back until its acknowledgement.
    for (auto& entry : pending)
    {
        if (entry.awaitingGrant || !entry.actionCopy.has_value())
            continue;
        auto again = *entry.actionCopy;
        if (entry.trackId != 0)
            setTrackIndex (again, trackIndexOfId (store.getState(), entry.trackId));
        // A full copy and not a reference, since the dispatch below changes the store's state
        // while captureInverse needs the state before it.
        const auto underneath = store.getState();
        dispatchRemote (again);
        // A later rollback restores the document as it now is underneath the own edit.
        if (entry.lockScope.isNotEmpty())
            captureInverse (entry, underneath, store.getState());
    }
    store.restoreSelection (selectedClips, selectedTracks);
    store.restoreArmedTracks (armed);
    // The number only rises, even if an action with a lower one is applied late.
    lastSeq = juce::jmax (lastSeq, seq);
}

// The action runs as if it were remote, so it meets no refusal and is neither sent nor recorded
// for undo. Outside a session it is not applied at all, and false tells the caller so.
bool CollabSession::applyWithoutBroadcast (const Action& action)
{
    if (!active)
        return false;
    dispatchRemote (action);
    return true;
}

// Common opening of both sync forms. It drops the accounting that belonged to the earlier base,
// then answers true if this side publishes its own document, in which case the caller stops there.
bool CollabSession::startSync (juce::int64 seq)
{
    // Cleared before the checkpoint below, since doUploadSnapshot refuses to run while a resync is
    // pending.
    resyncPending = false;
    client.resetAcks();
    committedSeq = -1;
    committedHash = {};
    committedBytes = 0;
    checkpointDeferred = false;
    pending.clear();
    if (!seedFromLocal)
        return false;
    // Publishing: the local document becomes the shared one; the sync's content is not applied.
    lastSeq = seq;
    hasBaseline = true;
    publishPending = true;
    // A new publish counts its own tries: after an earlier give-up the count
    // would end this one at its first tick.
    publishTries = 0;
    // The timer repeats the checkpoint until an acknowledgement arrives; the direct call after it
    // makes the first try without waiting for a tick.
    if (!publishTimer.isTimerRunning())
        publishTimer.startTimer (2500);
    tryCheckpoint();
    if (onSynced)
        onSynced();
    return true;
}

void CollabSession::bufferActions (juce::int64 snapshotSeq, const juce::Array<juce::var>& actions)
{
    // From now on live actions join the listed ones in buffered. The generation rises last, so
    // callers must read it after this call; a load begun earlier then no longer matches and is
    // ignored.
    loading = true;
    pendingSnapshotSeq = snapshotSeq;
    buffered.clear();
    for (const auto& entry : actions)
        buffered.emplace_back (Virodad::readJsonInt64 (entry, "seq", 0), entry.getProperty ("payload", {}));
    ++syncGeneration;
}

// Handles a sync whose document is in the message or missing. A snapshot is loaded, by
// snapshotLoader if there is one, and the listed actions follow. Without a snapshot the actions
// continue the present document.
void CollabSession::handleSyncState (const juce::String& stateText, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions,
                                juce::int64 seq)
{
    if (startSync (seq))
        return;
    // Listed actions that a loaded snapshot already holds are not applied again.
    auto appliedAbove = std::numeric_limits<juce::int64>::lowest();
    if (snapshotSeq >= 0 && stateText.isNotEmpty())
    {
        if (snapshotLoader)
        {
            bufferActions (snapshotSeq, actions);
            const auto generation = syncGeneration;
            // The loader may finish after the session is gone or after a newer sync has begun. The
            // token guards the first case, the generation the second.
            snapshotLoader (stateText, [this, token = aliveToken, generation, seq]
                            {
                                if (*token)
                                    finishSnapshotLoad (generation, seq);
                            });
            return;
        }
        loadSnapshotDocument (stateText);
        // With a snapshot at 40 and listed actions 39 to 42, only 41 and 42 are applied.
        appliedAbove = snapshotSeq;
    }
    else
    {
        // An earlier snapshot is still being read. Its completion will apply these actions along
        // with the rest.
        if (loading)
        {
            for (const auto& entry : actions)
                buffered.emplace_back (Virodad::readJsonInt64 (entry, "seq", 0), entry.getProperty ("payload", {}));
            return;
        }
        // An empty answer to a request for the whole document leaves nothing to build on. The
        // owner is told, and hasBaseline stays unset, so the next reconnect asks for everything
        // again.
        if (actions.isEmpty() && resumeSeq < 0 && onSnapshotMissing)
        {
            lastSeq = seq;
            onSnapshotMissing();
            return;
        }
    }
    for (const auto& entry : actions)
        if (Virodad::readJsonInt64 (entry, "seq", 0) > appliedAbove)
            applyRemoteAction (entry.getProperty ("payload", {}), Virodad::readJsonInt64 (entry, "seq", 0));
    lastSeq = seq;
    reachBaseline();
}

// Fetches the document by its hash and then loads it, which makes two waits. Actions are buffered
// throughout, and the generation taken here is checked after each stage.
void CollabSession::handleSyncStateRef (const juce::String& hash, juce::int64, juce::int64 snapshotSeq,
                                        const juce::Array<juce::var>& actions, juce::int64 seq)
{
    if (startSync (seq))
        return;
    if (!snapshotDownloader)
    {
        if (onError)
            onError ("snapshotRefUnsupported", "no snapshot fetcher installed");
        return;
    }
    bufferActions (snapshotSeq, actions);
    const auto generation = syncGeneration;
    snapshotDownloader (hash, [this, token = aliveToken, generation, seq] (juce::String text)
                        {
                            // The token comes first, because reading syncGeneration needs a
                            // session that still exists.
                            if (!*token || generation != syncGeneration)
                                return;
                            if (text.isEmpty())
                            {
                                // loading is cleared so that the session is not stuck in it. The
                                // disconnect then leads through handleConnectionState to the
                                // reconnect timer, which makes the next attempt.
                                loading = false;
                                pendingSnapshotSeq = -1;
                                if (onError)
                                    onError ("snapshotFetchFailed", "could not download the project snapshot");
                                client.disconnect();
                                return;
                            }
                            if (snapshotLoader)
                                snapshotLoader (text, [this, token, generation, seq]
                                                {
                                                    if (*token)
                                                        finishSnapshotLoad (generation, seq);
                                                });
                            else
                            {
                                loadSnapshotDocument (text);
                                finishSnapshotLoad (generation, seq);
                            }
                        });
}

void CollabSession::loadSnapshotDocument (const juce::String& text)
{
    juce::var document;
    if (Virodad::parseJsonSafely (text, document).failed() || !document.isObject())
    {
        Virodad::AppLog::write ("[Collab] snapshot unreadable; keeping the local document");
        return;
    }
    auto incoming = VirodadStore::appStateFromVar (document);
    // The path names this machine's project file, so it is kept across the replacement.
    incoming.filePath = store.getState().filePath;
    store.replaceState (incoming, true);
}

// Closes a load in a fixed order: waiting actions, then lastSeq, then loading, then the baseline
// with its callback and queue. With a sync at 50 and live actions 51 and 52 received meanwhile,
// lastSeq stays at 52 and does not fall back to 50.
void CollabSession::finishSnapshotLoad (juce::uint64 generation, juce::int64 seq)
{
    if (generation != syncGeneration)
        return;
    applyBufferedActions();
    lastSeq = juce::jmax (lastSeq, seq);
    loading = false;
    reachBaseline();
}

void CollabSession::applyBufferedActions()
{
    // Taken out of the member first, so the loop works on a list that nothing reached from
    // applyRemoteAction can alter.
    auto entries = std::move (buffered);
    buffered.clear();
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    juce::int64 previous = pendingSnapshotSeq;
    const bool wasLoading = loading;
    // requestResync does nothing while loading is set, yet an unknown kind among these actions
    // must be able to ask for one.
    loading = false;
    for (const auto& [seq, payload] : entries)
    {
        // Drops what the snapshot already holds and numbers seen twice. After a snapshot at 40,
        // the entries 40, 41, 42, 42 lead to one apply each of 41 and 42.
        if (seq <= previous)
            continue;
        previous = seq;
        applyRemoteAction (payload, seq);
    }
    loading = wasLoading;
    pendingSnapshotSeq = -1;
}

// The document now matches the server's. Later syncs bring the server's content and not the local
// one, and the cleared hash makes refreshDocHash compute a new one even within its one-second
// limit.
void CollabSession::reachBaseline()
{
    seedFromLocal = false;
    hasBaseline = true;
    docHash = docHashParts = {};
    if (onSynced)
        onSynced();
    flushOfflineQueue();
}

// Concerns a live connection only; in any other state the answer is false.
bool CollabSession::hasUnsyncedWork() const
{
    return active && client.getState() == ConnectionState::live
           && (loading || resyncPending || !client.allSendsSettled() || publishPending || requestedPending);
}

void CollabSession::requestCloudSave (const juce::String&)
{
    if (!active || !client.isOpen())
    {
        if (onSnapshotSaveFailed)
            onSnapshotSaveFailed();
        return;
    }
    // The timer asks again every 2000 ms until handleSnapshotAck clears the flag or checkpointTick
    // gives up. A request during a running one restarts the count of tries.
    requestedPending = true;
    requestedTries = 0;
    if (!requestedTimer.isTimerRunning())
        requestedTimer.startTimer (2000);
    tryCheckpoint();
}

// A snapshot is filed under lastSeq, so it must not contain own edits that have no number yet.
// With sends open it is only marked, and handleAck or a rollback performs it once they are
// settled.
void CollabSession::tryCheckpoint()
{
    if (!active || !client.isOpen())
        return;
    if (client.allSendsSettled())
    {
        checkpointDeferred = false;
        doUploadSnapshot();
    }
    else
        checkpointDeferred = true;
}

void CollabSession::doUploadSnapshot()
{
    if (!active || !client.isOpen() || loading || resyncPending)
    {
        Virodad::AppLog::write ("[Collab][checkpoint] upload skipped (active=" + juce::String ((int)active) + " connected="
                                + juce::String ((int)client.isOpen()) + " loading=" + juce::String ((int)loading)
                                + " resyncPending=" + juce::String ((int)resyncPending) + ")");
        return;
    }
    // Sending by reference needs protocol 3 or higher from the server and an installed uploader;
    // otherwise the whole text goes over the socket.
    const bool byReference = client.getServerProtocol() >= 3 && snapshotUploader != nullptr;
    // Nothing has been numbered since the last upload, so the stored body still fits and the
    // reference alone is repeated. This is the usual case when a timer tick comes before the
    // acknowledgement.
    if (byReference && committedSeq >= 0 && committedSeq == lastSeq && committedHash.isNotEmpty())
    {
        Virodad::AppLog::write ("[Collab][checkpoint] re-sending snapshotRef @seq " + juce::String (committedSeq) + " (body already uploaded)");
        client.sendSnapshotRef (committedSeq, committedHash, committedBytes);
        return;
    }
    const auto text = snapshotProvider ? snapshotProvider() : documentText (store.getState());
    if (text.isEmpty())
    {
        Virodad::AppLog::write ("[Collab][checkpoint] upload skipped: serializeDocument returned empty");
        return;
    }
    // Counted in UTF-8 bytes, the form that is sent, as the number of characters would be too low
    // for non-ASCII names.
    const auto size = (juce::int64)text.getNumBytesAsUTF8();
    if (size > snapshotHardCap)
    {
        Virodad::AppLog::write ("[Collab] snapshot " + juce::String (size) + " bytes exceeds cap " + juce::String (snapshotHardCap)
                                + " - project too large to sync; not uploading");
        const bool hadPending = publishPending || requestedPending;
        // Another try would meet the same limit, so both waiting requests end here and a single
        // failure is reported.
        publishPending = requestedPending = false;
        publishTimer.stopTimer();
        requestedTimer.stopTimer();
        if (hadPending && onSnapshotSaveFailed)
            onSnapshotSaveFailed();
        return;
    }
    const auto cap = byReference ? snapshotHardCap : inlineSnapshotCap;
    // The warning starts at three quarters of the limit, so at 750 for a limit of 1000. It comes
    // once and can return only after a checkpoint below that mark.
    if (size >= cap * 3 / 4)
    {
        if (!sizeWarned)
        {
            sizeWarned = true;
            if (onSnapshotSizeWarning)
                onSnapshotSizeWarning (size, cap);
        }
    }
    else
        sizeWarned = false;
    // Taken together with the text. lastSeq may rise while the upload runs, but the body holds the
    // document as of this number.
    const auto seq = lastSeq;
    if (!byReference)
    {
        client.sendSnapshot (seq, text);
        return;
    }
    snapshotUploader (text, [this, token = aliveToken, seq, size] (bool ok, juce::String hash)
                      {
                          if (!*token)
                              return;
                          if (!ok || hash.isEmpty())
                          {
                              Virodad::AppLog::write ("[Collab][checkpoint] snapshot body upload FAILED (ok=" + juce::String ((int)ok)
                                                      + ", hash '" + hash + "')");
                              // The pending flags stay set, so the next timer tick tries again.
                              return;
                          }
                          if (!active || !client.isOpen())
                          {
                              Virodad::AppLog::write ("[Collab][checkpoint] ref commit skipped (session state changed mid-upload)");
                              return;
                          }
                          Virodad::AppLog::write ("[Collab][checkpoint] committing snapshotRef @seq " + juce::String (seq) + " ("
                                                  + juce::String (size) + " bytes)");
                          // Noted before the reference goes out, so a repeat for the same number
                          // can skip the upload.
                          committedSeq = seq;
                          committedHash = hash;
                          committedBytes = size;
                          client.sendSnapshotRef (seq, hash, size);
                      });
}

void CollabSession::handleSnapshotAck (juce::int64 seq)
{
    // Any acknowledgement settles the pending checkpoint; the number is the server's.
    juce::ignoreUnused (seq);
    committedSeq = -1;
    committedHash = {};
    committedBytes = 0;
    // While own sends are open the request stays pending, and a later tick makes a checkpoint that
    // includes them.
    if ((!publishPending && !requestedPending) || !client.allSendsSettled())
        return;
    // If both kinds wait, this acknowledgement settles the requested save, and the publish needs
    // another one.
    if (requestedPending)
    {
        requestedPending = false;
        requestedTries = 0;
        requestedTimer.stopTimer();
    }
    else
    {
        publishPending = false;
        publishTries = 0;
        // The local document is now the shared one, so a reconnect must not publish it again.
        seedFromLocal = false;
        publishTimer.stopTimer();
    }
    if (onSnapshotSaved)
        onSnapshotSaved();
}

void CollabSession::checkpointTick (bool publish)
{
    auto& isPending = publish ? publishPending : requestedPending;
    auto& tries = publish ? publishTries : requestedTries;
    auto& timer = publish ? publishTimer : requestedTimer;
    if (!isPending || !active)
    {
        timer.stopTimer();
        return;
    }
    // Ticks while offline or loading do not count as tries, so a short break does not use them up.
    if (!client.isOpen() || loading)
        return;
    // The last count gives up without trying. A publish thus makes 24 tries here and fails on the
    // 25th counted tick, about 62 seconds at 2500 ms; a requested save makes 15 and fails on the
    // 16th, about 32 seconds at 2000 ms.
    if (++tries < (publish ? 25 : 16))
        tryCheckpoint();
    else
    {
        isPending = false;
        timer.stopTimer();
        if (onSnapshotSaveFailed)
            onSnapshotSaveFailed();
    }
}

void CollabSession::handleAck (juce::int64 clientSeq, juce::int64 seq)
{
    lastSeq = juce::jmax (lastSeq, seq);
    // Acknowledgements should rise with the numbers sent. One for 7 after one for 8 means that the
    // server's order differs from the order applied here, so the document is fetched again.
    if (clientSeq < lastAckedClientSeq)
    {
        ++outOfOrderAcks;
        Virodad::AppLog::write ("[Collab] out-of-order ack: clientSeq " + juce::String (clientSeq) + " after "
                                + juce::String (lastAckedClientSeq) + " - the server sequenced our sends out of order; resyncing");
        requestResync();
        return;
    }
    lastAckedClientSeq = clientSeq;
    // An acknowledgement for 8 also clears entries 7 and below. Lock requests have no such number
    // and stay until they are granted or denied.
    std::erase_if (pending, [clientSeq] (const PendingSend& p) { return !p.awaitingGrant && p.clientSeq <= clientSeq; });
    if (checkpointDeferred && client.allSendsSettled())
    {
        checkpointDeferred = false;
        doUploadSnapshot();
    }
}

void CollabSession::handleConnectionState (ConnectionState state)
{
    if (state == ConnectionState::live)
    {
        reconnectAttempts = 0;
        stopTimer();
    }
    else if (state == ConnectionState::disconnected && active)
        startTimer (reconnectDelayMs (reconnectAttempts));
    if (onConnectionStateChanged)
        onConnectionStateChanged (state);
}

void CollabSession::timerCallback()
{
    // Makes the timer fire once per disconnect; the next disconnected state starts it again with a
    // new delay.
    stopTimer();
    if (!active)
        return;
    ++reconnectAttempts;
    // A publish that was not acknowledged must start over after the reconnect, so the local
    // document keeps its role. Otherwise the server's content counts.
    if (!publishPending)
        seedFromLocal = false;
    // Resuming from lastSeq is possible only if the document is complete and holds no edit of
    // unknown fate. With a send unanswered, the server may or may not have it, so -1 asks for the
    // whole document.
    resumeSeq = !hasBaseline || !client.allSendsSettled() ? juce::int64 (-1) : lastSeq;
    resyncPending = true;
    client.connect (baseUrl, projectId, token, resumeSeq);
}

bool CollabSession::isOwnLock (const Lock& lock) const
{
    // A lock held by the same user on another connection counts as own. The test for an empty
    // userId keeps a lock without an owner from matching before the welcome has named the user.
    return lock.ownerConn == connId || (userId.isNotEmpty() && lock.ownerUser == userId);
}

bool CollabSession::isLockedByOther (const juce::String& scope, juce::String& ownerLabel) const
{
    const auto found = locks.find (scope);
    if (found == locks.end() || isOwnLock (found->second))
        return false;
    // The label is the part of the peer's email before the @, or the user id if there is no email.
    // For a connection not in peers, the lock's own record has to do. ownerLabel is untouched when
    // the answer is false.
    if (const auto peer = peers.find (found->second.ownerConn); peer != peers.end())
        ownerLabel = peer->second.email.isNotEmpty() ? peer->second.email.upToFirstOccurrenceOf ("@", false, false)
                                                     : peer->second.userId;
    else
        ownerLabel = found->second.ownerUser;
    return true;
}

juce::String CollabSession::lockOwnerLabel (const juce::String& scope) const
{
    juce::String label;
    return isLockedByOther (scope, label) ? label : juce::String();
}

// Returns 0 for a free scope, 1 for an own lock and 2 for a lock held by someone else.
int CollabSession::lockStatus (const juce::String& scope) const
{
    const auto found = locks.find (scope);
    if (found == locks.end())
        return 0;
    return isOwnLock (found->second) ? 1 : 2;
}

// True means that editing may begin, not that the lock is held: the request has only been sent,
// and a refusal arrives later in handleLockDenied. Without a session there is nobody to lock
// against, so the answer is true.
bool CollabSession::tryAcquireSoftLock (const juce::String& scope)
{
    if (!active)
        return true;
    juce::String holder;
    if (!canEdit() || client.getState() != ConnectionState::live || loading || resyncPending
        || isLockedByOther (scope, holder))
        return false;
    if (scope.isEmpty())
        return true;
    if (lockStatus (scope) == 1)
        return true;
    // A request for this scope is already on its way, so calling this repeatedly during a drag
    // sends one message.
    for (const auto& p : pending)
        if (p.awaitingGrant && p.lockScope == scope)
            return true;
    addPendingLockRequest (scope);
    client.sendLockAcquire (scope, "soft");
    return true;
}

void CollabSession::acquireHardLock (const juce::String& scope)
{
    if (!active || scope.isEmpty())
        return;
    addPendingLockRequest (scope);
    client.sendLockAcquire (scope, "hard");
}

// Lock requests share the list with sent edits. awaitingGrant tells them apart, and the loops that
// acknowledge or repeat edits skip entries that carry it.
void CollabSession::addPendingLockRequest (const juce::String& scope)
{
    PendingSend request;
    request.awaitingGrant = true;
    request.lockScope = scope;
    pending.push_back (std::move (request));
}

void CollabSession::releaseLock (const juce::String& scope)
{
    // The entry in locks stays until the server's lockReleased message arrives.
    if (active && scope.isNotEmpty())
        client.sendMessage (objectWith ({{"t", "lockRelease"}, {"scope", scope}}));
}

void CollabSession::handleLockDenied (const juce::String& scope, const juce::String&, const juce::String& ownerUser)
{
    ++lockDeniedCount;
    if (onEditConflict)
        onEditConflict (ownerUser, scope);
    // The oldest entry of the scope decides. An open lock request is simply dropped, since nothing
    // was changed; a sent edit has already altered this document and has to be taken back, by
    // resync if the rollback fails.
    const auto found = std::find_if (pending.begin(), pending.end(), [&] (const PendingSend& p) { return p.lockScope == scope; });
    if (found == pending.end())
        return;
    if (found->awaitingGrant)
    {
        pending.erase (found);
        return;
    }
    if (!rollbackDeniedEdit (scope))
        requestResync();
}

bool CollabSession::rollbackDeniedEdit (const juce::String& scope)
{
    const auto found = std::find_if (pending.begin(), pending.end(),
                                     [&] (const PendingSend& p) { return !p.awaitingGrant && p.lockScope == scope; });
    if (found == pending.end())
        return false;
    // Copied because erasing destroys the entry. The number is settled by hand, as the refusal is
    // the only answer it gets; otherwise allSendsSettled would stay false and hold up checkpoints.
    const auto entry = *found;
    pending.erase (found);
    client.markSettled (entry.clientSeq);
    if (!entry.hasInverse)
        return false;
    // If the denied edit was a deletion, the local rollback is not attempted, and false leads the
    // caller to a resync.
    for (const auto& a : entry.forwardContentActions)
        if (std::holds_alternative<VirodadStore::DeleteContentAction> (a))
            return false;
    // Both lists are worked out before either is applied, so a conflict in one does not leave the
    // edit half undone.
    const auto contentActions = checkContentActions (entry.inverseContentActions, entry.forwardContentActions, store.getState());
    const auto trackActions = trackChangeActions (entry.trackChanges, store.getState(), Direction::undo);
    if (!contentActions || !trackActions)
        return false;
    const auto selectedClips = store.getState().editorView.selectedContentIds;
    const auto selectedTracks = store.getState().editorView.selectedTrackIndices;
    // Dispatched as remote: the server has refused the edit, so taking it back must not be sent or
    // recorded.
    for (const auto& a : *contentActions)
        dispatchRemote (a);
    for (const auto& a : *trackActions)
        dispatchRemote (a);
    store.restoreSelection (selectedClips, selectedTracks);
    // The denied send was the one a checkpoint waited for: nothing holds it back now.
    if (checkpointDeferred && client.allSendsSettled())
    {
        checkpointDeferred = false;
        doUploadSnapshot();
    }
    return true;
}

// Tests a whole undo step before any of it is applied. The first foreign lock is counted and
// reported, and one is enough to stop the step.
bool CollabSession::findBlockedAction (const std::vector<Action>& first, const std::vector<Action>& second)
{
    for (const auto* list : {&first, &second})
        for (const auto& a : *list)
        {
            juce::String holder;
            const auto scope = scopeOfAction (a);
            if (isLockedByOther (scope, holder))
            {
                ++vetoCount;
                if (onEditBlocked)
                    onEditBlocked (scope, holder);
                return true;
            }
        }
    return false;
}

bool CollabSession::undo()
{
    return stepHistory (true);
}

bool CollabSession::redo()
{
    return stepHistory (false);
}

// Moves one entry between the two stacks and applies it in the wanted direction. The entry is
// checked against the present document first, because peers may have edited the same things since
// it was recorded.
bool CollabSession::stepHistory (bool undoing)
{
    if (!active || !client.isOpen() || !canEdit())
        return false;
    // Worked out on a document that a reload is about to replace, the step would be lost.
    if (loading || resyncPending)
    {
        ++vetoCount;
        if (onEditBlocked)
            onEditBlocked ({}, {});
        return false;
    }
    auto& from = undoing ? history.undoStack : history.redoStack;
    auto& to = undoing ? history.redoStack : history.undoStack;
    if (from.empty())
        return false;
    const auto entry = from.back();
    const auto contentActions = undoing ? checkContentActions (entry.undoActions, entry.redoActions, store.getState())
                                        : checkContentActions (entry.redoActions, entry.undoActions, store.getState());
    const auto trackActions = trackChangeActions (entry.trackChanges, store.getState(), undoing ? Direction::undo : Direction::redo);
    // A step that no longer fits is thrown away, so the next undo reaches the entry beneath it.
    if (!contentActions || !trackActions)
    {
        from.pop_back();
        if (onUndoConflict)
            onUndoConflict();
        return false;
    }
    // The entry stays on its stack here, since the lock may be released and the step tried again.
    if (findBlockedAction (*contentActions, *trackActions))
        return false;
    from.pop_back();
    to.push_back (entry);
    // Stops the next mergeable edit from being folded into the entry now on top, which would mix
    // it with an older step. recordEntry lifts it again.
    history.noMerge = true;
    applyContentHistoryActions (*contentActions);
    applyTrackHistoryActions (*trackActions);
    return true;
}

// The clips are changed as if by a remote action, which records no undo, and the difference is
// then sent clip by clip.
void CollabSession::applyContentHistoryActions (const std::vector<Action>& actions)
{
    const auto before = store.getState();
    for (const auto& a : actions)
        dispatchRemote (a);
    sendContentDiff (before, store.getState());
}

void CollabSession::applyTrackHistoryActions (const std::vector<Action>& actions)
{
    if (actions.empty())
        return;
    // These actions take the normal local path, so the filter checks them and onLocalAction sends
    // them. Only the recording is switched off, or each undo would become a new undo entry.
    history.suppressRecording = true;
    for (const auto& a : actions)
        store.dispatch (a);
    history.suppressRecording = false;
}

// An entry holds both directions for clips and the changed track properties. A new edit empties
// the redo stack, whose steps assumed a document without it, and beyond maxEntries the oldest
// entry goes.
void CollabHistory::recordEntry (const AppState& before, const AppState& after)
{
    if (suppressRecording)
        return;
    CollabHistoryEntry entry{contentRestoreActions (before, after), contentRestoreActions (after, before),
                             diffTrackProperties (before, after)};
    if (entry.undoActions.empty() && entry.redoActions.empty() && entry.trackChanges.empty())
        return;
    undoStack.push_back (std::move (entry));
    if (undoStack.size() > maxEntries)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
    noMerge = false;
}

// Joins an edit to the last entry so that a drag is undone in one step. This happens only if both
// touch the same property of the same track or the same clip; otherwise the edit gets an entry of
// its own.
void CollabHistory::mergeIntoLastEntry (const AppState& before, const AppState& after)
{
    if (suppressRecording)
        return;
    const auto changes = diffTrackProperties (before, after);
    const auto redo = contentRestoreActions (after, before);
    const auto undo = contentRestoreActions (before, after);
    if (changes.empty() && redo.empty() && undo.empty())
        return;
    if (noMerge || undoStack.empty())
    {
        recordEntry (before, after);
        return;
    }
    auto& last = undoStack.back();
    const auto clipOf = [] (const Action& a) -> juce::int64
    {
        if (auto* u = std::get_if<VirodadStore::UpsertContentAction> (&a))
            return u->contentId;
        if (auto* d = std::get_if<VirodadStore::DeleteContentAction> (&a))
            return d->contentId;
        return 0;
    };
    bool overlap = false;
    for (const auto& c : changes)
        for (const auto& e : last.trackChanges)
            overlap = overlap || (c.trackId == e.trackId && c.kind == e.kind);
    for (const auto& r : redo)
        for (const auto& e : last.redoActions)
            overlap = overlap || (clipOf (r) != 0 && clipOf (r) == clipOf (e));
    if (!overlap)
    {
        recordEntry (before, after);
        return;
    }
    for (const auto& c : changes)
    {
        auto same = std::find_if (last.trackChanges.begin(), last.trackChanges.end(),
                                  [&] (const TrackPropertyChange& e) { return e.trackId == c.trackId && e.kind == c.kind; });
        if (same == last.trackChanges.end())
            last.trackChanges.push_back (c);
        else
        {
            // Only the after values move on. If a drag goes from 0.2 to 0.5 and then to 0.7, the
            // entry still starts at 0.2 and ends at 0.7.
            same->floatAfter = c.floatAfter;
            same->intAfter = c.intAfter;
            same->textAfter = c.textAfter;
        }
    }
    for (const auto& r : redo)
    {
        auto same = std::find_if (last.redoActions.begin(), last.redoActions.end(), [&] (const Action& e) { return clipOf (e) == clipOf (r); });
        if (same != last.redoActions.end())
            *same = r;
        else
        {
            last.redoActions.push_back (r);
            // The undo side is added only for a clip new to this entry. For a clip already in it,
            // the older undo action leads back further and is kept.
            for (const auto& u : undo)
                if (clipOf (u) == clipOf (r))
                    last.undoActions.push_back (u);
        }
    }
    redoStack.clear();
}

void CollabSession::requestResync()
{
    // A snapshot being read brings the server's document anyway.
    if (!active || loading)
        return;
    // Several causes can ask at once, so requests less than 1500 ms after the last one are
    // dropped. A lastResyncMs of 0 means that none has been made.
    const auto now = nowMs();
    if (lastResyncMs != 0 && now - lastResyncMs < 1500)
        return;
    lastResyncMs = now;
    // Set before the request goes out; local edits are held back until the sync arrives and
    // startSync clears it.
    resyncPending = true;
    client.sendMessage (objectWith ({{"t", "resync"}}));
}

SharedDocHash CollabSession::currentDocHash()
{
    return hasher.compute (store.getState());
}

void CollabSession::refreshDocHash()
{
    const auto now = nowMs();
    // The hash covers the whole document, so it is reused for up to a second. docSeq records which
    // number it belongs to and may therefore trail lastSeq.
    if (docHash.isNotEmpty() && now - lastHashMs < 1000)
        return;
    lastHashMs = now;
    const auto h = currentDocHash();
    docHash = h.docHashText();
    docHashParts = h.partsText();
    docSeq = lastSeq;
}

void CollabSession::sendPresence (juce::var data)
{
    if (!active)
        return;
    // No hash of a document still being replaced by the server's: a joiner's
    // empty project at the snapshot's number reads as a divergence to the others.
    if (auto* object = data.getDynamicObject(); object != nullptr && client.getState() == ConnectionState::live && !resyncPending
                                                 && client.allSendsSettled() && hasBaseline && !loading)
    {
        refreshDocHash();
        object->setProperty ("docHash", docHash);
        object->setProperty ("docSeq", docSeq);
        object->setProperty ("docHashParts", docHashParts);
    }
    client.sendMessage (objectWith ({{"t", "presence"}, {"data", copyForWire (data)}}));
}

// Compares a peer's hash with the own one. This means something only at the same number and
// without open sends or loads: a peer at 120 and this side at 118 differ for good reason, and
// nothing happens.
void CollabSession::handleDivergence (const juce::var& data)
{
    if (!active || !data.hasProperty ("docHash") || loading || resyncPending || !client.allSendsSettled())
        return;
    const auto peerSeq = Virodad::readJsonInt64 (data, "docSeq", -1);
    const auto now = nowMs();
    if (peerSeq != lastSeq || (lastCompareMs != 0 && now - lastCompareMs < 1000))
        return;
    lastCompareMs = now;
    refreshDocHash();
    auto ownHash = docHash;
    auto ownParts = docHashParts;
    // The cached hash can belong to an older number than the peer's; then one is computed for this
    // comparison alone.
    if (docSeq != lastSeq)
    {
        const auto h = currentDocHash();
        ownHash = h.docHashText();
        ownParts = h.partsText();
    }
    const auto peerHash = Virodad::readJsonString (data, "docHash", {});
    if (peerHash == ownHash)
        return;
    ++divergenceCount;
    juce::StringArray differing;
    const auto mine = juce::StringArray::fromTokens (ownParts, ",", "");
    const auto theirs = juce::StringArray::fromTokens (Virodad::readJsonString (data, "docHashParts", {}), ",", "");
    // The parts stand in a fixed order, so "a,b,c,d" against "a,x,c,d" names "tracks". With any
    // other count the list stays empty, and tracks and clips are both logged.
    if (mine.size() == 4 && theirs.size() == 4)
    {
        const char* names[] = {"global", "tracks", "contents", "mappings"};
        for (int i = 0; i < 4; ++i)
            if (mine[i] != theirs[i])
                differing.add (names[i]);
    }
    Virodad::AppLog::write ("[Collab][DIVERGENCE] shared-doc hash mismatch @seq " + juce::String (peerSeq) + " (ours " + ownHash
                            + ", peer " + peerHash + ")"
                            + (differing.isEmpty() ? juce::String() : " [diverged: " + differing.joinIntoString ("+") + "]")
                            + " - re-adopting server state");
    const auto& state = store.getState();
    if (differing.isEmpty() || differing.contains ("tracks"))
        for (size_t i = 0; i < state.tracks.size(); ++i)
            Virodad::AppLog::write ("[Collab][DIVERGENCE]   track[" + juce::String ((int)i) + "] id=" + juce::String (state.tracks[i].trackId)
                                    + " '" + state.tracks[i].name + "' hash="
                                    + juce::String::toHexString ((juce::int64)hashTrackState (state.tracks[i])));
    if (differing.isEmpty() || differing.contains ("contents"))
    {
        int lines = 0;
        for (const auto& [id, clip] : state.contents)
        {
            if (++lines > 48)
            {
                Virodad::AppLog::write ("[Collab][DIVERGENCE]   ...more clips omitted");
                break;
            }
            Virodad::AppLog::write ("[Collab][DIVERGENCE]   content id=" + juce::String (id) + " '" + clip.name + "' hash="
                                    + juce::String::toHexString ((juce::int64)hashContentState (clip)));
        }
    }
    if (onDivergence)
        onDivergence (peerSeq);
    // Counting and the callback happen for each mismatch found, but the dump and the resync at
    // most once in 30 seconds, so a lasting difference does not cause reload after reload.
    if (lastDumpMs == 0 || now - lastDumpMs >= 30000)
    {
        lastDumpMs = now;
        dumpDivergedState (peerSeq, ownHash);
        requestResync();
    }
}

void CollabSession::dumpDivergedState (juce::int64 seq, const juce::String& ownHash)
{
    const auto folder = privateCloudFolder();
    const auto prefix = "virodad_divergence_seq" + juce::String (seq) + "_" + ownHash + "_";
    // JUCE's multi-line layout already ends its lines with CR LF.
    const auto text = juce::JSON::toString (VirodadStore::appStateToVar (store.getState()), false, 15);
    lastDump = writePrivateFile (folder, prefix, ".json", text);
    if (lastDump == juce::File())
        return;
    Virodad::AppLog::write ("[Collab][DIVERGENCE] diverged state dumped to: " + lastDump.getFullPathName());
    auto dumps = folder.findChildFiles (juce::File::findFiles, false, "virodad_divergence_*.json");
    if (dumps.size() <= 16)
        return;
    // Sorted oldest first, so that the loop deletes from the front until 16 remain: with 18 dumps
    // the two oldest go.
    std::sort (dumps.begin(), dumps.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() < b.getLastModificationTime(); });
    for (int i = 0; i < dumps.size() - 16; ++i)
        dumps.getReference (i).deleteFile();
}

void CollabSession::flushOfflineQueue()
{
    if (offlineQueue.empty())
        return;
    if (!client.isOpen())
    {
        for (const auto& a : offlineQueue)
            dispatchRemote (a);
        return;
    }
    auto queued = std::move (offlineQueue);
    offlineQueue.clear();
    for (const auto& a : queued)
    {
        // Dispatched as remote so that onLocalAction does not send it too; the send below is then
        // the only one.
        dispatchRemote (a);
        sendActionWithScope (a, VirodadStore::encodeActionPayload (a), 0);
    }
    if (onTakeSynced)
        onTakeSynced ((int)queued.size());
}
} // namespace VirodadCollab
