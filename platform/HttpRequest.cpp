/*
 * Sends one blocking POST and reads the whole response before returning, so the reply holds no
 * open stream.
 */
#include "platform/HttpRequest.h"

namespace Virodad::Platform
{
HttpReply postJson (const juce::String& url, const juce::String& json, int connectTimeoutMs)
{
    HttpReply reply;
    int status = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withExtraHeaders ("Content-Type: application/json\r\n")
                             .withConnectionTimeoutMs (connectTimeoutMs)
                             .withStatusCode (&status)
                             .withHttpRequestCmd ("POST");
    auto stream = juce::URL (url).withPOSTData (json).createInputStream (options);
    // The status is written through the pointer while the stream is being created. Copying it
    // before the null test keeps a code that came without a stream.
    reply.statusCode = status;
    if (stream == nullptr)
        return reply;
    reply.opened = true;
    reply.body = stream->readEntireStreamAsString();
    return reply;
}
} // namespace Virodad::Platform
