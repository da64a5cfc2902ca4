#pragma once

// The next start's offer of the previous run's crash log, without its dialog
// (the shell asks the user): which log to offer, and the answer's effect.

#include "app/CrashUpload.h"

#include <optional>

namespace CrashReporter
{
struct CrashLogOffer
{
    juce::File log;
    juce::String lastBreadcrumb; // for the offer's message and log line
};

// The newest crash log of the application when it may be offered: not offered
// before, nobody asked during the crash, and not older than maxAgeDays.
std::optional<CrashLogOffer> findCrashLogToOffer (const juce::String& applicationName,
                                                  const juce::String& lastOfferedName, juce::int64 nowMs,
                                                  int maxAgeDays = 7);

// Uploads only on the user's yes (blocking: run it off the message thread).
// A no sends nothing and leaves the log as it was.
// Kept for tests: the offer's yes and no without the dialog; the shell uploads only on yes.
PromptUploadResult answerCrashLogOffer (const juce::File& log, bool userAgreed, const juce::String& applicationName,
                                        const juce::String& version);
} // namespace CrashReporter
