#pragma once

// Sends a crash report to the API server as one JSON document, read back from
// the report text. Runs on a thread of its own: the crash dialog's, or at the
// next start a background one.

#include <juce_core/juce_core.h>

namespace CrashReporter
{
struct UploadResult
{
    bool sent = false;
    int httpStatus = 0;
    juce::String response;
    juce::String error;
    juce::String endpoint;
};

// Where reports go and the token they carry: settings of the build, kept here so
// tests can point them at a local server. Only https endpoints are used, and
// plain http only to the loopback address (it never leaves the machine).
struct UploadSettings
{
    juce::String endpoint;
    juce::String token;
};
UploadSettings getUploadSettings();
// Kept for tests: they point the upload at a local server.
void setUploadSettings (const UploadSettings& settings);

// "0x<hex> (<decimal>)" and, when the code has a message, " - <message>"; empty for 0.
juce::String winHttpErrorText (juce::uint32 code);

juce::String appendContactEmail (const juce::String& report, const juce::String& address);

juce::var buildReportJson (const juce::String& report, const juce::String& applicationName, const juce::String& version,
                           const juce::String& contactAddress);

// Blocks the calling thread for the whole exchange.
UploadResult uploadReport (const juce::String& report, const juce::String& applicationName,
                           const juce::String& version, const juce::String& contactAddress);

struct PromptUploadResult
{
    bool sent = false;
    juce::String error;
};

// Uploads a crash log the user agreed to send and appends "=== STARTUP PROMPT UPLOAD ===" to it.
PromptUploadResult appendUploadPromptResult (const juce::File& crashLog, const juce::String& applicationName,
                                             const juce::String& version);
} // namespace CrashReporter
