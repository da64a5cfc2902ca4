/*
 * Serves a single HTTP exchange on a background thread: run takes one connection, reads the
 * request, stores it and sends the fixed reply. The request is the state shared with the test
 * thread, so both sides reach it under the lock.
 */
#include "support/LoopbackHttpServer.h"

#include "Common/SocketWrites.h"

namespace VirodadTest
{
LoopbackHttpServer::LoopbackHttpServer (int statusToSend, juce::String bodyToSend, juce::int64 declaredLength)
    : juce::Thread ("loopback"), status (statusToSend), body (std::move (bodyToSend)), declared (declaredLength)
{
    // Bound before the thread starts, so port() is usable once the constructor returns; port 0
    // lets the system choose.
    listener.createListener (0, "127.0.0.1");
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Closing the listener first ends a wait for a connection that never came, so the thread can
    // finish.
    listener.close();
    stopThread (4000);
}

juce::String LoopbackHttpServer::received() const
{
    const juce::ScopedLock hold (lock);
    return request;
}

void LoopbackHttpServer::run()
{
    std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
    if (client == nullptr)
        return;
    juce::MemoryBlock data;
    char buffer[4096];
    for (;;)
    {
        if (client->waitUntilReady (true, 3000) != 1)
            break;
        const int n = client->read (buffer, sizeof (buffer), false);
        if (n <= 0)
            break;
        data.append (buffer, static_cast<size_t> (n));
        const auto text = data.toString();
        const int headerEnd = text.indexOf ("\r\n\r\n");
        if (headerEnd >= 0)
        {
            const auto lengthLine = text.fromFirstOccurrenceOf ("Content-Length:", false, true);
            const int length = lengthLine.upToFirstOccurrenceOf ("\r\n", false, false).trim().getIntValue();
            // The 4 is the blank line after the headers: a header end at 100 and a length of 20
            // need 124 bytes. Without a Content-Length the length is 0.
            if (static_cast<int> (data.getSize()) >= headerEnd + 4 + length)
                break;
        }
    }
    {
        // Stored before the reply goes out, so a client that has its answer finds received()
        // filled.
        const juce::ScopedLock hold (lock);
        request = data.toString();
    }
    const auto reply =
        "HTTP/1.1 " + juce::String (status) +
        " X\r\nContent-Type: application/json\r\nContent-Length: " + juce::String (declared >= 0 ? declared : (juce::int64) body.getNumBytesAsUTF8()) +
        "\r\nConnection: close\r\n\r\n" + body;
    Virodad::writeWholeToSocket (*client, reply);
}

int closedLoopbackPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    return probe.getBoundPort();
}
} // namespace VirodadTest
