/*
 * Offers the message traffic of a session as plain calls outward and std::function members inward.
 * The owner fills in the callbacks before it calls connect, hands its edits to sendAction and
 * receives what handleText has parsed; an empty callback is skipped. The private counters and
 * settledAhead record which sent actions are answered.
 */
#pragma once

// The real-time connection of one collaboration session: connection state,
// outgoing message builders, the parse of every incoming message into one
// typed callback, and the numbering and settling of sent actions. It knows
// nothing of the document. Message thread only.

#include "cloud/collab/CollabSocket.h"
#include "cloud/collab/CollabTypes.h"

#include <set>
#include <vector>

namespace VirodadCollab
{
class CloudCollabClient
{
public:
    // When set, it receives the outgoing text in place of the socket, so messages can be followed
    // without a connection.
    std::function<void (const juce::String&)> sendOverride;
    std::function<void (const juce::String& lockScope, const juce::var& payload)> onActionSending;
    std::function<void (ConnectionState)> onConnectionStateChanged;
    std::function<void (const juce::String& connId, const juce::String& userId, const juce::String& color,
                        const juce::String& projectRole, juce::int64 seq, const std::vector<Peer>& peers)>
        onWelcome;
    // The state text is empty and snapshotSeq is -1 when the sync message carries neither and only
    // lists actions.
    std::function<void (const juce::String& state, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions, juce::int64 seq)>
        onSyncState;
    // Used when the sync names the document by its hash; the handler has to fetch the text itself.
    std::function<void (const juce::String& hash, juce::int64 bytes, juce::int64 snapshotSeq, const juce::Array<juce::var>& actions,
                        juce::int64 seq)>
        onSyncStateRef;
    std::function<void (juce::int64 seq, const juce::String& author, const juce::String& authorConn, juce::int64 clientSeq,
                        const juce::String& lockScope, const juce::var& payload)>
        onAction;
    // clientSeq is a number that sendAction returned earlier; seq is the one the session compares
    // with its lastSeq.
    std::function<void (juce::int64 clientSeq, juce::int64 seq)> onAck;
    std::function<void (juce::int64 seq)> onSnapshotAck;
    std::function<void()> onRequestSnapshot;
    std::function<void (const std::vector<Lock>&)> onLockState;
    std::function<void (const Lock&)> onLockGranted;
    std::function<void (const juce::String& scope, const juce::String& ownerConn, const juce::String& ownerUser)> onLockDenied;
    std::function<void (const juce::String& scope)> onLockReleased;
    std::function<void (const Peer&)> onPeerJoined;
    std::function<void (const juce::String& connId, const juce::String& userId)> onPeerLeft;
    std::function<void (const juce::String& connId, const juce::String& userId, const juce::String& color, const juce::var& data)>
        onPresence;
    std::function<void (const juce::String& from, const juce::String& author, const juce::String& color, const juce::String& text,
                        const juce::var& attachments, juce::int64 ts)>
        onChat;
    std::function<void (const juce::Array<juce::var>& messages)> onChatHistory;
    std::function<void (const juce::String& code, const juce::String& message)> onError;

    explicit CloudCollabClient (CollabSocketFactory socketFactory = {});
    ~CloudCollabClient();

    void connect (const juce::String& baseUrl, const juce::String& projectId, const juce::String& token, juce::int64 sinceSeq);
    void disconnect();
    bool isOpen() const;

    juce::int64 sendAction (const juce::String& lockScope, const juce::var& payload);
    void sendLockAcquire (const juce::String& scope, const juce::String& mode);
    void sendSnapshot (juce::int64 seq, const juce::String& state);
    void sendSnapshotRef (juce::int64 seq, const juce::String& hash, juce::int64 bytes);
    void sendMessage (const juce::var& message); // writes the object as one line, then sendText
    void sendText (const juce::String& text);

    // Settles one number that gets no acknowledgement of its own, as the session does for a denied
    // send. A number beyond the next in line waits in settledAhead until the gap before it closes.
    void markSettled (juce::int64 clientSeq);
    void resetAcks();
    // Compares numbers only, so it is also true before the first send and right after resetAcks.
    bool allSendsSettled() const { return ackedClientSeq >= lastClientSeq; }

    void handleText (const juce::String& text);

    ConnectionState getState() const { return state; }
    const juce::String& getProjectId() const { return projectId; }
    int getServerProtocol() const { return serverProtocol; }
    int getMinProtocol() const { return minProtocol; }
    juce::int64 getLastClientSeq() const { return lastClientSeq; }
    juce::int64 getAckedClientSeq() const { return ackedClientSeq; }
    const std::set<juce::int64>& getSettledAhead() const { return settledAhead; }

private:
    void setState (ConnectionState newState);
    void drainSettled();

    CollabSocketFactory socketFactory;
    std::unique_ptr<CollabSocket> socket;
    ConnectionState state = ConnectionState::disconnected;
    juce::String projectId;
    // Both hold 1 until a welcome message brings other values, and they are kept across a
    // disconnect.
    int serverProtocol = 1, minProtocol = 1;
    // ackedClientSeq is the number up to which sends count as settled without a gap; it can trail
    // lastClientSeq while replies are under way.
    juce::int64 lastClientSeq = 0, ackedClientSeq = 0;
    std::set<juce::int64> settledAhead;
};
} // namespace VirodadCollab
