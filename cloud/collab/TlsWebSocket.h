#pragma once

// The WebSocket under the collaboration and lobby channels: our own client
// over a TCP socket and Mbed TLS for "wss", the peer's certificate and host
// name verified against the system CA bundle (plain "ws" only to this
// computer, which the callers check). One worker thread per connection owns
// the socket and the TLS session; events reach the message thread through
// callAsync behind a liveness flag, so none arrives after stop().

#include "cloud/collab/CollabSocket.h"

#include <juce_events/juce_events.h>

namespace VirodadCollab
{
class TlsWebSocket final : public CollabSocket, private juce::Thread
{
public:
    TlsWebSocket (juce::String address, int pingSeconds, Events events);
    ~TlsWebSocket() override;

    void start() override;
    void stop (int waitMs) override;
    bool isRunning() const override { return isThreadRunning(); }
    void sendText (const juce::String& text) override;

    // A PEM file trusted besides the system bundle. Only tests set one: their loopback
    // server signs with its own authority; the program trusts the system bundle alone.
    static void setExtraTrustedCaFile (const juce::File& pemFile);

    // The factory the sessions and the lobby use.
    static CollabSocketFactory factory();

private:
    void run() override;
    void post (std::function<void()> event);

    const juce::String address;
    const int pingSeconds;
    const Events events;
    // Retire rule: stop() stores false before it joins the worker; posted events check it.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    // Texts queued by the message thread, written by the worker.
    juce::CriticalSection outgoingLock;
    juce::StringArray outgoing;
};

// Pure helpers of the handshake and the frames; public for the tests.
namespace WebSocketWire
{
juce::String acceptKeyFor (const juce::String& key);
// One masked client frame (FIN set) of the opcode.
juce::MemoryBlock clientFrame (int opcode, const void* data, size_t size, juce::uint32 mask);
struct Frame
{
    int opcode = 0;
    bool fin = false;
    juce::MemoryBlock payload;
};
// Takes one whole frame off the front of buffer; 0 when more bytes are needed, -1 for a frame refused.
int takeFrame (juce::MemoryBlock& buffer, Frame& frame, size_t maxPayload);
} // namespace WebSocketWire
} // namespace VirodadCollab
