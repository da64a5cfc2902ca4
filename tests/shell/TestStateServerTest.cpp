#include "shell/TestStateServer.h"
#include "shell/TestRequestLines.h"

#include <gtest/gtest.h>

namespace
{
int freePort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

juce::String ask (int port, const juce::String& line)
{
    juce::StreamingSocket client;
    if (!client.connect ("127.0.0.1", port, 1000))
        return "(no connection)";
    const auto text = line + "\n";
    client.write (text.toRawUTF8(), (int)text.getNumBytesAsUTF8());
    char buffer[64] = {};
    if (client.waitUntilReady (true, 4000) != 1)
        return "(no reply)";
    const int n = client.read (buffer, (int)sizeof (buffer) - 1, false);
    return juce::String::fromUTF8 (buffer, juce::jmax (0, n)).trim();
}

// The first address of this machine that is not a loopback one.
juce::String outsideAddress()
{
    for (const auto& a : juce::IPAddress::getAllAddresses (false))
        if (!a.isNull() && a.toString() != "127.0.0.1")
            return a.toString();
    return {};
}
} // namespace

TEST (TestStateServer, AnswersPingOnLoopbackOnly)
{
    const int port = freePort();
    Virodad::TestStateServer server (port);
    ASSERT_TRUE (server.start());
    EXPECT_EQ (ask (port, "PING"), "PONG");
    EXPECT_EQ (ask (port, "DUMP"), "ERROR unknown command");

    if (const auto outside = outsideAddress(); outside.isNotEmpty())
    {
        juce::StreamingSocket client;
        EXPECT_FALSE (client.connect (outside, port, 500)) << outside;
    }
}

TEST (TestStateServer, ASilentClientIsDroppedAndTheNextOneServed)
{
    const int port = freePort();
    Virodad::TestStateServer server (port);
    ASSERT_TRUE (server.start());
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.connect ("127.0.0.1", port, 1000));
    // The silent one holds the server until its time-out, then the next one is answered.
    EXPECT_EQ (ask (port, "PING"), "PONG");
}

TEST (TestStateServer, ABusyPortIsToldAndNothingRuns)
{
    juce::StreamingSocket holder;
    ASSERT_TRUE (holder.createListener (0, "127.0.0.1"));
    Virodad::TestStateServer server (holder.getBoundPort());
    EXPECT_FALSE (server.start());
    EXPECT_FALSE (server.isListening());
    EXPECT_FALSE (server.isThreadRunning());
}

TEST (TestStateServer, DestroyedInAcceptWithinASecond)
{
    auto server = std::make_unique<Virodad::TestStateServer> (freePort());
    ASSERT_TRUE (server->start());
    juce::Thread::sleep (100); // in accept by now
    const auto started = juce::Time::getMillisecondCounter();
    server.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);

    const auto neverStarted = juce::Time::getMillisecondCounter();
    { Virodad::TestStateServer idle (freePort()); }
    EXPECT_LT (juce::Time::getMillisecondCounter() - neverStarted, 100u);
}

TEST (TestStateServer, ALineInPiecesIsOneRequestWithItsCharactersWhole)
{
    const int port = freePort();
    Virodad::TestStateServer server (port);
    server.answerCommand = [] (const juce::String& command) { return "got " + command; };
    ASSERT_TRUE (server.start());
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", port, 1000));
    // "ä" is split between the two writes.
    const char first[] = "SELECT_TAB Pi\xc3";
    const char second[] = "\xa4no\r\n";
    client.write (first, (int) sizeof (first) - 1);
    juce::Thread::sleep (50);
    client.write (second, (int) sizeof (second) - 1);
    char buffer[64] = {};
    ASSERT_EQ (client.waitUntilReady (true, 4000), 1);
    const int n = client.read (buffer, (int) sizeof (buffer) - 1, false);
    EXPECT_EQ (juce::String::fromUTF8 (buffer, juce::jmax (0, n)).trim(),
               juce::String::fromUTF8 ("got SELECT_TAB Pi\xc3\xa4no"));
}

// A state reply far larger than a socket's buffer arrives whole.
TEST (TestStateServer, ALongReplyArrivesWhole)
{
    const int port = freePort();
    Virodad::TestStateServer server (port);
    const auto longReply = juce::String::repeatedString ("0123456789", 60000);
    server.answerCommand = [&] (const juce::String&) { return longReply; };
    ASSERT_TRUE (server.start());
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", port, 1000));
    client.write ("STATE\n", 6);
    juce::MemoryBlock got;
    char buffer[65536];
    while (got.getSize() < (size_t) longReply.length() + 1 && client.waitUntilReady (true, 4000) == 1)
    {
        const int n = client.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            break;
        got.append (buffer, (size_t) n);
    }
    EXPECT_EQ (got.getSize(), (size_t) longReply.length() + 1);
    EXPECT_TRUE (got.toString().trim() == longReply);
}

TEST (TestRequestLines, CutsAtLineEndsAndNulsAndDropsAnEndlessLine)
{
    Virodad::TestRequestLines lines;
    const std::string bytes ("  PING \r\nGET_TRACK 2\0junk\n\nrest", 31);
    lines.append (bytes.data(), (int) bytes.size());
    EXPECT_EQ (lines.next(), juce::String ("PING"));
    EXPECT_EQ (lines.next(), juce::String ("GET_TRACK 2"));
    EXPECT_EQ (lines.next(), juce::String());
    EXPECT_FALSE (lines.next().has_value()) << "an unfinished line waits";
    EXPECT_FALSE (lines.overflowed());

    // An overlong form of a line break stays inside its line, as a blank.
    lines.append ("\nSELECT_TAB A\xc0\x8a" "B\n", 17);
    EXPECT_EQ (lines.next(), juce::String ("rest"));
    EXPECT_EQ (lines.next(), juce::String ("SELECT_TAB A B"));

    const std::string endless (Virodad::TestRequestLines::maxPendingBytes + 1, 'x');
    lines.append (endless.data(), (int) endless.size());
    EXPECT_TRUE (lines.overflowed());
    lines.append ("\n", 1);
    EXPECT_FALSE (lines.overflowed()) << "a finished line is read, however long";
}
