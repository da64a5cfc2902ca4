// A client's bytes after the upgrade: frames read in pieces of the input's
// own choosing, each whole message handled by a connection's protocol
// session with a stand-in command handler. No crash, the reader keeps its
// limit, and every reply has the envelope's shape.

#include "fuzz/FuzzInput.h"
#include "remote/ControlReplies.h"
#include "remote/server/ControlSession.h"
#include "remote/server/WebSocketFrames.h"

namespace
{
struct Hooks : Virodad::ControlSession::Hooks
{
    bool isAuthRequired() override { return true; }
    bool passwordMatches (const juce::String& c) override { return Virodad::constantTimeEquals (c, "pw"); }
    int getPort() const override { return 5555; }
    bool hasCommandHandler() override { return true; }
    juce::var runCommand (const juce::String&, const juce::var& params) override
    {
        return params.isObject() ? Virodad::makeControlSuccess (params)
                                 : Virodad::makeControlError ("INVALID_PARAM", "params must be an object");
    }
    bool startMonitorStream (bool, juce::var& format) override
    {
        format = 1;
        return true;
    }
    void stopMonitorStream() override {}
    void log (const juce::String&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Virodad::WebSocketFrameReader reader;
    reader.setMessageLimit (4096);
    Virodad::ControlSession session;
    Hooks hooks;
    std::size_t position = 0;
    // The first byte picks the piece size, so frames split at every boundary.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    while (position < size)
    {
        const auto n = std::min (piece, size - position);
        reader.feed (data + position, n);
        position += n;
        Virodad::WebSocketMessage message;
        for (;;)
        {
            const auto status = reader.readFrame (message);
            if (status != Virodad::WebSocketFrameReader::Status::message)
            {
                if (status == Virodad::WebSocketFrameReader::Status::failed)
                    return 0;
                break;
            }
            VirodadFuzz::check (message.payload.size() <= 4096, "a message stays within its limit");
            if (message.kind != Virodad::WebSocketMessage::Kind::text
                && message.kind != Virodad::WebSocketMessage::Kind::binary)
                continue;
            const auto outcome = session.handlePayload (message.payload.data(), message.payload.size(), hooks);
            const auto type = outcome.reply["type"].toString();
            VirodadFuzz::check (type == "result" || type == "error", "a reply is a result or an error");
            VirodadFuzz::check (outcome.reply["ok"].isBool(), "a reply says ok");
            if (type == "error")
                VirodadFuzz::check (outcome.reply["error"]["code"].toString().isNotEmpty(), "an error has a code");
        }
    }
    return 0;
}
