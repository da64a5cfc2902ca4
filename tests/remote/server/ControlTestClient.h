#pragma once

// A plain loopback client of the control server for tests: the upgrade
// request, masked frames out, server frames in, all with bounded waits.
#include "remote/server/WebSocketControlServer.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Virodad::ControlTest
{
class ControlTestClient
{
public:
    bool connect (int port);
    // The whole answer head ("" on time-out).
    juce::String sendRequest (const juce::String& head, int timeoutMs = 2000);
    bool upgrade (int port, const juce::String& extraHeaders = {});

    bool sendFrame (int opcode, const void* data, std::size_t size, bool fin = true, bool masked = true);
    bool sendText (const juce::String& text) { return sendFrame (1, text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    bool sendJson (const juce::var& value) { return sendText (juce::JSON::toString (value, true)); }
    bool sendRaw (const void* data, std::size_t size);

    // Opcode and payload of the next server frame; opcode -1 when the
    // connection ended or nothing came within the time.
    int readFrame (std::vector<std::uint8_t>& payload, int timeoutMs = 2000);
    juce::var readJson (int timeoutMs = 2000);
    // True when the server closed the connection within the time.
    bool waitForClose (int timeoutMs);
    // The HTTP answer of a one-shot request (head and body).
    juce::String readAll (int timeoutMs = 2000);

    juce::StreamingSocket socket;

private:
    bool readExact (void* buffer, int size, int timeoutMs);
};

juce::var json (const juce::String& text);

// Lines a server logs from its threads, collected for assertions.
struct ServerLog
{
    void attach (WebSocketControlServer& server);
    juce::String text() const;

    mutable std::mutex lock;
    juce::StringArray lines;
};

// Ports of their own for each test server, away from the usual 5555 range;
// the port in use or -1.
int startOnFreePort (WebSocketControlServer& server);
int freshPortRange();
} // namespace Virodad::ControlTest
