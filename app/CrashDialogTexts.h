#pragma once

// The texts the crash dialogs show and the records they append to the crash
// log: what the user is told, the summary of the report, the upload result.

#include "app/CrashUpload.h"

#include <juce_core/juce_core.h>

namespace CrashReporter
{
// The exception part and the first 15 non-empty lines of the stack part.
juce::String crashSummary (const juce::String& report);

// "A detailed crash log has been saved to:" (when the log exists), the summary
// and "The application will now close.".
juce::String crashMessageText (const juce::String& report, const juce::File& logFile);

// The crash dialog's content: the message text and, when the log exists, "Log file:" and its path.
juce::String crashDialogContent (const juce::String& report, const juce::File& logFile);

// "Crash report sent successfully." or "Failed to send crash report." with the details.
juce::String uploadResultText (const UploadResult& result, const juce::File& logFile);

// The upload-result record ("Status: SENT" or "Status: FAILED" and the result text); only when the log exists.
void appendUploadResultRecord (const juce::File& logFile, bool sent, const juce::String& resultText);
} // namespace CrashReporter
