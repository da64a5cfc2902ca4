/*
 * Exercises a request server over real loopback sockets, and the two plain functions that decode a
 * request and choose its answer. The socket tests take a free port, set the providers they need
 * before start(), and talk to the server through ask(), which opens a new connection per call and
 * reads until the server closes it. The remaining tests call answerTestRequest and testRequestText
 * directly, so they need neither port nor thread. Replies read from a socket end in a newline;
 * those from answerTestRequest do not.
 */
#include "shell/TestStateServer.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
// One request, then everything until the server closes the connection.
juce::String ask (int port, const juce::String& request)
{
    juce::StreamingSocket client;
    if (!client.connect ("127.0.0.1", port, 1000))
        return "(no connection)";
    client.write (request.toRawUTF8(), (int)request.getNumBytesAsUTF8());
    juce::MemoryBlock got;
    char buffer[65536];
    // The wait gives 1 when data or a close is pending, 0 after four quiet seconds and -1 on an
    // error. A server that never closes therefore ends the loop instead of hanging the test.
    while (client.waitUntilReady (true, 4000) == 1)
    {
        // Without blocking for a full buffer, read returns whatever has arrived, so a long reply
        // is gathered over several rounds. The closed connection shows as 0 or less.
        const int n = client.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            break;
        got.append (buffer, (size_t)n);
    }
    return got.toString();
}

// The first address of this machine that is not a loopback one.
juce::String outsideAddress()
{
    // Asks for IPv4 addresses. On a machine with nothing but loopback the result is empty, and the
    // caller then skips its outside check.
    for (const auto& a : juce::IPAddress::getAllAddresses (false))
        if (!a.isNull() && a.toString() != "127.0.0.1")
            return a.toString();
    return {};
}
} // namespace

TEST (TestStateServer, AnswersOneRequestPerConnectionOnLoopbackOnly)
{
    Virodad::TestStateServer server;
    const int port = VirodadTest::freeLoopbackPort();
    ASSERT_TRUE (server.start (port));
    EXPECT_EQ (server.getPort(), port);
    EXPECT_EQ (ask (port, "PING\r\n"), "{\"status\": \"ok\"}\n");
    EXPECT_EQ (ask (port, "ping"), "{\"error\": \"Unknown command: ping\"}\n");

    if (const auto outside = outsideAddress(); outside.isNotEmpty())
    {
        juce::StreamingSocket client;
        EXPECT_FALSE (client.connect (outside, port, 500)) << outside;
    }
}

TEST (TestStateServer, ASilentClientIsDroppedAndTwoClientsAreServedInTurn)
{
    Virodad::TestStateServer server;
    const int port = VirodadTest::freeLoopbackPort();
    server.providers.otherCommand = [] (const juce::String& request)
    {
        // The delay keeps one request in progress while the other waits its turn. The silent
        // client's time-out plus both delays must stay below the four seconds ask() waits, or a
        // reply reads as empty.
        juce::Thread::sleep (300);
        return "{\"got\": \"" + request + "\"}";
    };
    ASSERT_TRUE (server.start (port));
    {
        // Connects and closes at the end of the block without sending a byte; the server has to
        // get past it and still serve the clients after it.
        juce::StreamingSocket closesAtOnce;
        ASSERT_TRUE (closesAtOnce.connect ("127.0.0.1", port, 1000));
    }
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.connect ("127.0.0.1", port, 1000));
    // The silent one holds the server until its time-out, then both are answered.
    auto first = std::async (std::launch::async, [port] { return ask (port, "ONE"); });
    // Which of the two is served first is left open: each future checks the reply to its own
    // request.
    auto second = std::async (std::launch::async, [port] { return ask (port, "TWO"); });
    EXPECT_EQ (first.get(), "{\"got\": \"ONE\"}\n");
    EXPECT_EQ (second.get(), "{\"got\": \"TWO\"}\n");
}

TEST (TestStateServer, ABusyPortAnswersFalseAndNothingRuns)
{
    juce::StreamingSocket holder;
    ASSERT_TRUE (holder.createListener (0, "127.0.0.1"));
    Virodad::TestStateServer server;
    EXPECT_EQ (server.getPort(), Virodad::TestStateServer::defaultPort);
    EXPECT_FALSE (server.start (holder.getBoundPort()));
    EXPECT_FALSE (server.isListening());
    EXPECT_FALSE (server.isThreadRunning());
}

TEST (TestStateServer, DestroyedWhileWaitingWithinASecond)
{
    auto server = std::make_unique<Virodad::TestStateServer>();
    ASSERT_TRUE (server->start (VirodadTest::freeLoopbackPort()));
    juce::Thread::sleep (100); // waiting by now
    const auto started = juce::Time::getMillisecondCounter();
    server.reset();
    // Both readings are unsigned 32-bit milliseconds, so the difference stays right even if the
    // counter wraps between them.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);

    const auto neverStarted = juce::Time::getMillisecondCounter();
    { Virodad::TestStateServer idle; }
    EXPECT_LT (juce::Time::getMillisecondCounter() - neverStarted, 100u);
}

