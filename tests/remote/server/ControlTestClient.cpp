#include "ControlTestClient.h"

#include <atomic>

namespace Virodad::ControlTest
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

void ServerLog::attach (WebSocketControlServer& server)
{
    server.onLog = [this] (const juce::String& line)
    {
        const std::lock_guard<std::mutex> guard (lock);
        lines.add (line);
    };
}

juce::String ServerLog::text() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lines.joinIntoString ("\n");
}

namespace
{
std::atomic<int> nextPort {42000 + static_cast<int> (juce::Time::currentTimeMillis() % 8000)};
}

int freshPortRange() { return nextPort.fetch_add (20) + 20; }

int startOnFreePort (WebSocketControlServer& server)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const int port = nextPort.fetch_add (1) + 1;
        if (server.startListening (port))
            return port;
    }
    return -1;
}

bool ControlTestClient::connect (int port) { return socket.connect ("127.0.0.1", port, 1000); }

bool ControlTestClient::sendRaw (const void* data, std::size_t size)
{
    return socket.write (data, static_cast<int> (size)) == static_cast<int> (size);
}

juce::String ControlTestClient::sendRequest (const juce::String& head, int timeoutMs)
{
    if (! sendRaw (head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return {};
    juce::String answer;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! answer.contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < end)
    {
        if (socket.waitUntilReady (true, 50) != 1)
            continue;
        char c = 0;
        if (socket.read (&c, 1, true) != 1)
            break;
        answer += juce::String::charToString (c);
    }
    return answer;
}

bool ControlTestClient::upgrade (int port, const juce::String& extraHeaders)
{
    if (! connect (port))
        return false;
    const auto answer = sendRequest ("GET /v1/control HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (port)
                                     + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                                     + extraHeaders + "\r\n");
    return answer.startsWith ("HTTP/1.1 101") && answer.contains ("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

bool ControlTestClient::sendFrame (int opcode, const void* data, std::size_t size, bool fin, bool masked)
{
    std::vector<std::uint8_t> frame;
    frame.push_back (static_cast<std::uint8_t> ((fin ? 0x80 : 0) | opcode));
    const std::uint8_t maskBit = masked ? 0x80 : 0;
    if (size <= 125)
        frame.push_back (static_cast<std::uint8_t> (maskBit | size));
    else if (size <= 65535)
    {
        frame.push_back (static_cast<std::uint8_t> (maskBit | 126));
        frame.push_back (static_cast<std::uint8_t> (size >> 8));
        frame.push_back (static_cast<std::uint8_t> (size));
    }
    else
    {
        frame.push_back (static_cast<std::uint8_t> (maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back (static_cast<std::uint8_t> (static_cast<std::uint64_t> (size) >> shift));
    }
    const std::uint8_t key[4] {0x12, 0x34, 0x56, 0x78};
    if (masked)
        frame.insert (frame.end(), key, key + 4);
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    for (std::size_t i = 0; i < size; ++i)
        frame.push_back (masked ? static_cast<std::uint8_t> (bytes[i] ^ key[i & 3]) : bytes[i]);
    return sendRaw (frame.data(), frame.size());
}

bool ControlTestClient::readExact (void* buffer, int size, int timeoutMs)
{
    auto* bytes = static_cast<char*> (buffer);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (size > 0)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        const int ready = socket.waitUntilReady (true, 20);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const int n = socket.read (bytes, size, false);
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

int ControlTestClient::readFrame (std::vector<std::uint8_t>& payload, int timeoutMs)
{
    std::uint8_t head[2];
    if (! readExact (head, 2, timeoutMs))
        return -1;
    std::uint64_t length = head[1] & 0x7f;
    if (length >= 126)
    {
        std::uint8_t extended[8];
        const int count = length == 126 ? 2 : 8;
        if (! readExact (extended, count, timeoutMs))
            return -1;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | extended[i];
    }
    payload.resize (static_cast<std::size_t> (length));
    if (length > 0 && ! readExact (payload.data(), static_cast<int> (length), timeoutMs))
        return -1;
    return head[0] & 0x0f;
}

juce::var ControlTestClient::readJson (int timeoutMs)
{
    std::vector<std::uint8_t> payload;
    if (readFrame (payload, timeoutMs) != 1)
        return {};
    return json (juce::String::fromUTF8 (reinterpret_cast<const char*> (payload.data()), static_cast<int> (payload.size())));
}

bool ControlTestClient::waitForClose (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        const int ready = socket.waitUntilReady (true, 20);
        if (ready < 0)
            return true;
        if (ready == 0)
            continue;
        char buffer[4096];
        if (socket.read (buffer, sizeof (buffer), false) <= 0)
            return true;
    }
    return false;
}

juce::String ControlTestClient::readAll (int timeoutMs)
{
    juce::MemoryOutputStream out;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        const int ready = socket.waitUntilReady (true, 20);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        char buffer[4096];
        const int n = socket.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            break;
        out.write (buffer, static_cast<size_t> (n));
    }
    return out.toString();
}
} // namespace Virodad::ControlTest
