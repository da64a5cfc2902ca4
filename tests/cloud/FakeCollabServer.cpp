/*
 * Plays the collaboration server inside the test process, with a Connection as the socket each
 * client gets. Opening a connection, sending a text, delivering one and dropping the link are all
 * queued on the message loop, so the shared lists need no lock but must be used from the message
 * thread. A connection first receives a welcome, then a sync and the lock list; after that onText
 * handles each message by its "t" field. Closing takes the connection off the list and tells the
 * remaining ones.
 */
#include "cloud/FakeCollabServer.h"

#include "cloud/collab/CollabWire.h"

#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

#include <juce_events/juce_events.h>

namespace VirodadTest
{
namespace
{
juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The unique_ptr owns the object until the var takes over its reference count, so an exception
    // while setting properties does not leak it.
    auto o = std::make_unique<juce::DynamicObject>();
    for (const auto& [k, v] : properties)
        o->setProperty (k, v);
    return juce::var (o.release());
}
} // namespace

// The client owns this object, while the server holds only a raw pointer to it in connections.
// Every way of closing therefore goes through onClose, which removes that pointer.
struct FakeCollabServer::Connection : VirodadCollab::CollabSocket
{
    Connection (FakeCollabServer& s, juce::String a, Events e, juce::String user, juce::String r)
        : server (s), address (std::move (a)), events (std::move (e)), userId (std::move (user)), role (std::move (r))
    {
    }
    ~Connection() override { stop (0); }

    void start() override
    {
        // running is true at once, but open waits for the queued step. A text sent in between is
        // silently discarded by sendText.
        running = true;
        post ([this]
              {
                  if (server.refuseConnections)
                  {
                      running = false;
                      if (events.disconnected)
                          events.disconnected();
                      return;
                  }
                  open = true;
                  // The connection is listed before onOpen runs, and connected fires before onOpen
                  // queues the welcome, so a client sees the open event ahead of any text.
                  server.connections.push_back (this);
                  if (events.connected)
                      events.connected();
                  server.onOpen (*this);
              });
    }
    void stop (int) override
    {
        // Only an open connection is announced as gone, so stopping twice, or stopping and then
        // destroying, sends one peerLeft. Unlike drop, this does not fire the disconnected event.
        if (open)
            server.onClose (*this);
        // Clearing alive also cancels steps still in the queue. It is not set again, so a stopped
        // connection cannot be started a second time.
        open = running = false;
        *alive = false;
    }
    bool isRunning() const override { return running; }
    void sendText (const juce::String& text) override
    {
        if (!open)
            return;
        post ([this, text] { server.onText (*this, text); });
    }
    void deliver (const juce::String& text)
    {
        post ([this, text]
              {
                  // open is tested when the text arrives, not when it was queued, so texts still
                  // waiting when the link drops are lost.
                  if (open && events.text)
                      events.text (text);
              });
    }
    void drop()
    {
        post ([this]
              {
                  if (!open)
                      return;
                  server.onClose (*this);
                  open = running = false;
                  if (events.disconnected)
                      events.disconnected();
              });
    }
    void post (std::function<void()> f)
    {
        // The lambda holds its own reference to the flag, so the flag can still be read after the
        // connection is destroyed, and f, which uses this, is then skipped.
        juce::MessageManager::callAsync ([flag = alive, f = std::move (f)]
                                         {
                                             if (*flag)
                                                 f();
                                         });
    }

