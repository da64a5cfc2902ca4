#pragma once

// The one HTTP/1.1 request head a control connection sends before it is
// upgraded or answered: where it ends, its request line, path and headers,
// the WebSocket accept value, and which Host and Origin values are this
// server's own. Pure text work on bytes read from the client.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Virodad
{
constexpr std::size_t maxHttpRequestHeadBytes = 16384;

struct HttpRequestHead
{
    juce::String requestLine;
    juce::String method;
    juce::String path; // before the first "?", as sent (no percent-decoding)
    juce::StringPairArray headers; // names lower-cased; a repeated header keeps its first value

    juce::String header (const juce::String& lowerCaseName) const { return headers[lowerCaseName]; }
    juce::String webSocketKey() const { return header ("sec-websocket-key").trim(); }
    // The request line for the log: a query may carry a client's password,
    // so it shows as "?..." only.
    juce::String requestLineForLog() const;
};

// The length of the head including its empty line, or 0 while incomplete.
std::size_t findHttpHeadEnd (const void* data, std::size_t size);

// False when the bytes are no request head (no request line, a header line
// without a colon, a control character).
bool parseHttpRequestHead (const void* data, std::size_t size, HttpRequestHead& head);

// The SHA-1 digest (FIPS 180-4) of the bytes.
std::array<std::uint8_t, 20> sha1 (const void* data, std::size_t size);

// Base64 of SHA-1 of the key and the RFC 6455 GUID.
juce::String webSocketAcceptFor (const juce::String& key);

// The host names this server answers to (lower case, IPv6 in brackets) and
// its port: a Host header must name one of them (the port, when given, the
// active one); an Origin header, when present, must be "https://" + one of
// them + ":" + port (the port may be left out only for 443).
bool isOwnHostHeader (const juce::String& host, const juce::StringArray& names, int port);
bool isOwnOrigin (const juce::String& origin, const juce::StringArray& names, int port);
} // namespace Virodad
