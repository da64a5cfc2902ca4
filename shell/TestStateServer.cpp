#include "shell/TestStateServer.h"

#include "Common/AppLog.h"
#include "Common/SocketWrites.h"
#include "shell/TestRequestLines.h"

namespace Virodad
{
TestStateServer::TestStateServer (int p) : juce::Thread ("TestStateServer"), port (p) {}

TestStateServer::~TestStateServer()
{
    signalThreadShouldExit();
    if (socket != nullptr)
        socket->close();
    stopThread (1000);
    socket.reset();
}

bool TestStateServer::start()
{
    auto listener = std::make_unique<juce::StreamingSocket>();
    if (!listener->createListener (port, "127.0.0.1"))
    {
        AppLog::write ("[TestStateServer] could not listen on 127.0.0.1:" + juce::String (port)
                       + " (port busy?) - the test state server is off");
        return false;
    }
    socket = std::move (listener);
    AppLog::write ("[TestStateServer] listening on 127.0.0.1:" + juce::String (port));
    startThread();
    return true;
}

void TestStateServer::run()
{
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (socket->waitForNextConnection());
        if (client == nullptr || threadShouldExit())
            break;
        serveClient (*client);
    }
}

void TestStateServer::serveClient (juce::StreamingSocket& client)
{
    TestRequestLines lines;
    char buffer[256];
    while (!threadShouldExit())
    {
        if (client.waitUntilReady (true, clientTimeoutMs) != 1)
            return; // silent or gone
        const int n = client.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            return;
        lines.append (buffer, n);
        while (const auto command = lines.next())
        {
            juce::String reply = *command == "PING" ? juce::String ("PONG") : juce::String ("ERROR unknown command");
            if (*command != "PING" && answerCommand)
                if (auto answer = answerCommand (*command); answer.isNotEmpty())
                    reply = answer;
            reply << "\n";
            if (!writeWholeToSocket (client, reply))
                return;
        }
        if (lines.overflowed())
            return;
    }
}
} // namespace Virodad
