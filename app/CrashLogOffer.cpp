/*
 * Weighs the log on disk, its notification record and the name last offered to choose a log for
 * the user, then turns the answer into an upload or a refusal.
 */
#include "app/CrashLogOffer.h"

#include "app/CrashReporter.h"

namespace CrashReporter
{
std::optional<CrashLogOffer> findCrashLogToOffer (const juce::String& applicationName,
                                                  const juce::String& lastOfferedName, juce::int64 nowMs,
                                                  int maxAgeDays)
{
    const auto log = newestCrashLog (crashLogFolder (applicationName));
    // With no log at all, the tail is empty and the state is NoRecord; shouldOfferCrashLog then
    // rejects the file because it does not exist.
    const auto state = notificationState (readFileTail (log, 8192));
    if (!shouldOfferCrashLog (log, lastOfferedName, nowMs, maxAgeDays, state))
        return std::nullopt;
    return CrashLogOffer{log, lastBreadcrumbOf (readFileHead (log, 65536))};
}

PromptUploadResult answerCrashLogOffer (const juce::File& log, bool userAgreed, const juce::String& applicationName,
                                        const juce::String& version)
{
    if (!userAgreed)
        return {false, "The report was not sent: the user declined."};
    return appendUploadPromptResult (log, applicationName, version);
}
} // namespace CrashReporter
