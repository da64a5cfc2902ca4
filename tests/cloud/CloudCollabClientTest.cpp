/*
 * Checks the collaboration protocol without a network: the free functions that build addresses,
 * delays and message text, and the client that numbers outgoing actions and dispatches incoming
 * messages. A harness gives the client a socket factory, so outgoing text lands in a list and the
 * test can raise the socket's events itself. Incoming messages go straight into handleText, which
 * calls back before it returns, so results are compared without a message loop. Sent actions stay
 * open until their numbers are settled, by an acknowledgement or by an explicit call.
 */
#include "cloud/collab/CloudCollabClient.h"
#include "cloud/collab/CollabWire.h"

#include "Common/AppLog.h"
#include "Common/SafeJson.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;

namespace
{
// A text that does not parse fails the test but does not stop it; the caller then goes on with
// whatever value is in v.
juce::var parse (const juce::String& text)
{
    juce::var v;
    EXPECT_TRUE (Virodad::parseJsonSafely (text, v).wasOk()) << text;
    return v;
}

// A socket that keeps what was sent and lets the test play the server.
struct ScriptedSocket : CollabSocket
{
    // The client hands its event functions over here. Keeping them lets a test call connected() at
    // the moment it chooses.
    explicit ScriptedSocket (Events e) : events (std::move (e)) {}
    void start() override { running = true; }
    void stop (int) override { running = false; }
    bool isRunning() const override { return running; }
    // Records the text whether or not the socket is running, so a test needs no connected event
    // before it looks at what was sent.
    void sendText (const juce::String& text) override { sent.add (text); }
    Events events;
    bool running = false;
    juce::StringArray sent;
};

// The factory captures this object and writes to socket and addresses, so both are declared before
// the client, and a harness must stay where it was built.
struct Harness
{
    // Not owned: the client holds the socket through the unique_ptr it gets from the factory. It
    // stays null until the client asks for a socket, which is how a refused connection shows.
    ScriptedSocket* socket = nullptr;
    juce::StringArray addresses;
    CloudCollabClient client{[this] (const juce::String& address, int ping, CollabSocket::Events events)
                             {
                                 EXPECT_EQ (ping, 20);
                                 addresses.add (address);
                                 auto s = std::make_unique<ScriptedSocket> (std::move (events));
                                 // Taken before the return moves ownership to the client.
                                 socket = s.get();
                                 return s;
                             }};
};
} // namespace

TEST (CollabWire, AddressEncodesIdAndToken)
{
    struct Case
    {
        const char* base;
        const char* project;
        const char* token;
        juce::int64 since;
        const char* address;
    };
    // Path and query follow different encoding rules. A comma stays in the path but becomes %2C in
    // the query, while a tilde becomes %7E in the path and stays in the query. The plus in the
    // token must become %2B, since servers commonly read a bare plus in a query as a space. One or
    // two trailing slashes on the base give the same address as none.
    for (const auto& c : {Case{"wss://h/", "p1", "t", -1, "wss://h/collab/project/p1?token=t&sinceSeq=-1&pv=3"},
                          Case{"wss://h//", "a b/c", "x+y", 7, "wss://h/collab/project/a%20b%2Fc?token=x%2By&sinceSeq=7&pv=3"},
                          Case{"wss://h", "~,", "~,", 0, "wss://h/collab/project/%7E,?token=~%2C&sinceSeq=0&pv=3"}})
        EXPECT_EQ (buildCollabAddress (c.base, c.project, c.token, c.since), c.address);
}

TEST (CollabWire, ReconnectBackOff)
{
    // The delay doubles from 1000 ms and is capped at 15000: index 4 would give 16000. The count
    // starts at 0, so the first reconnect already waits a second.
    const int expected[] = {1000, 2000, 4000, 8000, 15000, 15000, 15000};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ (reconnectDelayMs (n), expected[n]);
}

