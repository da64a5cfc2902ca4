#pragma once

// One collaboration session on one store: it vetoes what the session forbids
// (store middleware), sends every local change of the shared document, applies
// the collaborators' actions in server order with the own unacknowledged
// edits re-applied on top, keeps the edit locks, reconnects with back-off and
// compares document hashes with the peers. It reaches the shell only through
// its callbacks, so two sessions on two stores run in one process.
// Message thread only.

#include "Common/ChatAttachment.h"
#include "cloud/collab/CloudCollabClient.h"
#include "cloud/collab/SharedDocHash.h"
#include "cloud/collab/StateDifferences.h"

#include "store/Action.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <set>
#include <optional>

namespace VirodadStore
{
class StateStore;
}

namespace VirodadCollab
{
struct PendingSend
{
    juce::int64 clientSeq = 0; // 0 for a lock request waiting for its grant
    juce::String lockScope;
    bool awaitingGrant = false;
    // What undoes the send when the server denies its lock.
    bool hasInverse = false;
    std::vector<VirodadStore::Action> inverseContentActions, forwardContentActions;
    std::vector<TrackPropertyChange> trackChanges;
    std::optional<VirodadStore::Action> actionCopy; // only for kinds that may be applied twice
    juce::int64 trackId = 0;
    juce::int64 appendedTrackId = 0;
};

// One step of the collaborative history: only what an edit changed in clips and seven track properties.
struct CollabHistoryEntry
{
    std::vector<VirodadStore::Action> undoActions, redoActions;
    std::vector<TrackPropertyChange> trackChanges;
};

struct CollabHistory
{
    static constexpr size_t maxEntries = 128;
    std::vector<CollabHistoryEntry> undoStack, redoStack;
    bool suppressRecording = false;
    bool noMerge = false;

    void recordEntry (const VirodadStore::AppState& before, const VirodadStore::AppState& after);
    void mergeIntoLastEntry (const VirodadStore::AppState& before, const VirodadStore::AppState& after);
    void clear()
    {
        undoStack.clear();
        redoStack.clear();
        noMerge = false;
    }
};

class CollabSession : private juce::Timer
{
public:
    struct ChatMessage
    {
        juce::String author, color, text;
        juce::int64 ts = 0;
        bool mine = false;
        std::vector<Virodad::WhatsAppChat::Attachment> attachments;
    };

    // The shell's side, in this order (each optional).
    std::function<void (ConnectionState)> onConnectionStateChanged;
    std::function<void()> onSynced;
    std::function<void (const Peer&)> onPeerJoined, onPeerLeft;
    std::function<void()> onPeersChanged;
    std::function<void (const Peer&, const juce::var& data)> onPresence;
    std::function<void (const juce::String& ownerUser, const juce::String& scope)> onEditConflict;
    std::function<void()> onLocksChanged;
    std::function<void (const juce::String& scope, const juce::String& holder)> onEditBlocked;
    std::function<void()> onUndoBlocked;
    std::function<void()> onUndoConflict;
    std::function<void (juce::int64 docSeq)> onDivergence;
    std::function<void (const juce::String& recordingCollaborator)> onTempoLocked;
    std::function<void (int count)> onTakeSynced;
    std::function<void (juce::int64 bytes, juce::int64 cap)> onSnapshotSizeWarning;
    std::function<void (bool serverNeedsNewer)> onNewerVersion;
    std::function<void (const ChatMessage&)> onChatMessage;
    std::function<void()> onChatHistory;
    std::function<void (const juce::String& code, const juce::String& message)> onError;
    std::function<void()> onSnapshotSaved, onSnapshotSaveFailed, onSnapshotMissing;
    // Checkpoints and snapshots.
    std::function<juce::String()> snapshotProvider;
    std::function<void (const juce::String& text, std::function<void()> done)> snapshotLoader;
    std::function<void (const juce::String& text, std::function<void (bool ok, juce::String hash)> done)> snapshotUploader;
    std::function<void (const juce::String& hash, std::function<void (juce::String text)> done)> snapshotDownloader;

    static constexpr juce::int64 snapshotHardCap = 16777216;
    static constexpr juce::int64 inlineSnapshotCap = 1048576;

    CollabSession (VirodadStore::StateStore& store, CollabSocketFactory socketFactory);
    ~CollabSession() override;

    // Joins the project's channel; seedFromLocal makes this copy the first document of a new cloud project.
    void start (const juce::String& baseUrl, const juce::String& projectId, const juce::String& token, bool seedFromLocal);
    void stop();
    bool isActive() const { return active; }

