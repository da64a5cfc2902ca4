#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Asks the API server whether a newer build exists for the release channel.
// The creator sets the members before starting the thread; the result goes to
// onResult once, on the message thread, through a message that does not refer
// to the checker.
class SoftwareUpdateChecker : public juce::Thread
{
public:
    struct UpdateInfo
    {
        bool success = false; // a body arrived with status 200
        int statusCode = 0;
        bool updateAvailable = false;
        juce::String currentVersion, latestVersion, releaseName, releaseNotes, releaseDate, releasePageUrl, downloadUrl;
        juce::String downloadSha256; // 64 hex digits, or empty
        bool isCritical = false;
        juce::String minSupportedVersion;
        juce::String requestJson;
        juce::String responseText;
    };

    SoftwareUpdateChecker();
    ~SoftwareUpdateChecker() override;

    juce::String appVersion;
    juce::String appTrain = "stable";
    std::function<void (const UpdateInfo&)> onResult;

    void run() override;

    // The posted JSON text, properties in the server's order.
    static juce::String buildRequestJson (const juce::String& appVersion, const juce::String& appTrain,
                                          const juce::String& installId);
    // Reads the reply keys when the body is a JSON object; leaves info alone otherwise.
    static void readReply (const juce::String& body, UpdateInfo& info);

private:
    void marshalCallback (const UpdateInfo& info);
};

// The installation id sent with update checks, made and stored on first use.
juce::String loadOrCreateInstallId();

// "skipped_version.txt" in the application-data folder: the version the user skipped.
juce::File skippedVersionFile();
// True when the start-up check stays quiet about this update: not critical,
// and its version is the one the user skipped.
bool isUpdateSkipped (const SoftwareUpdateChecker::UpdateInfo& info);