TEST (CollabWire, LargeIntegersTravelAsText)
{
    // Beyond 2^53 a double cannot hold every integer, and many JSON readers use doubles for all
    // numbers. Such values therefore travel as text.
    auto payload = parse ("{\"a\":1,\"list\":[2.5,true]}");
    // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold; as a number it
    // could arrive as ...992. It is set as an int64 here, so no text parser touches it first.
    payload.getDynamicObject()->setProperty ("big", (juce::int64 (1) << 53) + 1);
    // Both limits are inclusive: the largest exact integer and its negative stay numbers, and one
    // step below the negative limit turns into text.
    payload.getDynamicObject()->setProperty ("edge", largestExactInteger);
    payload.getDynamicObject()->setProperty ("low", -largestExactInteger);
    payload.getDynamicObject()->setProperty ("lower", -largestExactInteger - 1);
    const auto wire = parse (writeCollabMessage (copyForWire (payload)));
    EXPECT_TRUE (wire["big"].isString());
    EXPECT_EQ (wire["big"].toString(), "9007199254740993");
    EXPECT_FALSE (wire["edge"].isString());
    EXPECT_FALSE (wire["low"].isString());
    EXPECT_TRUE (wire["lower"].isString());
    // A message is written on a single line, even with a nested list inside.
    EXPECT_FALSE (writeCollabMessage (payload).containsChar ('\n'));
}

TEST (CloudCollabClient, ConnectLiveAndDisconnect)
{
    Harness h;
    std::vector<ConnectionState> states;
    // Set before connect(), because the connecting state is reported during that call.
    h.client.onConnectionStateChanged = [&] (ConnectionState s) { states.push_back (s); };
    h.client.connect ("wss://h", "p", "tok", -1);
    ASSERT_NE (h.socket, nullptr);
    // Open already holds while the client is still connecting; it does not mean that the server
    // has answered.
    EXPECT_TRUE (h.client.isOpen());
    h.socket->events.connected();
    h.socket->events.connected(); // unchanged: not reported again
    h.client.disconnect();
    EXPECT_FALSE (h.client.isOpen());
    EXPECT_EQ (states, (std::vector<ConnectionState>{ConnectionState::connecting, ConnectionState::live, ConnectionState::disconnected}));
}

TEST (CloudCollabClient, TokenGoesOnlyOverVerifiedChannels)
{
    Harness h;
    // Plain http to a remote host is turned down before the factory is called, so no socket exists
    // that could carry the token.
    h.client.connect ("http://192.0.2.5", "p", "s3cret", -1);
    EXPECT_EQ (h.socket, nullptr);
    EXPECT_EQ (h.client.getState(), ConnectionState::disconnected);
    const auto log = Virodad::AppLog::getLogFile().loadFileAsString();
    EXPECT_FALSE (log.contains ("s3cret"));
    // Without this check the one above would also pass on an empty log. Together they show that
    // the address is logged with its token masked.
    EXPECT_TRUE (log.contains ("token=***"));
}

TEST (CloudCollabClient, ActionsAreNumberedAndScoped)
{
    Harness h;
    h.client.connect ("wss://h", "p", "tok", -1);
    juce::StringArray told;
    h.client.onActionSending = [&] (const juce::String& scope, const juce::var&) { told.add (scope); };
    // The return value is the clientSeq of the action. Numbering starts at 1 and runs on across
    // scopes.
    EXPECT_EQ (h.client.sendAction ("track/2", parse ("{\"type\":\"X\",\"data\":{}}")), 1);
    EXPECT_EQ (h.client.sendAction ("", parse ("{\"type\":\"Y\",\"data\":{}}")), 2);
    ASSERT_EQ (h.socket->sent.size(), 2);
    const auto first = parse (h.socket->sent[0]);
    EXPECT_EQ (first["t"].toString(), "action");
    EXPECT_EQ ((int)first["clientSeq"], 1);
    EXPECT_EQ (first["lockScope"].toString(), "track/2");
    // An empty scope is left out of the message altogether, though onActionSending still hears it
    // as empty text.
    EXPECT_FALSE (parse (h.socket->sent[1]).hasProperty ("lockScope"));
    EXPECT_EQ (told, juce::StringArray ("track/2", ""));
    // Nothing has been acknowledged yet, so both actions are still open.
    EXPECT_FALSE (h.client.allSendsSettled());

    juce::String overridden;
    // While set, the override takes the text in place of the socket, which is why the socket's
    // list stays at two entries below.
    h.client.sendOverride = [&] (const juce::String& t) { overridden = t; };
    h.client.sendLockAcquire ("global", "hard");
    EXPECT_EQ (parse (overridden)["mode"].toString(), "hard");
    EXPECT_EQ (h.socket->sent.size(), 2);
}

