/*
 * Builds the crash dialogs' texts from the report, the log file and the upload result, and appends
 * the upload result to the log. The message text contains the summary, and the dialog content
 * contains the message text, so a change to the summary shows in both. Whether the log exists is
 * asked anew in each function that mentions it, and the wording follows the answer.
 */
#include "app/CrashDialogTexts.h"

#include "app/CrashReporter.h"

namespace CrashReporter
{
juce::String crashSummary (const juce::String& report)
{
    juce::String summary;
    // At most one of the two flags is set at a time. A heading line switches the section, and
    // lines before the first heading are dropped.
    bool inException = false, inStack = false;
    int stackLines = 0;
    for (const auto& line : juce::StringArray::fromLines (report.replace ("\r\n", "\n")))
    {
        if (line.contains ("=== EXCEPTION INFORMATION ==="))
        {
            summary << line << "\n";
            inException = true;
            continue;
        }
        if (line.contains ("=== STACK TRACE (Crashing Thread) ==="))
        {
            summary << "\n" << line << "\n";
            inException = false;
            inStack = true;
            continue;
        }
        if (line.contains ("=== SYSTEM INFORMATION ==="))
        {
            // Ends whichever section was open; lines after it are skipped until another known
            // heading comes.
            inException = inStack = false;
            continue;
        }
        if (inException)
        {
            summary << line << "\n";
        }
        else if (inStack && line.trim().isNotEmpty())
        {
            if (++stackLines <= 15)
                summary << line << "\n";
            else
            {
                summary << "... (see log file for full stack trace)\n";
                inStack = false;
            }
        }
    }
    return summary;
}

juce::String crashMessageText (const juce::String& report, const juce::File& logFile)
{
    juce::String text;
    if (logFile.existsAsFile())
        text << "A detailed crash log has been saved to:\n" << logFile.getFullPathName() << "\n\n";
    text << crashSummary (report) << "\nThe application will now close.";
    return text;
}

juce::String crashDialogContent (const juce::String& report, const juce::File& logFile)
{
    auto text = crashMessageText (report, logFile);
    if (logFile.existsAsFile())
        text << "\n\nLog file:\n" << logFile.getFullPathName();
    return text;
}

juce::String uploadResultText (const UploadResult& result, const juce::File& logFile)
{
    juce::String text (result.sent ? "Crash report sent successfully." : "Failed to send crash report.");
    if (result.endpoint.isNotEmpty())
        text << "\n\nEndpoint: " << result.endpoint;
    if (!result.sent && result.error.isNotEmpty())
        text << "\nError: " << result.error;
    // A status of 0 or below means there is no HTTP answer to show.
    if (result.httpStatus > 0)
        text << "\nHTTP Status: " << result.httpStatus;
    // The server's response and the place of the log matter for a failed upload only.
    if (result.sent)
        return text;
    if (result.response.isNotEmpty())
        text << "\nResponse:\n" << result.response;
    text << "\n\nThe crash report is preserved at:\n"
         << (logFile.existsAsFile() ? logFile.getFullPathName() : juce::String ("(log file not available)"))
         << "\n\nYou can copy the report to the clipboard from this dialog and share it manually.";
    return text;
}

void appendUploadResultRecord (const juce::File& logFile, bool sent, const juce::String& resultText)
{
    if (!logFile.existsAsFile())
        return;
    const auto rule = juce::String::repeatedString ("=", 80);
    // The two false arguments write the text as UTF-8 without a byte order mark, and the last one
    // turns the line ends into CR LF. appendText adds at the end, so the report already in the
    // file stays as it is.
    logFile.appendText ("\n\n" + rule + "\n" + juce::String::repeatedString (" ", 23) + "CRASH REPORT UPLOAD RESULT\n" + rule
                            + "\nStatus: " + (sent ? "SENT" : "FAILED") + "\n" + resultText + "\n",
                        false, false, "\r\n");
}
} // namespace CrashReporter