// A long request is cut before matching; a state reply far larger than a
// socket's buffer arrives whole.
TEST (TestStateServer, ALongRequestIsCutAndALongReplyArrivesWhole)
{
    Virodad::TestStateServer server;
    const int port = VirodadTest::freeLoopbackPort();
    const auto longReply = juce::String::repeatedString ("0123456789", 60000);
    server.providers.state = [&] { return longReply; };
    juce::String heard;
    server.providers.otherCommand = [&] (const juce::String& request)
    {
        heard = request;
        return juce::String ("{}");
    };
    ASSERT_TRUE (server.start (port));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of some 600,000
    // characters.
    EXPECT_TRUE (ask (port, "GET_STATE") == longReply + "\n");
    EXPECT_EQ (ask (port, juce::String::repeatedString ("x", 2000)), "{}\n");
    EXPECT_EQ (heard.length(), Virodad::TestStateServer::maxRequestBytes);
}

TEST (TestStateRequest, RequestsReachTheirProvidersByTheFrameworkIntegerRule)
{
    Virodad::TestStateProviders p;
    p.state = [] { return juce::String ("state"); };
    p.track = [] (int t) { return "track " + juce::String (t); };
    p.content = [] (int t, int c) { return "content " + juce::String (t) + " " + juce::String (c); };
    p.trackCoords = [] (int t) { return "coords " + juce::String (t); };
    p.uiState = [] { return juce::String ("ui"); };
    // An empty answer means the command was not taken: "OPEN_X" gives "opened", while "GET_STATE2"
    // falls through to the unknown-command error.
    p.otherCommand = [] (const juce::String& r) { return r == "OPEN_X" ? juce::String ("opened") : juce::String(); };
    const struct
    {
        const char* request;
        const char* reply;
    } cases[] = {
        {"PING", "{\"status\": \"ok\"}"},
        {"GET_STATE", "state"},
        {"GET_TRACK 3", "track 3"},
        {"GET_TRACK x", "track 0"},
        {"GET_TRACK 12ab", "track 12"},
        {"GET_TRACK -2", "track -2"},
        {"GET_TRACK_COORDS 4", "coords 4"},
        {"GET_CONTENT 1 2", "content 1 2"},
        {"GET_CONTENT 1 2 9", "content 1 2"},
        {"GET_CONTENT 5", "{\"error\": \"Invalid GET_CONTENT format. Use: GET_CONTENT <trackIndex> <contentIndex>\"}"},
        {"GET_UI_STATE", "ui"},
        {"OPEN_X", "opened"},
        {"GET_STATE2", "{\"error\": \"Unknown command: GET_STATE2\"}"},
        {"SAY \"hi\"", "{\"error\": \"Unknown command: SAY \\\"hi\\\"\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::answerTestRequest (c.request, p), juce::String (c.reply)) << c.request;

    const Virodad::TestStateProviders none;
    const struct
    {
        const char* request;
        const char* error;
    } unset[] = {
        {"GET_STATE", "State callback not set"},
        {"GET_TRACK 0", "Track callback not set"},
        {"GET_CONTENT 0 0", "Content callback not set"},
        {"GET_TRACK_COORDS 0", "Track coords callback not set"},
        {"GET_UI_STATE", "UI state callback not set"},
        {"OPEN_X", "Unknown command: OPEN_X"},
    };
    for (const auto& c : unset)
        EXPECT_EQ (Virodad::answerTestRequest (c.request, none), "{\"error\": \"" + juce::String (c.error) + "\"}")
            << c.request;
}

TEST (TestStateRequest, TheReadIsCutAtANulDecodedAndTrimmed)
{
    // The length is passed because the literal holds a NUL: 16 characters up to the line end, the
    // NUL, then "junk" make 21. Without it the string would stop at the NUL and the cut would go
    // untested.
    const std::string bytes ("  GET_TRACK 2 \r\n\0junk", 21);
    EXPECT_EQ (Virodad::testRequestText (bytes.data(), (int)bytes.size()), "GET_TRACK 2");
    EXPECT_EQ (Virodad::testRequestText ("SELECT_TAB Pi\xc3\xa4no\n", 18), juce::String::fromUTF8 ("SELECT_TAB Pi\xc3\xa4no"));
    // Each byte of a malformed sequence (an overlong line end) reads as a replacement character.
    EXPECT_EQ (Virodad::testRequestText ("A\xc0\x8a" "B", 4), "A" + juce::String::charToString (0xfffd)
                                                                  + juce::String::charToString (0xfffd) + "B");
    EXPECT_EQ (Virodad::testRequestText (nullptr, 0), juce::String());
}
