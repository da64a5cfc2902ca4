#include "ControlTestClient.h"
#include "remote/ControlReplies.h"
#include "remote/server/WebSocketControlServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct Fixture
{
    Fixture()
    {
        server.authFailureDelayStepMs = 20;
        server.tlsEnabled = false; // the protocol itself; TLS has its own tests
        serverLog.attach (server);
        server.commandHandler = [] (const juce::String& method, const juce::var& params)
        {
            auto* data = new juce::DynamicObject();
            data->setProperty ("method", method);
            data->setProperty ("echo", params);
            return makeControlSuccess (juce::var (data));
        };
    }
    int start()
    {
        port = startOnFreePort (server);
        return port;
    }
    juce::String log() const { return serverLog.text(); }

    ServerLog serverLog;
    WebSocketControlServer server;
    int port = -1;
};

TEST (ControlServerLoopback, UpgradesAndAnswersHelloPingAndCommands)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port, "Origin: https://localhost:" + juce::String (f.port) + "\r\n"));

    client.sendText (R"({"type":"hello","id":"h"})");
    const auto hello = client.readJson();
    EXPECT_EQ (static_cast<int> (hello["data"]["port"]), f.port);
    EXPECT_FALSE (static_cast<bool> (hello["data"]["authRequired"]));

    client.sendFrame (9, "x", 1);
    std::vector<std::uint8_t> echoed;
    EXPECT_EQ (client.readFrame (echoed), 10);
    EXPECT_EQ (echoed, std::vector<std::uint8_t> {'x'});
    EXPECT_EQ (client.readJson()["type"], juce::var ("pong"));

    client.sendText (R"({"id":3,"method":"transport.getState","params":{"a":1}})");
    const auto reply = client.readJson();
    EXPECT_EQ (reply["id"], juce::var ("3"));
    EXPECT_EQ (reply["data"]["method"], juce::var ("transport.getState"));
    EXPECT_EQ (static_cast<int> (reply["data"]["echo"]["a"]), 1);
}

// A ping between the fragments of a message goes unanswered: the client gets
// only the reply to the whole message.
TEST (ControlServerLoopback, APingInsideAFragmentedMessageIsNotAnswered)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    const std::string message = R"({"id":"f","method":"transport.getState","params":{}})";
    ASSERT_TRUE (client.sendFrame (1, message.data(), 10, false));
    ASSERT_TRUE (client.sendFrame (9, "p", 1));
    ASSERT_TRUE (client.sendFrame (0, message.data() + 10, message.size() - 10));
    std::vector<std::uint8_t> payload;
    ASSERT_EQ (client.readFrame (payload), 1) << "a text frame, no PONG";
    const auto reply = json (juce::String::fromUTF8 ((const char*)payload.data(), (int)payload.size()));
    EXPECT_EQ (reply["id"], juce::var ("f"));
    EXPECT_EQ (reply["data"]["method"], juce::var ("transport.getState"));
    EXPECT_EQ (client.readFrame (payload, 300), -1) << "nothing more: the ping went unanswered";
}

// Audio arriving from the browser is the slow request: only it is timed in the log,
// from its start through the handling to the reply on the wire.
TEST (ControlServerLoopback, TheBrowserAudioImportIsTimedInTheLog)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));

    const juce::String other = R"({"id":"o","method":"transport.getState","params":{}})";
    client.sendText (other);
    EXPECT_EQ (client.readJson()["id"], juce::var ("o"));
    const juce::String request = R"({"id":"a","method":"audio.importClip","params":{"data":"UklGRg=="}})";
    client.sendText (request);
    EXPECT_EQ (client.readJson()["id"], juce::var ("a"));

    const auto bytes = juce::String (request.getNumBytesAsUTF8());
    for (const juce::String& line : {"[WS CONTROL] handleMessage start: method=audio.importClip payloadBytes=" + bytes,
                                    juce::String ("[WS CONTROL] handleMessage done: method=audio.importClip elapsedMs="),
                                    juce::String ("[WS CONTROL] response sent: method=audio.importClip totalMs=")})
    {
        bool found = false;
        for (int tries = 0; tries < 100 && ! found; ++tries, juce::Thread::sleep (found ? 0 : 10))
            found = f.log().contains (line);
        EXPECT_TRUE (found) << line << "\n" << f.log();
    }
    EXPECT_FALSE (f.log().contains ("method=transport.getState payloadBytes")) << f.log();
    EXPECT_FALSE (f.log().contains ("response sent: method=transport.getState")) << f.log();
}

