#pragma once

// Client-to-server WebSocket framing (RFC 6455): an incremental reader that
// takes the bytes as they arrive and hands out whole messages, and the
// writer of the server's own unmasked frames. Pure byte work, one owner (the
// connection's thread); no sockets here.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Virodad
{
struct WebSocketMessage
{
    enum class Kind
    {
        text,
        binary,
        ping,
        close
    };
    Kind kind = Kind::text;
    std::vector<std::uint8_t> payload;

    bool isClose() const noexcept { return kind == Kind::close; }
    bool isPing() const noexcept { return kind == Kind::ping; }
};

class WebSocketFrameReader
{
public:
    enum class Status { needMore, message, failed };

    // The largest message (one frame or reassembled fragments) accepted; a
    // header announcing more fails before its payload is read.
    void setMessageLimit (std::uint64_t bytes) { messageLimit = bytes; }
    std::uint64_t getMessageLimit() const { return messageLimit; }

    void feed (const void* data, std::size_t size);
    // Takes the next whole message out of what was fed. After a failure the
    // reader stays failed: the connection must end.
    Status readFrame (WebSocketMessage& message);
    const juce::String& getError() const { return error; }
    // Progress lines for large frames and fragmented messages, without the
    // "[WS CONTROL] " prefix; the owner writes them to its log.
    std::function<void (const juce::String&)> onLog;
    // While a frame's payload is still arriving: its length, else 0; and
    // whether a fragmented message is being reassembled (for the owner's
    // report when the connection breaks).
    std::uint64_t getPendingPayloadLength() const noexcept { return pendingLength; }
    double getPendingSinceMs() const noexcept { return pendingSinceMs; }
    bool isReassembling() const noexcept { return inFragments; }
    std::size_t getBufferedBytes() const { return buffer.size() - readPosition; }

private:
    // One frame's header read and checked; its payload still lies masked in the buffer.
    struct Frame
    {
        bool fin = false;
        int opcode = 0;
        const std::uint8_t* key = nullptr;
        const std::uint8_t* payload = nullptr;
        std::size_t size = 0;
        void unmaskInto (std::vector<std::uint8_t>& out) const;
    };

    // Takes the next whole frame out of the buffer (needMore until all of it is there).
    Status readSingleFrame (Frame& frame);
    Status fail (const juce::String& text);

    std::vector<std::uint8_t> buffer;
    std::size_t readPosition = 0;
    std::uint64_t messageLimit = 64 * 1024;
    bool inFragments = false;
    WebSocketMessage::Kind fragmentKind = WebSocketMessage::Kind::text;
    std::vector<std::uint8_t> fragments;
    bool failed = false;
    juce::String error;
    std::uint64_t pendingLength = 0;
    double pendingSinceMs = 0.0;
    bool pendingLogged = false;
};

// One unmasked, unfragmented server frame: 0x81 text, 0x82 binary, 0x88 close.
std::vector<std::uint8_t> makeWebSocketFrame (int opcode, const void* payload, std::size_t size);
} // namespace Virodad
