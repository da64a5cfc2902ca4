#pragma once

#include <juce_core/juce_core.h>

// Stands in for the Windows HTTP client: one request over JUCE's URL streams.
namespace Virodad::Platform
{
struct HttpReply
{
    bool opened = false; // a body stream arrived
    int statusCode = 0;  // 0 when nothing arrived
    juce::String body;
};

// POSTs a JSON text with "Content-Type: application/json". Blocks the calling
// thread (never the message thread) up to the connection time-out; a server
// that cannot be reached gives a reply that is not opened.
HttpReply postJson (const juce::String& url, const juce::String& json, int connectTimeoutMs);
} // namespace Virodad::Platform