// A signed-in client may send a message up to the 64 MiB cap: a large clip
// sent by the browser is answered, not dropped.
TEST (ControlServerLoopback, ASignedInClientsMessageOfTwentyMebibytesIsAnswered)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    const juce::String request = "{\"id\":\"big\",\"method\":\"audio.importClip\",\"params\":{\"data\":\""
                                 + juce::String::repeatedString ("A", 20 << 20) + "\"}}";
    ASSERT_TRUE (client.sendText (request));
    const auto reply = client.readJson (20000);
    EXPECT_EQ (reply["id"], juce::var ("big")) << f.log().getLastCharacters (400);
    EXPECT_TRUE (static_cast<bool> (reply["ok"]));
}

// A client's CLOSE ends the connection unanswered: the server sends no close frame.
TEST (ControlServerLoopback, AClientsCloseEndsTheConnectionWithoutACloseFrame)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    const std::uint8_t normal[] = {0x03, 0xe8};
    ASSERT_TRUE (client.sendFrame (8, normal, sizeof (normal)));
    std::vector<std::uint8_t> payload;
    EXPECT_EQ (client.readFrame (payload, 1000), -1) << "a frame came back";
    EXPECT_TRUE (client.waitForClose (1000));
    EXPECT_TRUE (f.log().contains ("[WS CONTROL] clientReadLoop: client sent CLOSE - exiting read loop")) << f.log();
}

TEST (ControlServerLoopback, WrongPasswordIsRefusedAndFiveFailuresClose)
{
    Fixture f;
    f.server.setPassword ("correct horse");
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    client.sendText (R"({"method":"x"})");
    EXPECT_EQ (client.readJson()["error"]["code"], juce::var ("AUTH_REQUIRED"));

    for (int attempt = 1; attempt <= 4; ++attempt)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        client.sendText (R"({"type":"auth","password":"wrong"})");
        EXPECT_EQ (client.readJson (3000)["error"]["code"], juce::var ("AUTH_FAILED"));
        // Each failure waits one step more before it is answered.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - before, attempt * 20 - 5);
    }
    client.sendText (R"({"type":"auth","password":"wrong"})");
    EXPECT_EQ (client.readJson (3000)["error"]["code"], juce::var ("AUTH_FAILED"));
    EXPECT_TRUE (client.waitForClose (2000));

    ControlTestClient good;
    ASSERT_TRUE (good.upgrade (f.port));
    good.sendText (R"({"type":"auth","params":{"password":"correct horse"}})");
    EXPECT_TRUE (static_cast<bool> (good.readJson()["data"]["authenticated"]));
    good.sendText (R"({"method":"x"})");
    EXPECT_TRUE (static_cast<bool> (good.readJson()["ok"]));
    EXPECT_FALSE (f.log().contains ("correct horse"));
}

