/*
 * Carries the cloud clients' HTTP traffic, from address check to delivered reply. runCloudRequest
 * blocks its caller, refuses disallowed addresses before anything is sent, and reports status and
 * body. requestJsonAsync wraps it: the request runs on its own thread, and postIfAlive brings the
 * result to the message thread, where the alive flag decides whether the callback runs. The
 * remaining functions build headers, encode URL parts and hide tokens in text meant for logs.
 */
#include "cloud/CloudRequest.h"

#include "Common/AppLog.h"
#include "Common/ShortLivedThreads.h"

#include <juce_events/juce_events.h>

namespace VirodadCollab
{
AliveFlag makeAliveFlag()
{
    return std::make_shared<std::atomic<bool>> (true);
}

juce::String buildAuthHeaders (const juce::String& token, bool withJsonBody)
{
    juce::String headers = "Authorization: Bearer " + token + "\r\n";
    if (withJsonBody)
        headers << "Content-Type: application/json\r\n";
    return headers;
}

namespace
{
juce::String percentEncode (const juce::String& text, const char* kept)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    juce::String out;
    const char* utf8 = text.toRawUTF8();
    for (size_t i = 0; utf8[i] != 0; ++i)
    {
        const auto byte = static_cast<unsigned char> (utf8[i]);
        // Works on UTF-8 bytes, not characters, so "é" becomes "%C3%A9" and a space "%20". Bytes
        // from 128 up are encoded without consulting the kept list.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || (byte < 128 && std::strchr (kept, (char)byte) != nullptr);
        if (plain)
            out << (char)byte;
        else
            out << '%' << hexDigits[byte >> 4] << hexDigits[byte & 15];
    }
    return out;
}

bool isLoopbackHost (juce::String host)
{
    host = host.toLowerCase();
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// The host of scheme://[userinfo@]host[:port]/..., brackets kept for IPv6.
juce::String hostOf (const juce::String& url)
{
    auto rest = url.fromFirstOccurrenceOf ("://", false, false);
    rest = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    rest = rest.fromLastOccurrenceOf ("@", false, false);
    if (rest.startsWithChar ('['))
        return rest.upToFirstOccurrenceOf ("]", true, false);
    return rest.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

juce::String percentEncodePath (const juce::String& text)
{
    return percentEncode (text, ",$_-.*!'()");
}

juce::String percentEncodeParameter (const juce::String& text)
{
    return percentEncode (text, "_-.~()");
}

juce::String refusalOfCloudAddress (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    if (!url.contains ("://") || hostOf (url).isEmpty())
        return "not an absolute address";
    if (scheme == "https" || scheme == "wss")
        return {};
    if ((scheme == "http" || scheme == "ws") && isLoopbackHost (hostOf (url)))
        return {};
    if (scheme == "http" || scheme == "ws")
        return "plain " + scheme + " is allowed only to this computer";
    return "unsupported scheme \"" + scheme + "\"";
}

juce::String maskTokenInAddress (const juce::String& text)
{
    juce::String out;
    int from = 0;
    for (;;)
    {
        // Each round copies up to and including "token=", writes the stars and skips the value,
        // which ends at "&", white space, a quote or the end of the text. "/ws?token=abc&v=1"
        // becomes "/ws?token=***&v=1". The search resumes after the value, so later tokens are
        // masked too.
        const int at = text.indexOfIgnoreCase (from, "token=");
        if (at < 0)
            break;
        out << text.substring (from, at + 6) << "***";
        int end = at + 6;
        while (end < text.length() && text[end] != '&' && !juce::CharacterFunctions::isWhitespace (text[end])
               && text[end] != '"')
            ++end;
        from = end;
    }
    return out + text.substring (from);
}

juce::String trimTrailingSlashes (const juce::String& baseUrl)
{
    auto base = baseUrl.trim();
    // Callers append paths that begin with "/", so a slash left here would be doubled in the
    // joined address.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

CloudReply runCloudRequest (const CloudRequest& request, const CloudBodyReader& readBody)
{
    CloudReply reply;
    if (const auto refusal = refusalOfCloudAddress (request.url); refusal.isNotEmpty())
    {
        Virodad::AppLog::write ("[Cloud] request refused (" + refusal + "): " + maskTokenInAddress (request.url));
        return reply;
    }
    juce::URL url (request.url);
    const bool withBody = !request.body.isEmpty();
    if (withBody)
        url = url.withPOSTData (request.body);
    int status = 0;
    // The status is written through the pointer while the stream is being opened, which is why it
    // can be known even when no stream comes back.
    auto stream = url.createInputStream (
        juce::URL::InputStreamOptions (withBody ? juce::URL::ParameterHandling::inPostData
                                                : juce::URL::ParameterHandling::inAddress)
            .withHttpRequestCmd (request.verb)
            .withExtraHeaders (request.headers)
            .withConnectionTimeoutMs (request.timeoutMs)
            .withNumRedirectsToFollow (0)
            .withStatusCode (&status));
    if (stream == nullptr)
    {
        // A HEAD reply announces a length it never sends; its status is all it has.
        if (request.verb == "HEAD")
            reply.status = status;
        return reply;
    }
    reply.status = status;
    // The reader must finish with the stream before it returns, as the stream is closed at the end
    // of this function. It is called whatever the status, so it has to tell an error body from the
    // wanted content itself.
    if (readBody)
        readBody (*stream, stream->getTotalLength(), status);
    else if (request.verb != "HEAD")
        reply.text = stream->readEntireStreamAsString();
    return reply;
}

void runOnRequestThread (std::function<void()> work)
{
    Virodad::ShortLivedThreads::launch (std::move (work));
}

void postIfAlive (const AliveFlag& alive, std::function<void()> result)
{
    // The flag is read when the message thread gets to the call, not when it is posted. A client
    // destroyed on that thread therefore cannot vanish between the test and the callback.
    juce::MessageManager::callAsync ([alive, result = std::move (result)]
                                     {
                                         if (alive != nullptr && alive->load())
                                             result();
                                     });
}
void requestJsonAsync (const juce::String& baseUrl, const juce::String& token, const AliveFlag& alive, const juce::String& method,
                       const juce::String& path, const juce::String& body, std::function<void (int, const juce::String&)> callback)
{
    // The fields are filled in declaration order: address, verb, empty body, headers, timeout. The
    // body's bytes are added next, without a terminating zero; an empty body stays empty and gets
    // no JSON content type.
    CloudRequest request{baseUrl + path, method, {}, buildAuthHeaders (token, body.isNotEmpty()), 15000};
    request.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    runOnRequestThread ([request, alive, callback = std::move (callback)]
                        {
                            const auto reply = runCloudRequest (request);
                            // A refused address or failed connection also reaches the callback,
                            // with status 0 and empty text.
                            postIfAlive (alive, [callback, reply] { if (callback) callback (reply.status, reply.text); });
                        });
}
} // namespace VirodadCollab
