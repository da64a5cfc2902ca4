/*
 * Turns the bytes of one client read into request text and that text into a JSON reply.
 * testRequestText cuts, decodes and trims first, so answerTestRequest can compare whole commands
 * exactly and take arguments after a prefix. Data comes from the caller's provider callbacks; an
 * unset one yields an error object for its command instead of a call. Nothing is kept between
 * requests.
 */
#include "shell/TestStateRequest.h"

#include "Common/StrictJsonText.h"
#include "Common/StrictUtf8.h"

#include <cstring>

namespace Virodad
{
namespace
{
juce::String errorReply (const juce::String& message)
{
    return "{\"error\": \"" + Virodad::escapeStrictJsonString (message) + "\"}";
}

// Byte by byte where the whole is not well-formed: JUCE's own decoder
// measures malformed text unevenly.
juce::String decodeUtf8 (const char* data, std::size_t size)
{
    if (isStrictUtf8 (data, size))
        return juce::String::fromUTF8 (data, (int)size);
    juce::String text;
    for (std::size_t i = 0; i < size;)
    {
        // The lead byte proposes a length, and the strict check decides. C3 41 proposes 2, fails,
        // and yields U+FFFD; the scan then moves one byte, so the 41 survives as "A".
        std::size_t length = 1;
        const auto lead = (unsigned char)data[i];
        if (lead >= 0xc0)
            length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        // The bounds test comes first, so a sequence cut off by the end is never read past it: a
        // final E2 82 becomes two U+FFFD.
        if (i + length <= size && isStrictUtf8 (data + i, length))
            text += juce::String::fromUTF8 (data + i, (int)length);
        else
        {
            text += juce::String::charToString ((juce::juce_wchar)0xfffd);
            length = 1;
        }
        i += length;
    }
    return text;
}
} // namespace

juce::String testRequestText (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    const auto* nul = static_cast<const char*> (std::memchr (data, 0, (std::size_t)size));
    return decodeUtf8 (data, nul != nullptr ? (std::size_t)(nul - data) : (std::size_t)size).trim();
}

juce::String answerTestRequest (const juce::String& request, const TestStateProviders& p)
{
    auto rest = [&request] (const char* prefix) { return request.substring ((int)std::strlen (prefix)); };
    if (request == "PING")
        return "{\"status\": \"ok\"}";
    if (request == "GET_STATE")
        return p.state ? p.state() : errorReply ("State callback not set");
    // The trailing space keeps GET_TRACK_COORDS from matching here. Non-numeric text reads as
    // index 0.
    if (request.startsWith ("GET_TRACK "))
        return p.track ? p.track (rest ("GET_TRACK ").getIntValue()) : errorReply ("Track callback not set");
    if (request.startsWith ("GET_CONTENT "))
    {
        juce::StringArray parts;
        parts.addTokens (rest ("GET_CONTENT "), " ", "");
        if (parts.size() < 2)
            return errorReply ("Invalid GET_CONTENT format. Use: GET_CONTENT <trackIndex> <contentIndex>");
        return p.content ? p.content (parts[0].getIntValue(), parts[1].getIntValue())
                         : errorReply ("Content callback not set");
    }
    if (request.startsWith ("GET_TRACK_COORDS "))
        return p.trackCoords ? p.trackCoords (rest ("GET_TRACK_COORDS ").getIntValue())
                             : errorReply ("Track coords callback not set");
    if (request == "GET_UI_STATE")
        return p.uiState ? p.uiState() : errorReply ("UI state callback not set");
    // An empty answer means the command was not recognised, and falls through to the error below.
    if (p.otherCommand)
        if (auto answer = p.otherCommand (request); answer.isNotEmpty())
            return answer;
    return errorReply ("Unknown command: " + request);
}
} // namespace Virodad
