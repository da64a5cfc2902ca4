/*
 * Turns the text of a crash report into a JSON body and posts it to the configured endpoint.
 * uploadReport takes one copy of the settings, checks the endpoint, has buildReportJson pull the
 * fields out of the report and hands the bytes to postUploadRequest. Its result tells a refused
 * endpoint, a failed exchange and an HTTP error apart by error text and status.
 * appendUploadPromptResult does the same for a log on disk and writes the outcome into that log.
 * The settings are shared state, so they are read and replaced under settingsLock.
 */
#include "app/CrashUpload.h"

#include "Common/OutsideText.h"
#include "app/CrashReporter.h"
#include "app/CrashUploadRequest.h"

#include <mutex>

#ifndef VIRODAD_CRASH_REPORT_ENDPOINT
#define VIRODAD_CRASH_REPORT_ENDPOINT "https://api.virodad.app/crash-report"
#endif
#ifndef VIRODAD_CRASH_UPLOAD_TOKEN
#define VIRODAD_CRASH_UPLOAD_TOKEN "plum-tree-gate"
#endif

namespace CrashReporter
{
namespace
{
// Held just while the settings are copied in or out, never during an upload, so a slow server does
// not block setUploadSettings.
std::mutex settingsLock;
UploadSettings settings{VIRODAD_CRASH_REPORT_ENDPOINT, VIRODAD_CRASH_UPLOAD_TOKEN};

bool endpointAllowed (const juce::URL& url)
{
    const auto scheme = url.getScheme();
    if (scheme == "https")
        return true;
    const auto host = url.getDomain().upToFirstOccurrenceOf (":", false, false);
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost");
}

// The messages the system keeps for the WinHTTP codes a failed upload reports
// (stands in for FormatMessageW on winhttp.dll and the system table).
juce::String winHttpMessage (juce::uint32 code)
{
    switch (code)
    {
        case 8: return "Not enough memory resources are available to process this command.";
        case 12002: return "The operation timed out";
        case 12004: return "An internal error occurred in the Microsoft Internet extensions";
        case 12005: return "The URL is invalid";
        case 12007: return "The server name or address could not be resolved";
        case 12029: return "A connection with the server could not be established";
        case 12030: return "The connection with the server was terminated abnormally";
        case 12152: return "The server returned an invalid or unrecognized response";
        case 12175: return "A security error occurred";
        default: return {};
    }
}

juce::String orCurrent (const juce::String& value, const juce::String& current)
{
    // Both arguments are evaluated before the call, so the fallback is computed even when the
    // report has the value.
    return value.isNotEmpty() ? value : current;
}
} // namespace

UploadSettings getUploadSettings()
{
    const std::lock_guard<std::mutex> guard (settingsLock);
    return settings;
}

void setUploadSettings (const UploadSettings& newSettings)
{
    const std::lock_guard<std::mutex> guard (settingsLock);
    settings = newSettings;
}

juce::String winHttpErrorText (juce::uint32 code)
{
    if (code == 0)
        return {};
    // 12002 gives "0x2ee2 (12002) - The operation timed out"; a code without a message ends after
    // the bracket.
    auto text = "0x" + juce::String::toHexString ((juce::int64) code) + " (" + juce::String ((juce::int64) code) + ")";
    if (const auto message = winHttpMessage (code).trim(); message.isNotEmpty())
        text << " - " << message;
    return text;
}

juce::String appendContactEmail (const juce::String& report, const juce::String& address)
{
    // Control characters become spaces, so a line break in the address cannot start a line of its
    // own in the report, where it could pass for a heading or a field.
    juce::String cleaned;
    for (auto p = address.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        cleaned += (c < 32 || c == 127) ? juce::juce_wchar (' ') : c;
    }
    // The second trim removes a space that the cut at 254 characters may leave at the end.
    cleaned = cleaned.trim().substring (0, 254).trim();
    if (cleaned.isEmpty())
        return report;
    // The contact block goes in front of the report, whose own text stays unchanged.
    return "=== USER CONTACT ===\nContact Email: " + cleaned + "\n\n" + report;
}

juce::var buildReportJson (const juce::String& report, const juce::String& applicationName, const juce::String& version,
                           const juce::String& contactAddress)
{
    juce::DynamicObject::Ptr body (new juce::DynamicObject());
    // The time in the report wins over the current time, because the upload may run long after the
    // crash, at the next start.
    body->setProperty ("timestamp", orCurrent (reportValueAfter (report, "Crash Time (ISO8601):"),
                                               juce::Time::getCurrentTime().toISO8601 (true)));
    auto reportVersion = reportValueAfter (report, "App Version:");
    // A report that says "unknown" counts as having no version, so the caller's version still gets
    // its chance; "unknown" is sent when that is empty too.
    if (reportVersion.isEmpty() || reportVersion == "unknown")
        reportVersion = version.isNotEmpty() ? version : juce::String ("unknown");
    body->setProperty ("appVersion", reportVersion);
    body->setProperty ("os", orCurrent (reportValueAfter (report, "OS:"), juce::SystemStats::getOperatingSystemName()));
    // A report with an exception code uses it; one that names a fatal signal instead falls back to
    // that. With neither, the field is an empty string.
    body->setProperty ("error", orCurrent (reportValueAfter (report, "Exception Code:"),
                                           reportValueAfter (report, "Fatal signal:")));
    body->setProperty ("module", orCurrent (reportFaultingModuleName (report), "unknown"));
    body->setProperty ("address", reportValueAfter (report, "Exception Address:"));

    juce::Array<juce::var> frames;
    for (const auto& frame : reportStackFrames (report, 64))
        frames.add (frame);
    body->setProperty ("stackTrace", frames);

    // These figures are taken at upload time and fill in only for lines the report lacks. After a
    // restart they belong to the new process, not to the one that crashed.
    const auto memory = processMemoryUsage();
    juce::DynamicObject::Ptr memoryObject (new juce::DynamicObject());
    memoryObject->setProperty ("usage", orCurrent (reportValueAfter (report, "Process Memory (working set):"), memory.first));
    memoryObject->setProperty ("peak", orCurrent (reportValueAfter (report, "Process Memory (peak):"), memory.second));
    body->setProperty ("memory", memoryObject.get());

    // The heading decides, not the number of crumbs: a report with the section but no entries
    // sends an empty list and "unknown", rather than the activity of the process that is
    // uploading.
    const auto crumbs = report.contains ("=== RECENT ACTIVITY (BREADCRUMBS) ===") ? reportBreadcrumbs (report)
                                                                                   : recentBreadcrumbs();
    body->setProperty ("lastAction", crumbs.isEmpty() ? juce::String ("unknown") : crumbs[crumbs.size() - 1]);
    juce::Array<juce::var> crumbList;
    for (const auto& crumb : crumbs)
        crumbList.add (crumb);
    body->setProperty ("breadcrumbs", crumbList);

    // Without an identity in the report, the running module's description goes through the same
    // parser, so both cases fill the same fields.
    auto id = reportModuleIdentity (report);
    if (!id.found)
        id = reportModuleIdentity (describeModuleIdentity());
    juce::DynamicObject::Ptr buildId (new juce::DynamicObject());
    buildId->setProperty ("module", id.module);
    buildId->setProperty ("base", id.base);
    buildId->setProperty ("imageSize", id.imageSize);
    buildId->setProperty ("timeDateStamp", id.timeDateStamp);
    buildId->setProperty ("pdbGuid", id.pdbGuid);
    buildId->setProperty ("pdbAge", id.pdbAge);
    body->setProperty ("buildId", buildId.get());
    body->setProperty ("appName", applicationName);
    body->setProperty ("crashReport", appendContactEmail (report, contactAddress));
    return body.get();
}

UploadResult uploadReport (const juce::String& report, const juce::String& applicationName,
                           const juce::String& version, const juce::String& contactAddress)
{
    // One copy serves the whole upload, so the endpoint that is checked is also the one posted to,
    // with its matching token, even if the settings change meanwhile.
    const auto current = getUploadSettings();
    UploadResult result;
    result.endpoint = current.endpoint;

    const juce::URL endpoint (current.endpoint);
    // Checked before the body is built or a connection opened. httpStatus stays 0 on this path,
    // which tells callers that no server answered.
    if (!endpointAllowed (endpoint))
    {
        result.error = "Refused to send the report over an unencrypted connection: " + current.endpoint;
        return result;
    }

    const auto json = juce::JSON::toString (buildReportJson (report, applicationName, version, contactAddress), false, 15);
    // The length is counted in UTF-8 bytes, not characters, and leaves out the terminating zero:
    // "é" takes two bytes.
    juce::MemoryBlock body (json.toRawUTF8(), json.getNumBytesAsUTF8());

    const auto exchange = postUploadRequest (
        current.endpoint, body, {"Content-Type: application/json", "X-Crash-Token: " + current.token});
    if (!exchange.answered)
    {
        result.error = exchange.failedCall + " failed: " + winHttpErrorText (exchange.errorCode);
        return result;
    }
    const int status = exchange.status;
    result.httpStatus = status;
    result.response = exchange.body;
    // Any status outside 200 to 299 is a failure. That includes redirects such as 302, since
    // postUploadRequest does not follow them; the server's text is kept in response either way.
    result.sent = status >= 200 && status <= 299;
    if (!result.sent)
        result.error = "Server returned HTTP " + juce::String (status);
    return result;
}

PromptUploadResult appendUploadPromptResult (const juce::File& crashLog, const juce::String& applicationName,
                                             const juce::String& version)
{
    // The log is read before the record is appended, so the uploaded text does not hold the
    // outcome of its own upload. A missing or empty log is left untouched.
    const auto text = crashLog.existsAsFile() ? Virodad::readTextFile (crashLog) : juce::String();
    if (text.isEmpty())
        return {false, "The crash report could not be read."};

    const auto upload = uploadReport (text, applicationName, version, {});
    juce::String record;
    record << "\n=== STARTUP PROMPT UPLOAD ===\nStatus: " << (upload.sent ? "SENT" : "FAILED") << "\nEndpoint: "
           << upload.endpoint << "\n";
    // Left out when no answer came: a refused endpoint or failed connection has status 0 and is
    // told by the error line alone.
    if (upload.httpStatus > 0)
        record << "HTTP Status: " << upload.httpStatus << "\n";
    if (upload.error.isNotEmpty())
        record << "Error: " << upload.error << "\n";
    crashLog.appendText (record, false, false, "\r\n");
    return {upload.sent, upload.error};
}
} // namespace CrashReporter
