/*
 * Starts control servers with TLS switched off on local ports and checks what clients meet: which
 * port is chosen, how many connections fit, and what happens to a client that stops reading or
 * keeps failing to sign in. The remaining tests call the helpers for passwords, log lines and the
 * web folder directly. Options and handlers are set on the server before listenOnFirstFreePort
 * opens the port, and clients connect only after that. Several checks run against real time, so
 * sleeps, counts and limits have to be changed together.
 */
#include "ControlTestClient.h"
#include "remote/server/ControlServerStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Virodad
{
namespace
{
using namespace ControlTest;

TEST (ControlServerStart, TakenPortsAreSkippedAndLogged)
{
    const int first = freshPortRange();
    // Both listeners must live until the end of the test: they keep first and first + 1 occupied,
    // so the search has to move on twice.
    juce::StreamingSocket takenA, takenB;
    ASSERT_TRUE (takenA.createListener (first, "127.0.0.1"));
    ASSERT_TRUE (takenB.createListener (first + 1, "127.0.0.1"));
    WebSocketControlServer server;
    server.tlsEnabled = false;
    juce::StringArray verbose, normal;
    const int port = listenOnFirstFreePort (server, first, [&] (const juce::String& line, bool isVerbose)
                                            { (isVerbose ? verbose : normal).add (line); });
    EXPECT_EQ (port, first + 2);
    EXPECT_EQ (server.getPort(), first + 2);
    // One verbose line for each skipped port, and a single normal line for the port that worked.
    // The normal text says HTTPS/WSS even though TLS is off here.
    EXPECT_EQ (verbose.size(), 2);
    EXPECT_EQ (normal.joinIntoString ("|"), "[WS CONTROL] HTTPS/WSS server started on port " + juce::String (first + 2));
}

TEST (ControlServerStart, PasswordsAreLongRandomAndUrlSafe)
{
    const auto a = generateRemotePassword();
    const auto b = generateRemotePassword();
    // Each character of a 64-letter alphabet carries 6 bits, so 128 bits need 128 / 6, rounded up
    // to 22 characters.
    EXPECT_EQ (a.length(), 22); // 128 bits
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));
    EXPECT_TRUE (isNormalControlLogLine ("[WS CONTROL] auth failed"));
    EXPECT_FALSE (isNormalControlLogLine ("[WS CONTROL] Client connected"));
}

TEST (ControlServerStart, WebRootIsFoundBesideTheProgramFirst)
{
    const auto base = juce::File::createTempFile ("webroots");
    const auto program = base.getChildFile ("bin/Virodad");
    const auto working = base.getChildFile ("work");
    // Creating the file also creates its missing parent folders. The program file itself is never
    // made; only its path counts in the search.
    working.getChildFile ("web/index.html").create();
    // Nothing lies beside the program yet, so the working folder's copy is found. Once both exist,
    // the one beside the program wins.
    EXPECT_EQ (findControlWebRoot (program, working), working.getChildFile ("web"));
    program.getSiblingFile ("web").getChildFile ("index.html").create();
    EXPECT_EQ (findControlWebRoot (program, working), program.getSiblingFile ("web"));
    base.deleteRecursively();
    // With neither index left the result is an empty File, not a path that does not exist.
    EXPECT_EQ (findControlWebRoot (program, working), juce::File());
}

// The search is logged: the program, each candidate with whether it has an
// index, and the files of the one served.
TEST (ControlServerStart, TheWebRootSearchIsLogged)
{
    const auto base = juce::File::createTempFile ("webrootlog");
    const auto program = base.getChildFile ("bin/Virodad");
    const auto working = base.getChildFile ("work");
    const auto web = working.getChildFile ("web");
    web.getChildFile ("index.html").create();
    web.getChildFile ("app.js").create();
    // The folder must not show up in the logged list, which names files only.
    web.getChildFile ("icons").createDirectory();
    juce::StringArray lines;
    EXPECT_EQ (findControlWebRoot (program, working, [&lines] (const juce::String& l) { lines.add (l); }), web);
    const auto beside = program.getSiblingFile ("web").getFullPathName();
    juce::StringArray expected;
    expected.add ("[WS CONTROL] Executable: " + program.getFullPathName());
    expected.add ("[WS CONTROL] Web dir candidate: " + beside + " index.html=no");
    expected.add ("[WS CONTROL] Web dir candidate: " + web.getFullPathName() + " index.html=yes");
    expected.add ("[WS CONTROL] Serving web UI from " + web.getFullPathName() + " files=[app.js, index.html]");
    EXPECT_EQ (lines, expected);
    base.deleteRecursively();
}

