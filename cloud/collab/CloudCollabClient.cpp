/*
 * Turns method calls into JSON text for one collaboration socket and turns received text back into
 * callbacks. An outgoing message is built as an object whose "t" property names its kind, then
 * passes through sendMessage and sendText. Incoming text enters at handleText, which picks a
 * callback by the same property. Sent actions carry rising client numbers, and ackedClientSeq with
 * settledAhead tells which of them are answered. connect replaces a previous socket, whose events
 * drive setState, and setState reports real changes only.
 */
#include "cloud/collab/CloudCollabClient.h"

#include "cloud/CloudRequest.h"
#include "cloud/collab/CollabWire.h"

#include "Common/AppLog.h"
#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

namespace VirodadCollab
{
namespace
{
juce::String str (const juce::var& v, const char* key)
{
    return Virodad::readJsonString (v, key, {});
}

juce::int64 num (const juce::var& v, const char* key, juce::int64 fallback = 0)
{
    return Virodad::readJsonInt64 (v, key, fallback);
}

juce::Array<juce::var> arrayOf (const juce::var& v, const char* key)
{
    // The array is returned as a copy, since value ends with this function. A missing property or
    // one of another type gives an empty array, so the loops over peers, locks and actions need no
    // check of their own.
    const auto value = v.getProperty (key, {});
    if (auto* a = value.getArray())
        return *a;
    return {};
}

juce::var messageOfType (const char* type)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("t", type);
    return juce::var (object.release());
}
} // namespace

CloudCollabClient::CloudCollabClient (CollabSocketFactory factory) : socketFactory (std::move (factory)) {}

CloudCollabClient::~CloudCollabClient()
{
    // The socket's events capture this, so it is stopped before the members go. Unlike disconnect,
    // this reports no state change.
    if (socket != nullptr)
        socket->stop (1500);
}

void CloudCollabClient::setState (ConnectionState newState)
{
    if (newState == state)
        return;
    state = newState;
    if (onConnectionStateChanged)
        onConnectionStateChanged (newState);
}

void CloudCollabClient::connect (const juce::String& baseUrl, const juce::String& project, const juce::String& token,
                                 juce::int64 sinceSeq)
{
    disconnect();
    projectId = project;
    const auto address = buildCollabAddress (baseUrl, project, token, sinceSeq);
    // The token travels in the address, so the address must be wss to a verified peer
    // (or a plain socket to this computer).
    if (const auto refusal = refusalOfCloudAddress (address); refusal.isNotEmpty() || !socketFactory)
    {
        Virodad::AppLog::write ("[Collab] connection refused (" + (refusal.isNotEmpty() ? refusal : juce::String ("no transport"))
                                + "): " + maskTokenInAddress (address));
        // disconnect has already left the state at disconnected, and setState drops a repeat.
        // Passing through connecting makes the refusal visible as a change, so a listener that
        // plans its next attempt on disconnected still hears of it.
        setState (ConnectionState::connecting);
        setState (ConnectionState::disconnected);
        return;
    }
    CollabSocket::Events events;
    events.connected = [this] { setState (ConnectionState::live); };
    events.disconnected = [this] { setState (ConnectionState::disconnected); };
    events.text = [this] (const juce::String& text) { handleText (text); };
    socket = socketFactory (address, 20, std::move (events));
    // Set before start, so a connected event raised during start is not overwritten with
    // connecting.
    setState (ConnectionState::connecting);
    if (socket != nullptr)
        socket->start();
}

void CloudCollabClient::disconnect()
{
    if (socket != nullptr)
    {
        // The socket is gone before the state is reported, so isOpen answers false inside the
        // callback.
        socket->stop (1500);
        socket.reset();
    }
    setState (ConnectionState::disconnected);
}

bool CloudCollabClient::isOpen() const
{
    return socket != nullptr && socket->isRunning();
}

