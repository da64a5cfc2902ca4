#include "remote/server/WebSocketFrames.h"

#include <cstring>

namespace Virodad
{
namespace
{
juce::String hexOpcode (int opcode) { return juce::String::toHexString (opcode); }

// "64 MiB", "64 KiB" or a plain byte count, as the cap reads in the log.
juce::String capText (std::uint64_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return juce::String ((juce::int64) (bytes >> 20)) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return juce::String ((juce::int64) (bytes >> 10)) + " KiB";
    return juce::String ((juce::int64) bytes) + " byte";
}

constexpr std::uint64_t loggedFrameSize = 65536;
} // namespace

void WebSocketFrameReader::feed (const void* data, std::size_t size)
{
    if (failed || size == 0)
        return;
    // Drop what was consumed before growing, so the buffer holds at most one
    // frame plus one read's worth.
    if (readPosition > 0)
    {
        buffer.erase (buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t> (readPosition));
        readPosition = 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    buffer.insert (buffer.end(), bytes, bytes + size);
}

WebSocketFrameReader::Status WebSocketFrameReader::fail (const juce::String& text)
{
    failed = true;
    error = text;
    buffer.clear();
    readPosition = 0;
    fragments.clear();
    return Status::failed;
}

WebSocketFrameReader::Status WebSocketFrameReader::readSingleFrame (Frame& frame)
{
    const auto available = buffer.size() - readPosition;
    const auto* p = buffer.data() + readPosition;
    if (available < 2)
        return Status::needMore;

    frame.fin = (p[0] & 0x80) != 0;
    frame.opcode = p[0] & 0x0f;
    const bool masked = (p[1] & 0x80) != 0;
    std::uint64_t length = p[1] & 0x7f;
    std::size_t header = 2;
    if (length == 126)
    {
        if (available < 4)
            return Status::needMore;
        length = (std::uint64_t (p[2]) << 8) | p[3];
        header = 4;
    }
    else if (length == 127)
    {
        if (available < 10)
            return Status::needMore;
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | p[2 + i];
        header = 10;
    }

    const int opcode = frame.opcode;
    if (! masked)
        return fail ("rejecting unmasked client frame (opcode=0x" + hexOpcode (opcode) + ")");
    const bool control = (opcode & 0x08) != 0;
    if (control && ! frame.fin)
        return fail ("rejecting fragmented control frame (opcode=0x" + hexOpcode (opcode) + ")");
    if (control && length > 125)
        return fail ("rejecting oversized control frame (" + juce::String ((juce::int64)length) +
                     " bytes > 125, opcode=0x" + hexOpcode (opcode) + ")");
    // Checked on the header, before any of the payload is waited for.
    const std::uint64_t already = (! control && inFragments) ? fragments.size() : 0;
    if (! control && length > messageLimit - std::min (already, messageLimit))
    {
        if (already > 0)
            return fail ("reassembled message exceeded " + capText (messageLimit) + " cap - dropping connection");
        return fail ("payload too large (" + juce::String ((juce::int64) length) + " bytes > " + capText (messageLimit)
                     + " cap) - dropping connection");
    }

    if (pendingLength == 0)
        pendingSinceMs = juce::Time::getMillisecondCounterHiRes();
    pendingLength = std::max<std::uint64_t> (length, 1);
    if (length > loggedFrameSize && ! pendingLogged)
    {
        pendingLogged = true;
        if (onLog)
            onLog ("readSingleFrame: opcode=0x" + hexOpcode (opcode) + " fin=" + (frame.fin ? "1" : "0") + " masked=1 payloadLen="
                   + juce::String ((juce::int64) length));
    }
    header += 4;
    if (available < header || available - header < length)
        return Status::needMore;
    if (length > loggedFrameSize && onLog)
        onLog ("readSingleFrame: " + juce::String ((juce::int64) length) + " bytes read in "
               + juce::String (juce::Time::getMillisecondCounterHiRes() - pendingSinceMs, 1) + " ms");
    pendingLength = 0;
    pendingLogged = false;

    frame.key = p + header - 4;
    frame.payload = p + header;
    frame.size = static_cast<std::size_t> (length);
    readPosition += header + frame.size;
    return Status::message;
}

void WebSocketFrameReader::Frame::unmaskInto (std::vector<std::uint8_t>& out) const
{
    const auto start = out.size();
    out.resize (start + size);
    for (std::size_t i = 0; i < size; ++i)
        out[start + i] = static_cast<std::uint8_t> (payload[i] ^ key[i & 3]);
}

WebSocketFrameReader::Status WebSocketFrameReader::readFrame (WebSocketMessage& message)
{
    while (! failed)
    {
        Frame frame;
        const auto status = readSingleFrame (frame);
        if (status != Status::message)
            return status;

        if ((frame.opcode & 0x08) != 0)
        {
            // Between the fragments of a message only a close counts; other control frames go unanswered.
            if (inFragments && frame.opcode != 8)
                continue;
            inFragments = false;
            // A pong or another control opcode comes back as an ordinary message.
            message.kind = frame.opcode == 8   ? WebSocketMessage::Kind::close
                           : frame.opcode == 9 ? WebSocketMessage::Kind::ping
                                               : WebSocketMessage::Kind::text;
            message.payload.clear();
            frame.unmaskInto (message.payload);
            return Status::message;
        }

        if (! inFragments)
        {
            const auto kind = frame.opcode == 2 ? WebSocketMessage::Kind::binary : WebSocketMessage::Kind::text;
            // A final frame is the whole message, whatever its opcode.
            if (frame.fin)
            {
                message.kind = kind;
                message.payload.clear();
                frame.unmaskInto (message.payload);
                return Status::message;
            }
            if (frame.opcode != 1 && frame.opcode != 2)
                return fail ("unexpected starting opcode 0x" + hexOpcode (frame.opcode) +
                             " for fragmented message - protocol error");
            inFragments = true;
            fragmentKind = kind;
            fragments.clear();
            frame.unmaskInto (fragments);
            if (onLog)
                onLog ("readFrame: starting fragment reassembly (first fragment " + juce::String ((juce::int64) frame.size)
                       + " bytes, opcode=0x" + hexOpcode (frame.opcode) + ")");
            continue;
        }

        if (frame.opcode != 0)
            return fail ("expected continuation (0x0), got 0x" + hexOpcode (frame.opcode)
                         + " - protocol error, dropping connection");
        frame.unmaskInto (fragments);
        if (frame.fin)
        {
            inFragments = false;
            if (onLog)
                onLog ("readFrame: reassembled fragmented message, total " + juce::String ((juce::int64) fragments.size())
                       + " bytes");
            message.kind = fragmentKind;
            message.payload = std::move (fragments);
            fragments = {};
            return Status::message;
        }
    }
    return Status::failed;
}

std::vector<std::uint8_t> makeWebSocketFrame (int opcode, const void* payload, std::size_t size)
{
    std::vector<std::uint8_t> frame;
    frame.reserve (size + 10);
    frame.push_back (static_cast<std::uint8_t> (0x80 | (opcode & 0x0f)));
    if (size <= 125)
    {
        frame.push_back (static_cast<std::uint8_t> (size));
    }
    else if (size <= 65535)
    {
        frame.push_back (126);
        frame.push_back (static_cast<std::uint8_t> (size >> 8));
        frame.push_back (static_cast<std::uint8_t> (size));
    }
    else
    {
        frame.push_back (127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back (static_cast<std::uint8_t> (static_cast<std::uint64_t> (size) >> shift));
    }
    const auto* bytes = static_cast<const std::uint8_t*> (payload);
    frame.insert (frame.end(), bytes, bytes + size);
    return frame;
}
} // namespace Virodad
