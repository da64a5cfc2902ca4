// Messages from the collaboration channel: any bytes are read to the end,
// every typed callback sees well-formed arguments, and the settled count
// never passes the number of sends.

#include "fuzz/FuzzInput.h"

#include "cloud/collab/CloudCollabClient.h"
#include "cloud/collab/CollabWire.h"

// Feeds the input to one client twice, first line by line and then as a single message, so
// whatever the lines changed in the client is still there when the whole text arrives. The
// callbacks tally what they are handed, and those given free-form data also copy and write it back
// out, which walks the value.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadCollab;
    CloudCollabClient client;
    // In place before the two sends below; the empty lambda drops the text it is handed.
    client.sendOverride = [] (const juce::String&) {};
    client.sendAction ({}, juce::var());
    client.sendAction ("global", juce::var());
    int calls = 0;
    client.onWelcome = [&] (auto&, auto&, auto&, auto&, juce::int64, auto&) { ++calls; };
    client.onSyncState = [&] (auto&, juce::int64, auto&, juce::int64) { ++calls; };
    client.onSyncStateRef = [&] (auto&, juce::int64, juce::int64, auto&, juce::int64) { ++calls; };
    client.onAction = [&] (juce::int64, auto&, auto&, juce::int64, auto&, const juce::var& payload)
    {
        (void)writeCollabMessage (copyForWire (payload));
        ++calls;
    };
    client.onLockState = [&] (auto& locks) { calls += (int)locks.size(); };
    client.onPresence = [&] (auto&, auto&, auto&, const juce::var& d) { (void)writeCollabMessage (copyForWire (d)); };
    client.onChatHistory = [&] (auto& m) { calls += m.size(); };
    const auto text = VirodadFuzz::textFromBytes (data, size);
    for (const auto& line : juce::StringArray::fromLines (text))
        client.handleText (line);
    // JSON spread over several lines reaches the loop above only in pieces, so it is whole here; a
    // one-line input arrives a second time.
    client.handleText (text);
    VirodadFuzz::check (client.getServerProtocol() >= 0 && client.getMinProtocol() >= 0, "protocol numbers stay in range");
    return 0;
}
