// A test state server line from a socket on any bytes: the read never
// crashes, gives a track kind only from the four names, and the same answer
// twice; error replies stay valid JSON.

#include "fuzz/FuzzInput.h"

#include "shell/ops/TestUiCommands.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto line = VirodadFuzz::textFromBytes (data, size);
    const auto r = Virodad::parseTestServerLine (line);
    VirodadFuzz::check (r.trackKind >= -1 && r.trackKind <= 3, "a track kind out of range");
    const auto again = Virodad::parseTestServerLine (line);
    VirodadFuzz::check (again.kind == r.kind && again.trackKind == r.trackKind && again.text == r.text,
                        "two reads differ");
    // The reply echoes outside text: it must stay one JSON object with its error text.
    const auto text = Virodad::makeTestErrorReply ("Unknown tab: " + r.text);
    VirodadFuzz::check (!text.containsChar ('\n') && !text.containsChar ('\r'), "a reply spans lines");
    const auto reply = juce::JSON::parse (text);
    VirodadFuzz::check (reply.isObject() && reply["error"].toString().startsWith ("Unknown tab: "),
                        "the error reply is no JSON object");
    return 0;
}