juce::int64 CloudCollabClient::sendAction (const juce::String& lockScope, const juce::var& payload)
{
    // Numbers start at 1 and rise by one per action. resetAcks does not set them back, so a later
    // connection of this object goes on counting.
    const auto clientSeq = ++lastClientSeq;
    auto message = messageOfType ("action");
    message.getDynamicObject()->setProperty ("clientSeq", clientSeq);
    if (lockScope.isNotEmpty())
        message.getDynamicObject()->setProperty ("lockScope", lockScope);
    message.getDynamicObject()->setProperty ("payload", copyForWire (payload));
    // The listener hears of the action before the text goes out, and gets the caller's payload,
    // not the wire copy.
    if (onActionSending)
        onActionSending (lockScope, payload);
    sendMessage (message);
    return clientSeq;
}

void CloudCollabClient::sendLockAcquire (const juce::String& scope, const juce::String& mode)
{
    auto message = messageOfType ("lockAcquire");
    message.getDynamicObject()->setProperty ("scope", scope);
    message.getDynamicObject()->setProperty ("mode", mode);
    sendMessage (message);
}

void CloudCollabClient::sendSnapshot (juce::int64 seq, const juce::String& documentText)
{
    auto message = messageOfType ("snapshot");
    message.getDynamicObject()->setProperty ("seq", seq);
    message.getDynamicObject()->setProperty ("state", documentText);
    sendMessage (message);
}

void CloudCollabClient::sendSnapshotRef (juce::int64 seq, const juce::String& hash, juce::int64 bytes)
{
    auto message = messageOfType ("snapshotRef");
    message.getDynamicObject()->setProperty ("seq", seq);
    message.getDynamicObject()->setProperty ("hash", hash);
    message.getDynamicObject()->setProperty ("bytes", bytes);
    sendMessage (message);
}

void CloudCollabClient::sendMessage (const juce::var& message)
{
    sendText (writeCollabMessage (message));
}

void CloudCollabClient::sendText (const juce::String& text)
{
    if (sendOverride)
        sendOverride (text);
    else if (socket != nullptr)
        socket->sendText (text);
}

void CloudCollabClient::drainSettled()
{
    // Numbers at or below the acknowledged one are discarded, and the next in line moves it
    // forward. With 3 acknowledged and 5 settled early, the loop stops at the gap; once 4 is
    // acknowledged, 5 follows and ackedClientSeq becomes 5.
    while (!settledAhead.empty() && *settledAhead.begin() <= ackedClientSeq + 1)
    {
        const auto smallest = *settledAhead.begin();
        settledAhead.erase (settledAhead.begin());
        if (smallest == ackedClientSeq + 1)
            ackedClientSeq = smallest;
    }
}

void CloudCollabClient::markSettled (juce::int64 clientSeq)
{
    settledAhead.insert (clientSeq);
    drainSettled();
}

void CloudCollabClient::resetAcks()
{
    // Writes off what is still unanswered: the acknowledged number catches up with the last one
    // sent, so allSendsSettled holds at once.
    ackedClientSeq = lastClientSeq;
    settledAhead.clear();
}