TEST (ControlServerLoopback, ThePasswordNeverReachesTheLog)
{
    Fixture f;
    const juce::String secret ("Zq3-never_logged9");
    f.server.setPassword (secret);
    ASSERT_GT (f.start(), 0);
    const auto host = "Host: 127.0.0.1:" + juce::String (f.port) + "\r\n";
    const juce::String key ("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n");
    const auto query = "?password=" + secret;

    // in the query of a request that is upgraded, refused or served
    ControlTestClient client;
    ASSERT_TRUE (client.connect (f.port));
    ASSERT_TRUE (client.sendRequest ("GET /v1/control" + query + " HTTP/1.1\r\n" + host
                                     + "Upgrade: websocket\r\nConnection: Upgrade\r\n" + key + "\r\n")
                     .startsWith ("HTTP/1.1 101"));
    for (const auto& head : {"GET /v1/control" + query + " HTTP/1.1\r\n" + host + "Origin: https://evil.example\r\n" + key,
                             "POST /v1/control" + query + " HTTP/1.1\r\n" + host,
                             "GET /index.html" + query + " HTTP/1.1\r\n" + host})
    {
        ControlTestClient other;
        ASSERT_TRUE (other.connect (f.port));
        EXPECT_TRUE (other.sendRequest (head + "\r\n").isNotEmpty() || other.waitForClose (1000)) << head;
    }

    // in messages: a near miss, both sign-in forms, a command's parameters
    for (const auto& message : {R"({"type":"auth","password":")" + secret + R"(x"})",
                                R"({"type":"auth","params":{"password":")" + secret + R"("}})",
                                R"({"method":"auth","password":")" + secret + R"("})",
                                R"({"id":"c","method":"project.save","params":{"password":")" + secret + R"("}})"})
    {
        client.sendText (message);
        EXPECT_TRUE (client.readJson (3000).isObject()) << message;
    }

    const auto log = f.log();
    EXPECT_TRUE (log.contains ("[WS CONTROL] auth failed")) << log;
    EXPECT_TRUE (log.contains ("[WS CONTROL] auth succeeded")) << log;
    EXPECT_TRUE (log.contains ("requestLine='GET /v1/control?... HTTP/1.1'")) << log;
    EXPECT_TRUE (log.contains ("method='project.save'")) << log;
    EXPECT_FALSE (log.contains (secret)) << log;
}

TEST (ControlServerLoopback, WithNetworkAccessAnEmptyPasswordLetsNobodyIn)
{
    Fixture f;
    f.server.allowNetworkAccess = true;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    client.sendText (R"({"type":"auth","password":""})");
    EXPECT_EQ (client.readJson (3000)["error"]["code"], juce::var ("AUTH_FAILED"));
    client.sendText (R"({"method":"x"})");
    EXPECT_EQ (client.readJson()["error"]["code"], juce::var ("AUTH_REQUIRED"));
}

TEST (ControlServerLoopback, ForeignOriginOrHostGets403)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    for (const auto& head : {juce::String ("Host: 127.0.0.1:") + juce::String (f.port) + "\r\nOrigin: https://evil.example\r\n",
                             juce::String ("Host: evil.example:") + juce::String (f.port) + "\r\n"})
    {
        ControlTestClient client;
        ASSERT_TRUE (client.connect (f.port));
        const auto answer = client.sendRequest ("GET /v1/control HTTP/1.1\r\n" + head
                                                + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        EXPECT_TRUE (answer.startsWith ("HTTP/1.1 403")) << answer;
        EXPECT_FALSE (answer.containsIgnoreCase ("Access-Control-Allow-Origin"));
        EXPECT_TRUE (client.waitForClose (1000));
    }
}

TEST (ControlServerLoopback, SilentClientIsDroppedAndOthersGoOn)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient silent;
    ASSERT_TRUE (silent.connect (f.port));
    ControlTestClient other;
    ASSERT_TRUE (other.upgrade (f.port));
    other.sendText (R"({"type":"ping"})");
    EXPECT_EQ (other.readJson (500)["data"], juce::var ("pong"));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (silent.waitForClose (3000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);
}

TEST (ControlServerLoopback, OversizedAndUnmaskedFramesEndTheConnection)
{
    Fixture f;
    f.server.setPassword ("pw");
    ASSERT_GT (f.start(), 0);
    ControlTestClient big;
    ASSERT_TRUE (big.upgrade (f.port));
    // Before sign-in 64 KiB is the most; the header alone ends it.
    const std::uint8_t header[] {0x81, 0xff, 0, 0, 0, 0, 0, 1, 0, 1, 1, 2, 3, 4};
    big.sendRaw (header, sizeof (header));
    EXPECT_TRUE (big.waitForClose (1000));

    ControlTestClient unmasked;
    ASSERT_TRUE (unmasked.upgrade (f.port));
    unmasked.sendFrame (1, "{}", 2, true, false);
    EXPECT_TRUE (unmasked.waitForClose (1000));
}

