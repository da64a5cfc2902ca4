// A test client's one read on any bytes: the request is trimmed, holds no
// NUL, is the same read twice, and the reply to it is a JSON object: the
// matched requests reach their provider with the indexes the text gives, and
// anything unmatched gets the one-line unknown-command error.

#include "fuzz/FuzzInput.h"

#include "shell/TestStateRequest.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto request = Virodad::testRequestText (bytes, (int) size);
    VirodadFuzz::check (request == request.trim(), "a request is not trimmed");
    VirodadFuzz::check (! request.containsChar (0), "a request holds a NUL");
    VirodadFuzz::check (request == Virodad::testRequestText (bytes, (int) size), "two reads differ");

    Virodad::TestStateProviders providers;
    providers.track = [] (int t) { return "{\"track\": " + juce::String (t) + "}"; };
    providers.content = [] (int t, int c) { return "{\"track\": " + juce::String (t) + ", \"content\": " + juce::String (c) + "}"; };
    const auto text = Virodad::answerTestRequest (request, providers);
    const auto reply = juce::JSON::parse (text);
    VirodadFuzz::check (reply.isObject(), "the reply is no JSON object");
    // JUCE's reader does not join escaped surrogate pairs, so the echo is
    // compared only where the request stays within the basic plane.
    const bool basicPlane = [&request]
    {
        for (auto p = request.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() > 0xffff)
                return false;
        return true;
    }();
    if (reply["error"].toString().startsWith ("Unknown command: "))
    {
        VirodadFuzz::check (! text.containsChar ('\n') && ! text.containsChar ('\r'), "the error spans lines");
        VirodadFuzz::check (! basicPlane || reply["error"].toString() == "Unknown command: " + request,
                            "the request is not told back");
    }
    if (request.startsWith ("GET_TRACK "))
        VirodadFuzz::check ((int) reply["track"] == request.substring (10).getIntValue(), "the wrong track asked for");
    return 0;
}