void CloudCollabClient::handleText (const juce::String& text)
{
    juce::var m;
    // Unreadable text and JSON that is not an object end here without a callback. An unknown "t"
    // runs through the chain below to the same effect.
    if (Virodad::parseJsonSafely (text, m).failed() || !m.isObject())
        return;
    const auto t = str (m, "t");

    if (t == "welcome")
    {
        // Limited to 0 up to 2^30 before the cast, so a huge number cannot wrap in an int. Both
        // values are stored ahead of onWelcome because the session's handler reads getMinProtocol.
        serverProtocol = (int)juce::jlimit<juce::int64> (0, 1 << 30, num (m, "protocol", 1));
        minProtocol = (int)juce::jlimit<juce::int64> (0, 1 << 30, num (m, "minProtocol", 1));
        if (!onWelcome)
            return;
        std::vector<Peer> peers;
        for (const auto& p : arrayOf (m, "peers"))
            if (p.isObject())
                peers.push_back (peerFromVar (p));
        onWelcome (str (m, "connId"), str (m, "userId"), str (m, "color"), str (m, "projectRole"), num (m, "seq"), peers);
    }
    else if (t == "sync")
    {
        const auto actions = arrayOf (m, "actions");
        const auto snapshotSeqValue = m.getProperty ("snapshotSeq", {});
        // -1 marks a sync without a snapshot number and keeps it apart from a snapshot at number
        // 0.
        const auto snapshotSeq = snapshotSeqValue.isVoid() || snapshotSeqValue.isUndefined() ? juce::int64 (-1) : num (m, "snapshotSeq", -1);
        const auto ref = m.getProperty ("stateRef", {});
        // A state given by reference carries only a hash and a size. Without a handler for it the
        // message goes to onSyncState, whose text is then empty unless "state" is a string as
        // well.
        if (ref.isObject() && onSyncStateRef)
            onSyncStateRef (str (ref, "hash"), num (ref, "bytes"), snapshotSeq, actions, num (m, "seq"));
        else if (onSyncState)
        {
            const auto stateValue = m.getProperty ("state", {});
            onSyncState (stateValue.isString() ? stateValue.toString() : juce::String(), snapshotSeq, actions, num (m, "seq"));
        }
    }
    else if (t == "action")
    {
        if (onAction)
            onAction (num (m, "seq"), str (m, "author"), str (m, "authorConn"), num (m, "clientSeq"), str (m, "lockScope"),
                      m.getProperty ("payload", {}));
    }
    else if (t == "ack")
    {
        const auto clientSeq = num (m, "clientSeq");
        // An acknowledgement covers the lower numbers too: one for 6 after 3 settles 4, 5 and 6.
        // The count is brought up to date before onAck, because the session's handler asks
        // allSendsSettled.
        ackedClientSeq = juce::jmax (ackedClientSeq, clientSeq);
        drainSettled();
        if (onAck)
            onAck (clientSeq, num (m, "seq"));
    }
    else if (t == "snapshotAck")
    {
        if (onSnapshotAck)
            onSnapshotAck (num (m, "seq"));
    }
    else if (t == "requestSnapshot")
    {
        if (onRequestSnapshot)
            onRequestSnapshot();
    }
    else if (t == "lockState")
    {
        if (!onLockState)
            return;
        std::vector<Lock> locks;
        for (const auto& l : arrayOf (m, "locks"))
            locks.push_back (lockFromVar (l));
        onLockState (locks);
    }
    else if (t == "lockGranted")
    {
        if (onLockGranted)
            onLockGranted (lockFromVar (m));
    }
    else if (t == "lockDenied")
    {
        if (onLockDenied)
            onLockDenied (str (m, "scope"), str (m, "ownerConn"), str (m, "ownerUser"));
    }
    else if (t == "lockReleased")
    {
        if (onLockReleased)
            onLockReleased (str (m, "scope"));
    }
    else if (t == "peerJoined")
    {
        if (onPeerJoined)
            onPeerJoined (peerFromVar (m));
    }
    else if (t == "peerLeft")
    {
        if (onPeerLeft)
            onPeerLeft (str (m, "connId"), str (m, "userId"));
    }
    else if (t == "presence")
    {
        if (onPresence)
            onPresence (str (m, "connId"), str (m, "userId"), str (m, "color"), m.getProperty ("data", {}));
    }
    else if (t == "presenceSnapshot")
    {
        if (!onPresence)
            return;
        for (const auto& p : arrayOf (m, "peers"))
            onPresence (str (p, "connId"), str (p, "userId"), str (p, "color"), p.getProperty ("data", {}));
    }
    else if (t == "chat")
    {
        if (onChat)
            onChat (str (m, "from"), str (m, "author"), str (m, "color"), str (m, "text"), m.getProperty ("attachments", {}),
                    num (m, "ts"));
    }
    else if (t == "chatHistory")
    {
        if (onChatHistory)
            onChatHistory (arrayOf (m, "messages"));
    }
    else if (t == "error")
    {
        if (onError)
            onError (str (m, "code"), str (m, "message"));
    }
}
} // namespace VirodadCollab