TEST (ControlServerLoopback, StopWhileAClientIdlesFinishesWithinASecond)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient idle;
    ASSERT_TRUE (idle.upgrade (f.port));
    ControlTestClient handshaking;
    ASSERT_TRUE (handshaking.connect (f.port));
    juce::Thread::sleep (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f.server.stop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_TRUE (idle.waitForClose (500));
}

TEST (ControlServerLoopback, ConstructedClosedToTheNetworkAndDeletedWithClientsConnected)
{
    {
        WebSocketControlServer fresh;
        EXPECT_EQ (fresh.getPort(), 5555);
        for (auto [given, kept] : {std::pair{1024, 1025}, {0, 1025}, {-7, 1025}, {1025, 1025}, {8080, 8080}, {65535, 65535}, {70000, 65535}})
        {
            fresh.setPort (given);
            EXPECT_EQ (fresh.getPort(), kept) << given;
        }
        EXPECT_TRUE (fresh.tlsEnabled);
        EXPECT_FALSE (fresh.allowNetworkAccess);
        EXPECT_FALSE (fresh.commandHandler);
    }
    auto f = std::make_unique<Fixture>();
    std::atomic<int> commandsRunning {0};
    f->server.commandHandler = [&] (const juce::String&, const juce::var&) {
        ++commandsRunning;
        juce::Thread::sleep (100);
        --commandsRunning;
        return makeControlSuccess();
    };
    ASSERT_GT (f->start(), 0);
    ControlTestClient a, b;
    ASSERT_TRUE (a.upgrade (f->port));
    ASSERT_TRUE (b.upgrade (f->port));
    a.sendText (R"({"method":"transport.getState","id":1})");
    juce::Thread::sleep (30);
    // The destructor stops and joins every client thread before a member goes.
    f.reset();
    EXPECT_EQ (commandsRunning.load(), 0);
    EXPECT_TRUE (a.waitForClose (500));
    EXPECT_TRUE (b.waitForClose (500));
}

TEST (ControlServerLoopback, TopicsAreThrottledToTheNewestValue)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    EXPECT_FALSE (f.server.hasSubscribers ("transport.state"));
    client.sendText (R"({"method":"state.subscribe","params":{"topics":["transport.state"]}})");
    client.readJson();
    EXPECT_TRUE (f.server.hasSubscribers (" transport.state "));

    for (int i = 0; i < 10; ++i)
    {
        f.server.setNamedValue (" transport.state ", i);
        juce::Thread::sleep (4);
    }
    f.server.setNamedValue ("other", 1);
    juce::Array<int> values;
    for (;;)
    {
        const auto event = client.readJson (300);
        if (event.isVoid())
            break;
        EXPECT_EQ (event["method"], juce::var ("transport.state"));
        values.add (static_cast<int> (event["params"]));
    }
    ASSERT_GE (values.size(), 1);
    EXPECT_LE (values.size(), 2);
    EXPECT_EQ (values.getLast(), 9);
}

TEST (ControlServerLoopback, ATopicKeepsOnlyItsNewestValueAndBlankTopicsNone)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    f.server.setNamedValue ("plugin.preset", json (R"({"index": 1})"));
    f.server.setNamedValue ("plugin.preset", json (R"({"index": 2})"));
    f.server.setNamedValue ("   ", 5);
    f.server.setNamedValue ("", 6);

    // a client subscribing later is sent the one stored value
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    client.sendText (R"({"method":"state.subscribe","params":{"topics":["plugin.preset", "   ", ""]}})");
    client.readJson();
    juce::Array<juce::var> events;
    for (auto event = client.readJson (300); ! event.isVoid(); event = client.readJson (300))
        events.add (event);
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0]["method"], juce::var ("plugin.preset"));
    EXPECT_EQ (events[0]["params"]["index"], juce::var (2));
}

