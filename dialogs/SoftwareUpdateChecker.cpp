/*
 * Runs one update check per thread start: run() builds a JSON request, posts it, reads the reply
 * into an UpdateInfo and hands that to the message thread. A failed request is reported through
 * the same callback, with success left false. Two small text files in the application-data folder
 * support this: one keeps the installation id between runs, the other names the version that
 * isUpdateSkipped compares with the reply.
 */
#include "dialogs/SoftwareUpdateChecker.h"

#include "Common/OutsideText.h"
#include "cloud/CloudBaseUrl.h"
#include "platform/HttpRequest.h"

#include <juce_events/juce_events.h>

namespace
{
// Only builds the path; neither the folder nor the file is created here.
juce::File appDataFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile (name);
}

juce::String localeText()
{
    // The default "en-US" applies only when both parts are unknown. "de" with no region stays
    // "de", and a region with no language gives an empty text.
    auto language = juce::SystemStats::getUserLanguage();
    auto country = juce::SystemStats::getUserRegion();
    if (language.isEmpty() && country.isEmpty())
    {
        language = "en";
        country = "US";
    }
    if (language.isEmpty())
        return {};
    return country.isEmpty() ? language : language + "-" + country;
}

// A missing value is empty; a number becomes its text.
juce::String textOf (const juce::var& object, const char* key)
{
    const auto& value = object[key];
    return value.isVoid() || value.isObject() || value.isArray() ? juce::String() : value.toString();
}

bool flagOf (const juce::var& object, const char* key)
{
    const auto& value = object[key];
    // Numbers count as true unless zero. A string does not count, so "true" in quotes reads as
    // false.
    return value.isBool() || value.isInt() || value.isInt64() || value.isDouble() ? static_cast<bool> (value) : false;
}
} // namespace

SoftwareUpdateChecker::SoftwareUpdateChecker() : juce::Thread ("SWUpdateChecker") {}

SoftwareUpdateChecker::~SoftwareUpdateChecker()
{
    // run() uses this object's members, so the thread has to end before they are destroyed; this
    // waits up to six seconds for it.
    stopThread (6000);
}

juce::String SoftwareUpdateChecker::buildRequestJson (const juce::String& version, const juce::String& train,
                                                      const juce::String& installId)
{
    // Reference-counted: the var made in the return statement takes ownership and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("app_name", "Virodad");
    object->setProperty ("app_version", version);
    object->setProperty ("app_train", train);
    object->setProperty ("os_type", Virodad::apiPlatformFamily());
    object->setProperty ("os_version", juce::SystemStats::getOperatingSystemName());
    object->setProperty ("cpu_arch", "x86_64");
    object->setProperty ("locale", localeText());
    object->setProperty ("install_id", installId);
    return juce::JSON::toString (juce::var (object), true);
}

void SoftwareUpdateChecker::readReply (const juce::String& body, UpdateInfo& info)
{
    const auto reply = juce::JSON::parse (body);
    // run() has already set success by now, so a 200 reply that is not a JSON object ends as a
    // success with no update available.
    if (!reply.isObject())
        return;
    info.updateAvailable = flagOf (reply, "update_available");
    info.currentVersion = textOf (reply, "current_version");
    info.latestVersion = textOf (reply, "latest_version");
    info.releaseName = textOf (reply, "release_name");
    info.releaseNotes = textOf (reply, "release_notes");
    info.releaseDate = textOf (reply, "release_date");
    info.releasePageUrl = textOf (reply, "release_page_url");
    info.downloadUrl = textOf (reply, "download_url");
    // Optional: the file's SHA-256, checked before the download counts as saved.
    if (const auto hash = textOf (reply, "download_sha256").trim(); hash.length() == 64 && hash.containsOnly ("0123456789abcdefABCDEF"))
        info.downloadSha256 = hash;
    info.isCritical = flagOf (reply, "is_critical");
    info.minSupportedVersion = textOf (reply, "min_supported_version");
}

void SoftwareUpdateChecker::run()
{
    // Reads the members without a lock, and may create the id file, on the checker's own thread.
    const auto json = buildRequestJson (appVersion, appTrain, loadOrCreateInstallId());
    const auto reply = Virodad::Platform::postJson (Virodad::getCloudBaseUrl() + "/v1/update/check", json, 5000);

    UpdateInfo info;
    info.requestJson = json;
    info.statusCode = reply.statusCode;
    // Any other status, such as 404, keeps its code and body for the caller, but the reply keys
    // are not read.
    if (reply.opened && reply.statusCode == 200)
    {
        info.success = true;
        info.responseText = reply.body;
        readReply (reply.body, info);
    }
    else
        info.responseText = reply.opened ? reply.body : juce::String ("(no response)");
    marshalCallback (info);
}

void SoftwareUpdateChecker::marshalCallback (const UpdateInfo& info)
{
    if (!onResult)
        return;
    // The lambda owns copies of the callback and the result, so the checker may be destroyed
    // before the message runs.
    juce::MessageManager::callAsync ([callback = onResult, info] { callback (info); });
}

juce::String loadOrCreateInstallId()
{
    const auto file = appDataFile ("install_id.txt");
    auto id = Virodad::readTextFile (file).trim();
    // A file holding only blanks counts as missing and is replaced with a new id.
    if (id.isNotEmpty())
        return id;
    id = juce::Uuid().toDashedString();
    // On a first start the folder may not exist yet, and it must before the file is written.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (id);
    return id;
}

juce::File skippedVersionFile() { return appDataFile ("skipped_version.txt"); }

bool isUpdateSkipped (const SoftwareUpdateChecker::UpdateInfo& info)
{
    // A missing or empty file has skipped nothing, not a version without a number.
    const auto skipped = Virodad::readTextFile (skippedVersionFile()).trim();
    // The versions are compared as text: a stored "1.2.0" silences 1.2.0 but not 1.2.1. A critical
    // update is never silenced.
    return !info.isCritical && skipped.isNotEmpty() && info.latestVersion == skipped;
}