    bool canEdit() const { return !forcedViewOnly && (projectRole == "owner" || projectRole == "edit"); }
    bool isLockedByOther (const juce::String& scope, juce::String& ownerLabel) const;
    // Empty when the scope is free or the user's own.
    juce::String lockOwnerLabel (const juce::String& scope) const;
    // Removing tracks or the selected clips touches clips; one that someone else locked refuses it.
    bool touchesClipLockedByOther (const VirodadStore::Action& action, juce::String& scope, juce::String& holder) const;
    int lockStatus (const juce::String& scope) const; // 0 none, 1 own, 2 someone else's
    bool tryAcquireSoftLock (const juce::String& scope);
    void acquireHardLock (const juce::String& scope);
    void releaseLock (const juce::String& scope);

    void sendPresence (juce::var data);
    void requestResync();
    // Applies the action to the local store as if a peer had sent it, so it is
    // not sent on; false when the session is not active.
    bool applyWithoutBroadcast (const VirodadStore::Action& action);
    void setOfflineEditsAllowed (bool allowed) { offlineEditsAllowed = allowed; }

    // The user saved the shared project: a checkpoint is written. The project
    // id is the caller's; the session saves the project it is joined to.
    void requestCloudSave (const juce::String& projectId);
    void tryCheckpoint();
    // Live, with sends not yet acknowledged or a snapshot exchange under way.
    bool hasUnsyncedWork() const;
    // A save's snapshot (published or requested) not yet acknowledged by the server.
    bool hasUnconfirmedCloudSave() const { return active && (publishPending || requestedPending); }
    bool isLoading() const { return loading; }

    // The session's own undo and redo: false when nothing was done.
    bool undo();
    bool redo();
    const CollabHistory& getHistory() const { return history; }

    // Tests drive the clock of the throttles.
    void setClock (std::function<juce::int64()> clock) { nowMs = std::move (clock); }

    CloudCollabClient& getClient() { return client; }
    const CloudCollabClient& getClient() const { return client; }
    juce::int64 getLastSeq() const { return lastSeq; }
    bool isResyncPending() const { return resyncPending; }
    bool isForcedViewOnly() const { return forcedViewOnly; }
    const juce::String& getConnId() const { return connId; }
    const juce::String& getUserId() const { return userId; }
    const juce::String& getProjectRole() const { return projectRole; }
    // Edits the session refused (nested ones during a remote apply apart) and locks the server denied.
    int getVetoCount() const { return vetoCount; }
    int getNestedVetoCount() const { return nestedVetoCount; }
    int getLockDeniedCount() const { return lockDeniedCount; }
    int getOutOfOrderAcks() const { return outOfOrderAcks; }
    const std::vector<PendingSend>& getPendingSends() const { return pending; }
    const std::map<juce::String, Lock>& getLocks() const { return locks; }
    const std::map<juce::String, Peer>& getPeers() const { return peers; }
    int getDivergenceCount() const { return divergenceCount; }
    const std::vector<ChatMessage>& getChatLog() const { return chatLog; }
    bool isAnyoneRecording() const { return !recording.empty(); }
    int getReconnectAttempts() const { return reconnectAttempts; }
    juce::int64 getResumeSeq() const { return resumeSeq; }
    juce::File getLastDump() const { return lastDump; }
    SharedDocHash currentDocHash();