TEST (ControlServerLoopback, MonitorFramesQueueBoundedAndSwitchTheStream)
{
    Fixture f;
    std::atomic<int> on {0}, off {0};
    f.server.onMonitorStreamActiveChanged = [&] (bool active) { (active ? on : off)++; };
    f.server.monitorStreamFormatProvider = [] { return juce::JSON::parse (R"({"channels":2})"); };
    ASSERT_GT (f.start(), 0);
    ControlTestClient a, b;
    ASSERT_TRUE (a.upgrade (f.port));
    ASSERT_TRUE (b.upgrade (f.port));
    for (auto* c : {&a, &b})
    {
        c->sendText (R"({"method":"mixer.startMonitorStream"})");
        EXPECT_EQ (static_cast<int> (c->readJson()["data"]["channels"]), 2);
    }
    EXPECT_EQ (on.load(), 1);
    EXPECT_TRUE (f.server.hasMonitorStreamSubscribers());
    const float samples[4] {0.5f, -0.5f, 0.25f, -0.25f};
    f.server.writeMonitorStreamFrame (samples, sizeof (samples));
    std::vector<std::uint8_t> payload;
    EXPECT_EQ (a.readFrame (payload), 2);
    ASSERT_EQ (payload.size(), sizeof (samples));
    EXPECT_EQ (std::memcmp (payload.data(), samples, sizeof (samples)), 0);

    a.socket.close();
    b.sendText (R"({"method":"mixer.stopMonitorStream"})");
    b.readJson();
    for (int i = 0; i < 40 && off.load() == 0; ++i)
        juce::Thread::sleep (25);
    EXPECT_EQ (off.load(), 1);
}

TEST (ControlServerLoopback, ServesWebFilesAndRefusesEscapes)
{
    Fixture f;
    const auto root = juce::File::createTempFile ("web");
    root.createDirectory();
    root.getChildFile ("index.html").replaceWithText ("<p>hi</p>");
    f.server.webRoot = root;
    ASSERT_GT (f.start(), 0);
    struct Case { const char* path; const char* status; };
    for (const auto& c : {Case {"/", "HTTP/1.1 200"}, Case {"/app/x?y=1", "HTTP/1.1 200"}, Case {"/../etc/passwd", "HTTP/1.1 403"}})
    {
        ControlTestClient client;
        ASSERT_TRUE (client.connect (f.port));
        const auto request = juce::String ("GET ") + c.path + " HTTP/1.1\r\nHost: localhost:" + juce::String (f.port) + "\r\n\r\n";
        client.sendRaw (request.toRawUTF8(), request.getNumBytesAsUTF8());
        const auto answer = client.readAll (1000);
        EXPECT_TRUE (answer.startsWith (c.status)) << c.path << "\n" << answer;
        EXPECT_FALSE (answer.containsIgnoreCase ("Access-Control-Allow-Origin"));
        if (juce::String (c.status).contains ("200"))
        {
            EXPECT_TRUE (answer.endsWith ("<p>hi</p>"));
        }
    }
    f.server.stop();
    root.deleteRecursively();
}

// A web folder's refusals are plain text; the log names the folder of a 404 and
// the key and accept value of an upgrade.
TEST (ControlServerLoopback, WebAnswersAndHandshakeLogCarryTheirDetails)
{
    Fixture f;
    const auto root = juce::File::createTempFile ("web");
    root.createDirectory(); // no index.html: an unknown path is a 404
    f.server.webRoot = root;
    ASSERT_GT (f.start(), 0);
    struct Case { const char* path; const char* head; };
    for (const auto& c : {Case {"/missing.js", "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n"},
                          Case {"/a/../b", "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\n"}})
    {
        ControlTestClient client;
        ASSERT_TRUE (client.connect (f.port));
        const auto request = juce::String ("GET ") + c.path + " HTTP/1.1\r\nHost: localhost:" + juce::String (f.port) + "\r\n\r\n";
        client.sendRaw (request.toRawUTF8(), request.getNumBytesAsUTF8());
        EXPECT_TRUE (client.readAll (1000).startsWith (c.head)) << c.path;
    }
    EXPECT_TRUE (f.log().contains ("[WS HTTP] 404 /missing.js (webRoot=" + root.getFullPathName() + ")")) << f.log();

    ControlTestClient upgraded;
    ASSERT_TRUE (upgraded.upgrade (f.port));
    EXPECT_TRUE (f.log().contains ("[WS CONTROL] Handshake ok requestLine='GET /v1/control HTTP/1.1' keyLen=24 "
                                   "accept='s3pPLMBiTxaQ9kYGzzhZRbK+xOo='"))
        << f.log();
    f.server.stop();
    root.deleteRecursively();
}

