#pragma once

// The byte stream of one accepted control connection, used by the
// connection's own thread only (so a TLS session is never read and written
// at once). The socket is switched to non-blocking: reads and writes never
// wait, the waits are explicit and bounded.
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Virodad
{
class ConnectionStream
{
public:
    virtual ~ConnectionStream() = default;
    // Bytes moved, 0 when the call would block, -1 when the connection ended or failed.
    virtual int read (void* buffer, int maxBytes) = 0;
    virtual int write (const void* data, int size) = 0;
    // 1 ready, 0 time-out, -1 error.
    virtual int waitUntilReady (bool forReading, int timeoutMs) = 0;
    virtual juce::String getPeerAddress() const = 0;
};

// Over the accepted socket, which it owns and closes.
std::unique_ptr<ConnectionStream> makePlainConnectionStream (std::unique_ptr<juce::StreamingSocket> socket);

// Mbed TLS's send for a socket, without the broken-pipe signal a closed
// peer would raise.
int sendOnSocketWithoutSignal (void* netContext, const unsigned char* data, size_t size);

// Switches an accepted socket to non-blocking, without send coalescing.
void prepareControlSocket (void* netContext);

// Waits on the socket of an Mbed TLS net context: 1 ready, 0 time-out, -1 error.
int pollSocket (void* netContext, bool forReading, int timeoutMs);

struct TlsCredentials;
// A TLS 1.2+ server session over the socket, its handshake done within the
// time limit; empty with the reason in error otherwise.
std::unique_ptr<ConnectionStream> makeTlsConnectionStream (std::unique_ptr<juce::StreamingSocket> socket,
                                                           const TlsCredentials& credentials, int timeLimitMs,
                                                           const std::function<bool()>& shouldStop, juce::String& error);
} // namespace Virodad