    // A timer whose tick is a plain callback; it does nothing while the callback is empty.
    struct CallbackTimer : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

private:
    void wireClientCallbacks();
    void installMiddleware();
    void handleWelcome (const juce::String& conn, const juce::String& user, const juce::String& color, const juce::String& role,
                        juce::int64 seq, const std::vector<Peer>& present);
    void handlePeerJoined (const Peer& peer);
    void handlePeerLeft (const juce::String& conn, const juce::String& user);
    void handlePresence (const juce::String& conn, const juce::String& user, const juce::String& color, const juce::var& data);
    void handleChat (const juce::String& from, const juce::String& author, const juce::String& color, const juce::String& text,
                     const juce::var& attachments, juce::int64 ts);
    void handleChatHistory (const juce::Array<juce::var>& messages);
    void handleLockState (const std::vector<Lock>& all);
    void handleLockGranted (const Lock& lock);
    void handleLockReleased (const juce::String& scope);
    void addPendingLockRequest (const juce::String& scope);
    void handleSnapshotRequest();
    bool filterDispatch (const VirodadStore::Action& action);
    // A refusal with its own word (undo, locked tempo) is not a blocked edit.
    enum class DispatchDecision { allow, refuse, refuseUncounted };
    DispatchDecision decideDispatch (const VirodadStore::Action& action);
    void onLocalAction (const VirodadStore::Action& action, const VirodadStore::AppState& before,
                        const VirodadStore::AppState& after);
    void sendContentDiff (const VirodadStore::AppState& before, const VirodadStore::AppState& after);
    // One per-clip send of a difference, with what restores either side of it.
    void recordContentSend (juce::int64 clientSeq, juce::int64 contentId, const VirodadStore::Action& action,
                            const VirodadStore::AppState& before, const VirodadStore::AppState& after);
    juce::int64 sendActionWithScope (const VirodadStore::Action& action, const juce::var& data, juce::int64 trackId);
    void applyRemoteAction (const juce::var& payload, juce::int64 seq);
    void dispatchRemote (const VirodadStore::Action& action);
    void handleSyncState (const juce::String& state, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions, juce::int64 seq);
    void handleSyncStateRef (const juce::String& hash, juce::int64 bytes, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions,
                             juce::int64 seq);
    bool startSync (juce::int64 seq);
    void bufferActions (juce::int64 snapshotSeq, const juce::Array<juce::var>& actions);
    void loadSnapshotDocument (const juce::String& text);
    void finishSnapshotLoad (juce::uint64 generation, juce::int64 seq);
    void applyBufferedActions();
    void reachBaseline();
    void doUploadSnapshot();
    void handleSnapshotAck (juce::int64 seq);
    void checkpointTick (bool publish);
    void handleAck (juce::int64 clientSeq, juce::int64 seq);
    void handleConnectionState (ConnectionState state);
    void handleLockDenied (const juce::String& scope, const juce::String& ownerConn, const juce::String& ownerUser);
    void handleDivergence (const juce::var& data);
    void refreshDocHash();
    void dumpDivergedState (juce::int64 seq, const juce::String& ownHash);
    void flushOfflineQueue();
    bool rollbackDeniedEdit (const juce::String& scope);
    bool findBlockedAction (const std::vector<VirodadStore::Action>& first, const std::vector<VirodadStore::Action>& second);
    bool stepHistory (bool undoing);
    void applyContentHistoryActions (const std::vector<VirodadStore::Action>& actions);
    void applyTrackHistoryActions (const std::vector<VirodadStore::Action>& actions);
    bool isOwnLock (const Lock& lock) const;
    void timerCallback() override;

    VirodadStore::StateStore& store;
    CloudCollabClient client;
    int actionSubscription = -1; // -1 while not subscribed
    std::function<juce::int64()> nowMs;

    bool active = false, applyingRemote = false, resyncPending = false, forcedViewOnly = false;
    bool seedFromLocal = false, hasBaseline = false, offlineEditsAllowed = false;
    juce::String baseUrl, projectId, token;
    juce::String connId, userId, projectRole;
    std::map<juce::String, Peer> peers;
    std::map<juce::String, Lock> locks;
    std::set<juce::String> recording;
    std::vector<ChatMessage> chatLog;
    std::vector<PendingSend> pending;
    std::vector<VirodadStore::Action> offlineQueue;
    juce::int64 lastSeq = 0, lastAckedClientSeq = 0, resumeSeq = -1;
    int reconnectAttempts = 0, outOfOrderAcks = 0, divergenceCount = 0;
    int vetoCount = 0, nestedVetoCount = 0, lockDeniedCount = 0;

    juce::String docHash, docHashParts;
    SharedDocHasher hasher; // every hash the session takes, local sends included
    juce::int64 docSeq = 0, lastHashMs = 0, lastCompareMs = 0, lastDumpMs = 0, lastResyncMs = 0;
    juce::File lastDump;
    CollabHistory history;

    // Checkpoints: the publish one (2500 ms, 25 tries) and the requested one (2000 ms, 16 tries).
    bool loading = false, checkpointDeferred = false, sizeWarned = false;
    bool publishPending = false, requestedPending = false;
    int publishTries = 0, requestedTries = 0;
    CallbackTimer publishTimer, requestedTimer;
    juce::int64 pendingSnapshotSeq = -1;
    juce::uint64 syncGeneration = 0;
    std::vector<std::pair<juce::int64, juce::var>> buffered;
    juce::int64 committedSeq = -1, committedBytes = 0;
    juce::String committedHash;
    // Late completions of uploads, downloads and loads find it false once the session is gone.
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);
};
} // namespace VirodadCollab