TEST (ControlServerLoopback, TakenPortIsRefused)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    WebSocketControlServer second;
    EXPECT_FALSE (second.startListening (f.port));
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
using namespace ControlTest;

TEST (ControlServerLoopback, WithoutAWebFolderTheDiagnosticPageNamesThePort)
{
    Fixture f;
    ASSERT_GT (f.start(), 0);
    for (const auto& [path, status] : {std::pair {"/", "HTTP/1.1 200"}, std::pair {"/favicon.ico", "HTTP/1.1 404"}})
    {
        ControlTestClient client;
        ASSERT_TRUE (client.connect (f.port));
        const auto request = juce::String ("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (f.port) + "\r\n\r\n";
        client.sendRaw (request.toRawUTF8(), request.getNumBytesAsUTF8());
        const auto answer = client.readAll (1000);
        EXPECT_TRUE (answer.startsWith (status)) << answer;
        if (juce::String (path) == "/")
        {
            EXPECT_EQ (answer.fromFirstOccurrenceOf ("wss://127.0.0.1:" + juce::String (f.port), false, false)
                           .contains ("wss://127.0.0.1:" + juce::String (f.port)),
                       true); // both places
        }
    }
}

TEST (ControlServerLoopback, CommandLoadSharesCoverTheWindow)
{
    Fixture f;
    EXPECT_TRUE (f.server.takeCommandLoadShares().empty());
    f.server.commandHandler = [] (const juce::String&, const juce::var&)
    {
        juce::Thread::sleep (60);
        return makeControlSuccess();
    };
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    f.server.takeCommandLoadShares();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 3; ++i)
    {
        client.sendText (R"({"method":"slow"})");
        client.readJson();
    }
    juce::Thread::sleep (100);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const auto shares = f.server.takeCommandLoadShares();
    ASSERT_EQ (shares.size(), 1u);
    EXPECT_EQ (shares[0].first, "slow");
    EXPECT_NEAR (shares[0].second, 180.0 / elapsed, 0.08);
    EXPECT_TRUE (f.server.takeCommandLoadShares().empty());
}

// Every answered message counts towards its method's share, including the
// ones the server answers itself; a message without a method counts apart.
TEST (ControlServerLoopback, CommandLoadSharesCountServerAnsweredMessages)
{
    Fixture f;
    f.server.commandHandler = [] (const juce::String&, const juce::var&) { return makeControlSuccess(); };
    ASSERT_GT (f.start(), 0);
    ControlTestClient client;
    ASSERT_TRUE (client.upgrade (f.port));
    f.server.takeCommandLoadShares();
    for (const char* text : {R"({"type":"hello"})", R"({"method":"state.subscribe","params":{"topics":["a"]}})",
                             R"({"method":"work"})", "not json"})
    {
        client.sendText (text);
        client.readJson();
    }
    std::set<juce::String> methods;
    for (const auto& [method, share] : f.server.takeCommandLoadShares())
        methods.insert (method);
    EXPECT_EQ (methods, (std::set<juce::String> {"(no method)", "state.subscribe", "work"}));
}

TEST (ControlServerLoopback, WebUiAddressesListLoopbackFirst)
{
    EXPECT_EQ (controlWebUiAddresses (false, {"10.0.0.2"}), juce::StringArray ({"127.0.0.1"}));
    EXPECT_EQ (controlWebUiAddresses (true, {"10.0.0.2", "", "127.0.0.1", "10.0.0.2"}),
               juce::StringArray ({"127.0.0.1", "10.0.0.2"}));
}
} // namespace
} // namespace Virodad