    FakeCollabServer& server;
    juce::String address;
    Events events;
    juce::String userId, role, connId;
    bool running = false, open = false;
    // How many more texts the server will handle before dropping the link; -1 means no limit.
    int messagesLeft = -1;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

VirodadCollab::CollabSocketFactory FakeCollabServer::factory (const juce::String& userId, const juce::String& role)
{
    // The factory captures the server by pointer, so the server must outlive the factory and the
    // sockets it makes.
    return [this, userId, role] (const juce::String& address, int, VirodadCollab::CollabSocket::Events events)
    {
        addresses.add (address);
        auto c = std::make_unique<Connection> (*this, address, std::move (events), userId, role);
        c->connId = "c" + juce::String (nextConn++);
        // The switch is handed to this one connection and then reset, so a client that reconnects
        // gets a link without the limit.
        c->messagesLeft = dropAfterMessages;
        dropAfterMessages = -1;
        return c;
    };
}

void FakeCollabServer::sendTo (Connection& c, const juce::var& message)
{
    c.deliver (VirodadCollab::writeCollabMessage (message));
}

void FakeCollabServer::broadcast (const juce::var& message, const Connection* except)
{
    // sendTo only queues the text, so no client code runs during this loop and connections cannot
    // change under it.
    for (auto* c : connections)
        if (c != except)
            sendTo (*c, message);
}

void FakeCollabServer::onOpen (Connection& c)
{
    juce::Array<juce::var> peers;
    for (auto* other : connections)
        if (other != &c)
            peers.add (obj ({{"connId", other->connId}, {"userId", other->userId}, {"email", other->userId + "@example.org"}}));
    sendTo (c, obj ({{"t", "welcome"}, {"connId", c.connId}, {"userId", c.userId}, {"projectRole", c.role}, {"seq", seq},
                     {"protocol", 3}, {"minProtocol", 1}, {"peers", peers}}));
    broadcast (obj ({{"t", "peerJoined"}, {"connId", c.connId}, {"userId", c.userId}, {"email", c.userId + "@example.org"}}), &c);
    // An address without sinceSeq reads as 0, not -1, so it asks for the actions after 0 and not
    // for a forced full sync.
    const auto since = c.address.fromFirstOccurrenceOf ("sinceSeq=", false, false).upToFirstOccurrenceOf ("&", false, false).getLargeIntValue();
    sendSync (c, since);
}

void FakeCollabServer::sendSync (Connection& c, juce::int64 since)
{
    juce::Array<juce::var> actions;
    // A client older than the snapshot cannot catch up from the log, since the actions before it
    // are gone. With a snapshot at 10 and a log of 11 to 13, since 12 gets only 13, while since 4
    // gets the snapshot and 11 to 13.
    const bool whole = since < 0 || since < snapshotSeq;
    for (const auto& [s, payload] : log)
        if (whole ? s > snapshotSeq : s > since)
            actions.add (obj ({{"seq", s}, {"payload", payload}}));
    auto message = obj ({{"t", "sync"}, {"seq", seq}, {"actions", actions}});
    if (whole && snapshotRefHash.isNotEmpty())
    {
        message.getDynamicObject()->setProperty ("stateRef", obj ({{"hash", snapshotRefHash}, {"bytes", snapshotRefBytes}}));
        message.getDynamicObject()->setProperty ("snapshotSeq", snapshotSeq);
    }
    else if (whole && snapshot.isNotEmpty())
    {
        message.getDynamicObject()->setProperty ("state", snapshot);
        message.getDynamicObject()->setProperty ("snapshotSeq", snapshotSeq);
    }
    sendTo (c, message);
    juce::Array<juce::var> lockList;
    for (const auto& [scope, lock] : locks)
        lockList.add (lock);
    sendTo (c, obj ({{"t", "lockState"}, {"locks", lockList}}));
}

void FakeCollabServer::onText (Connection& c, const juce::String& text)
{
    // Every text is recorded first, including one that triggers a drop. With a limit of 2, the
    // first two texts are handled and the third is recorded, then closes the link.
    received.add (text);
    if (c.messagesLeft == 0)
    {
        c.drop();
        return;
    }
    if (c.messagesLeft > 0)
        --c.messagesLeft;
    juce::var m;
    if (Virodad::parseJsonSafely (text, m).failed())
        return;
    const auto t = m["t"].toString();
    if (t == "action")
    {
        const auto scope = m["lockScope"].toString();
        // Locks belong to a connection, not a user, so a second connection of the same user is
        // denied too. A denied action takes no sequence number and is not logged.
        if (const auto held = locks.find (scope); held != locks.end() && held->second["ownerConn"].toString() != c.connId)
        {
            sendTo (c, obj ({{"t", "lockDenied"}, {"scope", scope}, {"ownerConn", held->second["ownerConn"]},
                             {"ownerUser", held->second["ownerUser"]}}));
            return;
        }
        ++seq;
        log.emplace_back (seq, m["payload"]);
        // The author gets only the ack, which pairs its own clientSeq with the server's number;
        // the others get the action itself.
        sendTo (c, obj ({{"t", "ack"}, {"clientSeq", m["clientSeq"]}, {"seq", seq}}));
        broadcast (obj ({{"t", "action"}, {"seq", seq}, {"author", c.userId}, {"authorConn", c.connId},
                         {"clientSeq", m["clientSeq"]}, {"lockScope", scope}, {"payload", m["payload"]}}),
                   &c);
    }
    else if (t == "snapshot")
    {
        snapshot = m["state"].toString();
        snapshotSeq = Virodad::readJsonInt64 (m, "seq", 0);
        // Actions up to the snapshot are already part of it. A snapshot at 5 with a log of 4, 5
        // and 6 leaves only 6.
        std::erase_if (log, [this] (auto& e) { return e.first <= snapshotSeq; });
        sendTo (c, obj ({{"t", "snapshotAck"}, {"seq", snapshotSeq}}));
    }
    else if (t == "snapshotRef")
    {
        // The body went to the asset store; the channel keeps only its name.
        snapshotRefHash = m["hash"].toString();
        snapshotRefBytes = Virodad::readJsonInt64 (m, "bytes", 0);
        // Without this, the text of an earlier inline snapshot would linger beside the reference
        // that replaces it.
        snapshot.clear();
        snapshotSeq = Virodad::readJsonInt64 (m, "seq", 0);
        std::erase_if (log, [this] (auto& e) { return e.first <= snapshotSeq; });
        sendTo (c, obj ({{"t", "snapshotAck"}, {"seq", snapshotSeq}}));
    }
    else if (t == "lockAcquire")
    {
        const auto scope = m["scope"].toString();
        // The holder may ask again: the lock is simply granted anew, with the new mode.
        if (const auto held = locks.find (scope); held != locks.end() && held->second["ownerConn"].toString() != c.connId)
        {
            sendTo (c, obj ({{"t", "lockDenied"}, {"scope", scope}, {"ownerConn", held->second["ownerConn"]},
                             {"ownerUser", held->second["ownerUser"]}}));
            return;
        }
        auto lock = obj ({{"t", "lockGranted"}, {"scope", scope}, {"ownerConn", c.connId}, {"ownerUser", c.userId},
                          {"mode", m["mode"]}, {"expiresAt", 0}});
        // The grant message itself is stored as the lock, so sendSync can list it unchanged for
        // later clients, and the requester learns of its grant through the broadcast.
        locks[scope] = lock;
        broadcast (lock, nullptr);
    }
    else if (t == "lockRelease")
    {
        const auto scope = m["scope"].toString();
        // A release from a connection that does not hold the lock is ignored without a reply.
        if (const auto held = locks.find (scope); held != locks.end() && held->second["ownerConn"].toString() == c.connId)
        {
            locks.erase (held);
            broadcast (obj ({{"t", "lockReleased"}, {"scope", scope}}), nullptr);
        }
    }
    else if (t == "resync")
        sendSync (c, -1);
    else if (t == "presence")
        broadcast (obj ({{"t", "presence"}, {"connId", c.connId}, {"userId", c.userId}, {"data", m["data"]}}), &c);
    else if (t == "chat")
        broadcast (obj ({{"t", "chat"}, {"from", c.connId}, {"author", c.userId}, {"text", m["text"]}, {"ts", 1}}), nullptr);
}

void FakeCollabServer::onClose (Connection& c)
{
    // Removed before the broadcast, so the leaving connection does not receive its own peerLeft.
    // Its locks are erased with no lockReleased message; the others hear only of the departure.
    std::erase (connections, &c);
    for (auto it = locks.begin(); it != locks.end();)
        it = it->second["ownerConn"].toString() == c.connId ? locks.erase (it) : std::next (it);
    broadcast (obj ({{"t", "peerLeft"}, {"connId", c.connId}, {"userId", c.userId}}), nullptr);
}

void FakeCollabServer::closeAll()
{
    // drop only queues the closing, so liveConnections still counts these connections until the
    // message loop has run.
    for (auto* c : std::vector<Connection*> (connections))
        c->drop();
}

int FakeCollabServer::liveConnections() const
{
    return (int)connections.size();
}
} // namespace VirodadTest
