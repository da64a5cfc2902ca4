/*
 * Reads the one request head of a connection and decides whether its Host and Origin values name
 * this server. A caller first waits for findHttpHeadEnd to return a length, then parses that many
 * bytes, and can then use the headers for the origin checks and the WebSocket accept value. The
 * functions keep no state between calls, and malformed input is reported as false or 0.
 */
#include "remote/server/HttpRequestHead.h"

#include <mbedtls/sha1.h>

#include <cstring>

namespace Virodad
{
std::size_t findHttpHeadEnd (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    // Starts at 3 because the test looks back three bytes. If the blank line's CR LF CR LF fills
    // bytes 0 to 3, the result is 4, the count of bytes up to and including it.
    for (std::size_t i = 3; i < size; ++i)
        if (bytes[i] == '\n' && bytes[i - 1] == '\r' && bytes[i - 2] == '\n' && bytes[i - 3] == '\r')
            return i + 1;
    return 0;
}

bool parseHttpRequestHead (const void* data, std::size_t size, HttpRequestHead& head)
{
    head = {};
    const auto* bytes = static_cast<const char*> (data);
    // Request heads are ASCII text; anything else is refused before it becomes a string.
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char> (bytes[i]);
        // Lets through tab, CR, LF and printable ASCII. A zero byte is refused as well, so none
        // can cut the string short.
        if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c >= 0x7f)
            return false;
    }
    const auto text = juce::String (juce::CharPointer_ASCII (bytes), size);
    juce::StringArray lines;
    lines.addTokens (text.replace ("\r\n", "\n"), "\n", {});
    // Drops the empty tokens left by the closing blank line; input made only of line ends is then
    // left with no lines and refused.
    while (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    if (lines.isEmpty())
        return false;

    head.requestLine = lines[0].trim();
    juce::StringArray parts;
    parts.addTokens (head.requestLine, " ", {});
    parts.removeEmptyStrings();
    // Method and target are required; the protocol version is not checked here.
    if (parts.size() < 2)
        return false;
    head.method = parts[0];
    head.path = parts[1].upToFirstOccurrenceOf ("?", false, false).trim();

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (line.isEmpty())
            break;
        const int colon = line.indexOfChar (':');
        // Refuses a line with no colon and one that begins with it, since neither has a name.
        if (colon <= 0)
            return false;
        const auto name = line.substring (0, colon).trim().toLowerCase();
        if (name.isEmpty() || head.headers.containsKey (name))
            continue;
        head.headers.set (name, line.substring (colon + 1).trim());
    }
    return true;
}

juce::String HttpRequestHead::requestLineForLog() const
{
    const int query = requestLine.indexOfChar ('?');
    if (query < 0)
        return requestLine;
    // Searching from the "?" finds the space before the version, so "GET /a?b=c HTTP/1.1" is
    // logged as "GET /a?... HTTP/1.1".
    const int end = requestLine.indexOfChar (query, ' ');
    return requestLine.substring (0, query) + "?..." + (end < 0 ? juce::String() : requestLine.substring (end));
}

std::array<std::uint8_t, 20> sha1 (const void* data, std::size_t size)
{
    std::array<std::uint8_t, 20> digest {};
    mbedtls_sha1_ret (static_cast<const unsigned char*> (data), size, digest.data());
    return digest;
}

juce::String webSocketAcceptFor (const juce::String& key)
{
    const auto input = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    const auto digest = sha1 (input.toRawUTF8(), input.getNumBytesAsUTF8());
    return juce::Base64::toBase64 (digest.data(), digest.size());
}

namespace
{
// A browser writes a port without leading zeros; "05555" would otherwise pass
// as 5555 under a text no own origin has.
bool isCanonicalPort (const juce::String& digits)
{
    // Five digits at most keep getIntValue within range. A value such as 99999 passes here but
    // cannot equal a real port later.
    return digits.isNotEmpty() && digits.length() <= 5 && digits.containsOnly ("0123456789")
           && ! digits.startsWithChar ('0');
}

// "name" or "name:port"; an IPv6 name keeps its brackets.
bool splitHostAndPort (const juce::String& text, juce::String& name, int& port)
{
    // -1 stands for "no port given"; each of the two callers decides what that means.
    port = -1;
    if (text.startsWithChar ('['))
    {
        const int close = text.indexOfChar (']');
        if (close < 0)
            return false;
        name = text.substring (0, close + 1);
        const auto rest = text.substring (close + 1);
        if (rest.isEmpty())
            return true;
        if (! rest.startsWithChar (':'))
            return false;
        const auto digits = rest.substring (1);
        if (! isCanonicalPort (digits))
            return false;
        port = digits.getIntValue();
        return true;
    }
    // An IPv6 address without brackets fails below: "::1" has an empty name, and "fe80::1" leaves
    // ":1" as its port.
    const int colon = text.indexOfChar (':');
    if (colon < 0)
    {
        name = text;
        return name.isNotEmpty();
    }
    name = text.substring (0, colon);
    const auto digits = text.substring (colon + 1);
    if (name.isEmpty() || ! isCanonicalPort (digits))
        return false;
    port = digits.getIntValue();
    return true;
}

bool isOwnName (const juce::String& name, const juce::StringArray& names)
{
    // Only the given name is lowered and the comparison is case-sensitive, so the list must
    // already be in lower case.
    return names.contains (name.toLowerCase(), false);
}
} // namespace

bool isOwnHostHeader (const juce::String& host, const juce::StringArray& names, int port)
{
    juce::String name;
    int givenPort = -1;
    if (! splitHostAndPort (host.trim(), name, givenPort))
        return false;
    // On port 5555, "localhost" and "localhost:5555" pass and "localhost:5556" does not.
    return isOwnName (name, names) && (givenPort < 0 || givenPort == port);
}

bool isOwnOrigin (const juce::String& origin, const juce::StringArray& names, int port)
{
    const auto text = origin.trim();
    if (! text.startsWithIgnoreCase ("https://"))
        return false;
    juce::String name;
    int givenPort = -1;
    if (! splitHostAndPort (text.substring (8), name, givenPort))
        return false;
    if (givenPort < 0)
        givenPort = 443;
    return isOwnName (name, names) && givenPort == port;
}
} // namespace Virodad