TEST (ControlServerStart, TheThirtyThirdConnectionIsClosedAtOnce)
{
    WebSocketControlServer server;
    server.tlsEnabled = false;
    const int port = listenOnFirstFreePort (server, freshPortRange(), [] (const juce::String&, bool) {});
    ASSERT_GT (port, 0);
    std::vector<std::unique_ptr<ControlTestClient>> clients;
    // The limit is read from the server's constant, so the loop fills every place even if that
    // number changes. The vector keeps the clients, and with them their connections, open.
    for (int i = 0; i < WebSocketControlServer::maxConnections; ++i)
    {
        clients.push_back (std::make_unique<ControlTestClient>());
        ASSERT_TRUE (clients.back()->upgrade (port)) << i;
    }
    ControlTestClient extra;
    // This client only connects and sends no upgrade request, so the close cannot be an answer to
    // anything it asked.
    ASSERT_TRUE (extra.connect (port));
    EXPECT_TRUE (extra.waitForClose (1000));
    clients.front()->sendText (R"({"type":"ping"})");
    EXPECT_EQ (clients.front()->readJson()["data"], juce::var ("pong"));
}

TEST (ControlServerStart, AClientThatNeverReadsIsDroppedWhileAnotherIsAnswered)
{
    WebSocketControlServer server;
    server.tlsEnabled = false;
    server.commandHandler = [] (const juce::String&, const juce::var&) { return juce::JSON::parse (R"({"ok":true})"); };
    std::atomic<int> stuck {0};
    server.onLog = [&] (const juce::String& line) { stuck += line.contains ("write stuck") ? 1 : 0; };
    const int port = listenOnFirstFreePort (server, freshPortRange(), [] (const juce::String&, bool) {});
    ASSERT_GT (port, 0);

    ControlTestClient deaf, busy;
    ASSERT_TRUE (deaf.upgrade (port));
    ASSERT_TRUE (busy.upgrade (port));
    deaf.sendText (R"({"method":"state.subscribe","params":{"topics":["big"]}})");
    // About a million characters per value, sent to a subscriber that never reads, so unsent data
    // piles up quickly. The appended index makes each value differ from the one before.
    const juce::String large = juce::String::repeatedString ("x", 1 << 20);
    std::atomic<bool> publishing {true};
    std::thread publisher ([&]
                           {
                               // The count bounds the thread to about 200 x 60 ms = 12 s, should
                               // the flag never be cleared.
                               for (int i = 0; publishing && i < 200; ++i)
                               {
                                   server.setNamedValue ("big", large + juce::String (i));
                                   juce::Thread::sleep (60);
                               }
                           });
    double worst = 0;
    for (int i = 0; i < 30; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        busy.sendText (R"({"method":"x"})");
        EXPECT_TRUE (static_cast<bool> (busy.readJson (1000)["ok"]));
        worst = std::max (worst, juce::Time::getMillisecondCounterHiRes() - start);
        juce::Thread::sleep (100);
    }
    // Gives the server up to 60 x 50 ms = 3 s more to report the stuck write, while the publisher
    // still supplies data.
    for (int i = 0; i < 60 && stuck.load() == 0; ++i)
        juce::Thread::sleep (50);
    // Cleared before the join, which would otherwise wait for the remaining rounds.
    publishing = false;
    publisher.join();
    // The slowest of the 30 round trips counts, not the average: a single stall caused by the deaf
    // client fails the test.
    EXPECT_LT (worst, 100.0);
    EXPECT_EQ (stuck.load(), 1);
}
} // namespace
} // namespace Virodad

namespace Virodad
{
namespace
{
TEST (ControlServerStart, AnAddressWithTwentyFailedSignInsIsRefusedUnheard)
{
    WebSocketControlServer server;
    server.tlsEnabled = false;
    // Keeps the delays after failed sign-ins short, as twenty of them are provoked.
    server.authFailureDelayStepMs = 1;
    server.setPassword ("right");
    const int port = listenOnFirstFreePort (server, freshPortRange(), [] (const juce::String&, bool) {});
    ASSERT_GT (port, 0);
    // Four connections with five wrong passwords each give the twenty failures. The fifth failure
    // closes its connection, so the count has to be kept beyond a single connection.
    for (int connection = 0; connection < 4; ++connection)
    {
        ControlTest::ControlTestClient client;
        ASSERT_TRUE (client.upgrade (port)) << connection;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            client.sendText (R"({"type":"auth","password":"wrong"})");
            EXPECT_EQ (client.readJson()["error"]["code"], juce::var ("AUTH_FAILED"));
        }
        EXPECT_TRUE (client.waitForClose (1000));
    }
    ControlTest::ControlTestClient refused;
    EXPECT_FALSE (refused.upgrade (port));
}
} // namespace
} // namespace Virodad