TEST (CloudCollabClient, AcksSettleInOrder)
{
    Harness h;
    // Swallows the outgoing text, so actions can be numbered with no connection.
    h.client.sendOverride = [] (const juce::String&) {};
    for (int i = 0; i < 5; ++i)
        h.client.sendAction ({}, parse ("{}"));
    std::vector<juce::int64> acked;
    h.client.onAck = [&] (juce::int64 c, juce::int64) { acked.push_back (c); };
    // After 1, 3 and 2 have arrived, the settled run reaches 3; the late 2 must not pull it back.
    h.client.handleText ("{\"t\":\"ack\",\"clientSeq\":1,\"seq\":10}");
    h.client.handleText ("{\"t\":\"ack\",\"clientSeq\":3,\"seq\":11}");
    h.client.handleText ("{\"t\":\"ack\",\"clientSeq\":2,\"seq\":12}");
    EXPECT_EQ (h.client.getAckedClientSeq(), 3);
    // Number 4 is still open, so 5 is only remembered as settled ahead. The ack for 4 then moves
    // the mark past both, from 3 to 5, and empties the set.
    h.client.markSettled (5);
    EXPECT_EQ (h.client.getAckedClientSeq(), 3);
    EXPECT_EQ (h.client.getSettledAhead().count (5), 1u);
    h.client.handleText ("{\"t\":\"ack\",\"clientSeq\":4,\"seq\":13}");
    EXPECT_EQ (h.client.getAckedClientSeq(), 5);
    EXPECT_TRUE (h.client.getSettledAhead().empty());
    EXPECT_TRUE (h.client.allSendsSettled());
    // Callbacks come in order of arrival, not of number. 5 is absent because markSettled is not an
    // acknowledgement.
    EXPECT_EQ (acked, (std::vector<juce::int64>{1, 3, 2, 4}));
}

TEST (CloudCollabClient, WelcomeStoresProtocolWithoutACallback)
{
    CloudCollabClient client;
    client.handleText ("{\"t\":\"welcome\",\"protocol\":3,\"minProtocol\":4}");
    EXPECT_EQ (client.getServerProtocol(), 3);
    EXPECT_EQ (client.getMinProtocol(), 4);
    // Absent fields fall back to 1 rather than keeping the 3 and 4 of the previous welcome.
    client.handleText ("{\"t\":\"welcome\"}");
    EXPECT_EQ (client.getServerProtocol(), 1);
    EXPECT_EQ (client.getMinProtocol(), 1);
}

