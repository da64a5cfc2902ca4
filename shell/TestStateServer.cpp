#include "shell/TestStateServer.h"

#include "Common/AppLog.h"
#include "Common/SocketWrites.h"

namespace Virodad
{
TestStateServer::TestStateServer() : juce::Thread ("TestStateServer") {}

TestStateServer::~TestStateServer()
{
    signalThreadShouldExit();
    if (socket != nullptr)
        socket->close();
    stopThread (1000);
    socket.reset();
}

bool TestStateServer::start (int newPort)
{
    port = newPort;
    socket.reset();
    auto listener = std::make_unique<juce::StreamingSocket>();
    // Loopback only: the server hands out the project and drives the window.
    if (!listener->createListener (port, "127.0.0.1"))
        return false;
    socket = std::move (listener);
    AppLog::write ("[TestStateServer] listening on 127.0.0.1:" + juce::String (port));
    startThread();
    return true;
}

void TestStateServer::run()
{
    while (!threadShouldExit())
    {
        // A bounded wait, so an exit request is seen within half a second.
        if (socket->waitUntilReady (true, 500) != 1)
            continue;
        std::unique_ptr<juce::StreamingSocket> client (socket->waitForNextConnection());
        if (threadShouldExit())
            break;
        if (client != nullptr)
            serveClient (*client);
    }
}

void TestStateServer::serveClient (juce::StreamingSocket& client)
{
    if (client.waitUntilReady (true, clientTimeoutMs) != 1)
        return; // silent or gone
    char buffer[maxRequestBytes];
    const int n = client.read (buffer, maxRequestBytes, false);
    if (n <= 0)
        return;
    auto reply = answerTestRequest (testRequestText (buffer, n), providers);
    reply << "\n";
    if (!writeWholeToSocket (client, reply))
        return;
    // What is left of a cut request is read away (a little at most): closing
    // over unread bytes resets the connection, and the client could lose the reply.
    for (int drained = 0; drained < 65536 && client.waitUntilReady (true, 0) == 1;)
    {
        const int more = client.read (buffer, maxRequestBytes, false);
        if (more <= 0)
            break;
        drained += more;
    }
}
} // namespace Virodad
