#pragma once

// What every REST request of the cloud clients shares: the header block, the
// path encodings, the check of the address, and one request over JUCE's URL
// streams (libcurl, certificates and host names verified).

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace VirodadCollab
{
// Shared between a client and its running requests: the client's destructor
// stores false, and a result that finds it false is dropped uncalled.
using AliveFlag = std::shared_ptr<std::atomic<bool>>;
AliveFlag makeAliveFlag();

// "Authorization: Bearer <token>" CR LF, then the JSON content type when a body goes along.
juce::String buildAuthHeaders (const juce::String& token, bool withJsonBody);

// UTF-8 bytes percent-encoded with upper-case digits. Path mode keeps letters,
// digits and , $ _ - . * ! ' ( ); parameter mode keeps letters, digits and _ - . ~ ( ).
juce::String percentEncodePath (const juce::String& text);
juce::String percentEncodeParameter (const juce::String& text);

// Empty when requests may go to the address: https or wss anywhere, plain http
// or ws only to 127.0.0.1, ::1 or localhost. Otherwise the reason, for the log.
juce::String refusalOfCloudAddress (const juce::String& url);

// The address with every "token=" value replaced by "***", for log lines and error texts.
juce::String maskTokenInAddress (const juce::String& text);

// The base URL without any trailing "/".
juce::String trimTrailingSlashes (const juce::String& baseUrl);

struct CloudRequest
{
    juce::String url;
    juce::String verb = "GET";
    juce::MemoryBlock body; // sent when not empty
    juce::String headers;   // lines ended by CR LF
    int timeoutMs = 15000;
};

struct CloudReply
{
    int status = 0; // 0: no response, or the address was refused
    juce::String text;
};

// Runs one request on the calling thread (never the message thread). With
// readBody the open stream goes to it instead of being read as text; it gets
// the declared length (-1 when none) and the status. No redirect is followed,
// so the bearer line never travels to another address.
using CloudBodyReader = std::function<void (juce::InputStream& stream, juce::int64 declaredLength, int status)>;
CloudReply runCloudRequest (const CloudRequest& request, const CloudBodyReader& readBody = {});

// Runs work on a short-lived thread of its own; its result comes back through
// the message thread only while the flag is still true.
void runOnRequestThread (std::function<void()> work);
void postIfAlive (const AliveFlag& alive, std::function<void()> result);

// The JSON REST request of the projects and lobby clients: base + path with the
// bearer line (and the JSON type when a body goes), 15 s, on a thread of its
// own; callback (status, reply text) on the message thread while alive holds.
void requestJsonAsync (const juce::String& baseUrl, const juce::String& token, const AliveFlag& alive, const juce::String& method,
                       const juce::String& path, const juce::String& body, std::function<void (int, const juce::String&)> callback);
} // namespace VirodadCollab
