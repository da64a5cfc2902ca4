// The request head a connection sends before its upgrade: its end found,
// parsed, and its Host and Origin judged. No crash; an accepted Origin is
// always an https origin with the server's port; the logged line holds no query.

#include "fuzz/FuzzInput.h"
#include "remote/server/HttpRequestHead.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > Virodad::maxHttpRequestHeadBytes)
        return 0;
    const auto end = Virodad::findHttpHeadEnd (data, size);
    VirodadFuzz::check (end <= size, "the head ends inside the input");
    Virodad::HttpRequestHead head;
    if (! Virodad::parseHttpRequestHead (data, end > 0 ? end : size, head))
        return 0;
    const juce::StringArray names {"localhost", "127.0.0.1", "[::1]"};
    Virodad::isOwnHostHeader (head.header ("host"), names, 5555);
    const auto origin = head.header ("origin");
    if (Virodad::isOwnOrigin (origin, names, 5555))
        VirodadFuzz::check (origin.trim().startsWithIgnoreCase ("https://") && origin.contains (":5555"),
                            "an accepted origin is this server's own");
    if (head.requestLine.containsChar ('?'))
    {
        const auto logged = head.requestLineForLog();
        const auto query = head.requestLine.fromFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf (" ", false, false);
        VirodadFuzz::check (logged.startsWith (head.requestLine.upToFirstOccurrenceOf ("?", true, false) + "...")
                                && logged.length() <= head.requestLine.length() - query.length() + 3,
                            "a query never reaches the log");
    }
    if (head.webSocketKey().isNotEmpty())
        VirodadFuzz::check (Virodad::webSocketAcceptFor (head.webSocketKey()).length() == 28, "accept is 28 characters");
    return 0;
}