TEST (CloudCollabClient, EveryIncomingTypeReachesItsCallback)
{
    CloudCollabClient c;
    // Each callback adds one line of its arguments, so one comparison covers values, order and
    // unwanted calls.
    juce::StringArray calls;
    // Reads the first peer without checking, so a scripted welcome needs at least one.
    c.onWelcome = [&] (auto& conn, auto& user, auto&, auto& role, juce::int64 seq, auto& peers)
    { calls.add ("welcome " + conn + " " + user + " " + role + " " + juce::String (seq) + " " + juce::String ((int)peers.size()) + peers[0].email); };
    c.onSyncState = [&] (auto& s, juce::int64 snap, auto& actions, juce::int64 seq)
    { calls.add ("sync " + s + " " + juce::String (snap) + " " + juce::String (actions.size()) + " " + juce::String (seq)); };
    c.onSyncStateRef = [&] (auto& hash, juce::int64 bytes, juce::int64 snap, auto&, juce::int64 seq)
    { calls.add ("syncRef " + hash + " " + juce::String (bytes) + " " + juce::String (snap) + " " + juce::String (seq)); };
    c.onAction = [&] (juce::int64 seq, auto& author, auto& conn, juce::int64 cs, auto& scope, auto& payload)
    { calls.add ("action " + juce::String (seq) + author + conn + juce::String (cs) + scope + payload["type"].toString()); };
    c.onSnapshotAck = [&] (juce::int64 seq) { calls.add ("snapshotAck " + juce::String (seq)); };
    c.onRequestSnapshot = [&] { calls.add ("requestSnapshot"); };
    c.onLockState = [&] (auto& locks) { calls.add ("lockState " + juce::String ((int)locks.size()) + locks[0].scope + juce::String (locks[0].expiresAt)); };
    c.onLockGranted = [&] (auto& l) { calls.add ("granted " + l.scope + l.mode); };
    c.onLockDenied = [&] (auto& s, auto& oc, auto& ou) { calls.add ("denied " + s + oc + ou); };
    c.onLockReleased = [&] (auto& s) { calls.add ("released " + s); };
    c.onPeerJoined = [&] (auto& p) { calls.add ("joined " + p.connId + p.color); };
    c.onPeerLeft = [&] (auto& conn, auto& user) { calls.add ("left " + conn + user); };
    c.onPresence = [&] (auto& conn, auto&, auto&, auto& data) { calls.add ("presence " + conn + data["x"].toString()); };
    c.onChat = [&] (auto& from, auto&, auto&, auto& text, auto&, juce::int64 ts) { calls.add ("chat " + from + text + juce::String (ts)); };
    c.onChatHistory = [&] (auto& messages) { calls.add ("history " + juce::String (messages.size())); };
    c.onError = [&] (auto& code, auto& message) { calls.add ("error " + code + message); };

    // The second sync shows the defaults: a null snapshotSeq becomes -1, a state that is not text
    // becomes empty, and missing actions count as 0. A stateRef sends the message to
    // onSyncStateRef instead. The last four entries, an unknown type, an array, broken text and a
    // numeric type, must call nothing.
    const char* lines[] = {
        R"({"t":"welcome","connId":"c1","userId":"u1","projectRole":"edit","seq":4,"peers":[{"connId":"c2","email":"e@x"}]})",
        R"({"t":"sync","seq":9,"state":"{}","actions":[{"seq":9,"payload":{}}]})",
        R"({"t":"sync","seq":9,"snapshotSeq":null,"state":5})",
        R"({"t":"sync","seq":9,"snapshotSeq":3,"stateRef":{"hash":"ab","bytes":12}})",
        R"({"t":"action","seq":5,"author":"a","authorConn":"c","clientSeq":2,"lockScope":"global","payload":{"type":"T"}})",
        R"({"t":"snapshotAck","seq":6})",
        R"({"t":"requestSnapshot"})",
        R"({"t":"lockState","locks":[{"scope":"track/1","expiresAt":99}]})",
        R"({"t":"lockGranted","scope":"content/5","mode":"soft"})",
        R"({"t":"lockDenied","scope":"global","ownerConn":"c9","ownerUser":"u9"})",
        R"({"t":"lockReleased","scope":"global"})",
        R"({"t":"peerJoined","connId":"c3","color":"#fff"})",
        R"({"t":"peerLeft","connId":"c3","userId":"u3"})",
        R"({"t":"presence","connId":"c2","data":{"x":"y"}})",
        R"({"t":"presenceSnapshot","peers":[{"connId":"c4","data":{"x":1}},{"connId":"c5"}]})",
        R"({"t":"chat","from":"c2","text":"hi","ts":77})",
        R"({"t":"chatHistory","messages":[{},{}]})",
        R"({"t":"error","code":"snapshot","message":"too big"})",
        R"({"t":"nothing"})", "[1,2]", "not json", R"({"t":5})",
    };
    for (auto* line : lines)
        c.handleText (line);
    // Fields are joined without separators: "lockState 1track/199" is one lock, scope track/1,
    // expiry 99. A presenceSnapshot becomes one presence call per peer, so "presence c41" is c4
    // with x of 1, and c5 has no data.
    EXPECT_EQ (calls, juce::StringArray ({"welcome c1 u1 edit 4 1e@x", "sync {} -1 1 9", "sync  -1 0 9", "syncRef ab 12 3 9",
                                          "action 5ac2globalT", "snapshotAck 6", "requestSnapshot", "lockState 1track/199",
                                          "granted content/5soft", "denied globalc9u9", "released global", "joined c3#fff",
                                          "left c3u3", "presence c2y", "presence c41", "presence c5", "chat c2hi77", "history 2",
                                          "error snapshottoo big"}))
        << calls.joinIntoString ("\n");
}
