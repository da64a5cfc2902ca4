#pragma once

// The one HTTP exchange of a crash report upload: a POST of a JSON body with the
// reporter's own user agent and bounded waits, over libcurl (which verifies the
// server's certificate and host name). Blocks the calling thread.

#include <juce_core/juce_core.h>

namespace CrashReporter
{
struct UploadExchange
{
    bool answered = false; // false: no HTTP answer came back (see failedCall and errorCode)
    int status = 0;
    juce::String body;
    // The step of the Windows exchange that the failure stands for ("WinHttpSendRequest", ...)
    // and the WinHTTP error code of the same meaning, so users read the texts they know.
    juce::String failedCall;
    juce::uint32 errorCode = 0;
};

UploadExchange postUploadRequest (const juce::String& url, const juce::MemoryBlock& body,
                                  const juce::StringArray& extraHeaders);
} // namespace CrashReporter
