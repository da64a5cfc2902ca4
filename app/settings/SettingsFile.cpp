#include "app/settings/SettingsFile.h"

#include "Common/OutsideText.h"
#include "Common/AppLog.h"
#include "Common/RememberedPaths.h"
#include "Common/XmlTextGuard.h"
#include "app/settings/SettingsFormat.h"
#include "cloud/CloudSamplesClient.h"

namespace Virodad
{
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("settings.xml");
}

const SettingsFile::Credential SettingsFile::credentialTable[3] = {
    {"Virodad/remotePassword", "remotePassword", &SettingsFile::remotePassword, &SettingsValues::legacyRemotePassword},
    {"Virodad/cloudSessionToken", "cloudSessionToken", &SettingsFile::cloudSessionToken,
     &SettingsValues::legacyCloudSessionToken},
    {"Virodad/aiServiceToken", "openAiApiToken", &SettingsFile::aiServiceToken, &SettingsValues::legacyAiServiceToken}};

SettingsFile::SettingsFile (juce::File f, CredentialStore& credentials) : file (std::move (f)), store (credentials) {}

namespace
{
// A free name beside the file: "settings.xml.damaged", then ".damaged-2" and on.
juce::File setAsideName (const juce::File& file)
{
    auto candidate = file.getSiblingFile (file.getFileName() + ".damaged");
    for (int n = 2; candidate.exists() && n < 1000; ++n)
        candidate = file.getSiblingFile (file.getFileName() + ".damaged-" + juce::String (n));
    return candidate;
}

// Far more than any settings file this program writes.
constexpr juce::int64 maxSettingsFileBytes = juce::int64 (16) << 20;
} // namespace

SettingsLoadReport SettingsFile::load (SettingsValues& values, const SettingsContext& context)
{
    SettingsLoadReport report;
    report.existed = file.existsAsFile();
    AppLog::verbose ("[Settings] loadSettings() file=" + file.getFullPathName() + " exists="
                     + (report.existed ? "yes" : "no"));

    std::unique_ptr<juce::XmlElement> root;
    if (report.existed)
    {
        // A file cut short may still parse in part: any parse error, or text
        // that does not end with a tag, counts as damage.
        // Text the parser could not finish (or far too much of it) is damage before it parses.
        const auto text = file.getSize() <= maxSettingsFileBytes ? readTextFile (file) : juce::String();
        juce::XmlDocument document (text);
        if (xmlParserCanFinish (text) && xmlNestsNoDeeperThan (text))
            root = document.getDocumentElement();
        if (root == nullptr || document.getLastParseError().isNotEmpty() || !text.trimEnd().endsWithChar ('>'))
        {
            root.reset();
            AppLog::write ("[Settings] parseXML failed for " + file.getFullPathName());
            // Kept for the user to inspect; the next save then starts a fresh file.
            report.damaged = true;
            report.setAsideAs = setAsideName (file);
            if (!file.moveFileTo (report.setAsideAs))
                report.setAsideAs = juce::File();
            report.notice = report.setAsideAs != juce::File()
                                ? "The settings file could not be read and was set aside as \""
                                      + report.setAsideAs.getFileName() + "\". Default settings are in use."
                                : "The settings file could not be read. Default settings are in use.";
            AppLog::write ("[Settings] " + report.notice);
        }
    }

    if (root != nullptr)
    {
        readSettings (*root, values, context);
        DURediv::setLastSysExFile (values.duRedivLastSysExFile);
        DURediv::setLastRomDirectory (values.duRedivLastRomDirectory);
        ZezarEzozo::setLastProfileFile (values.zezarEzozoLastProfileFile);
        ZezarEzozo::setLastSysExFile (values.zezarEzozoLastSysExFile);
    }

    // Credentials: a value an older file carried moves into the store, and
    // counts as moved only once the store gives it back.
    unconfirmedLegacy.clear();
    for (const auto& c : credentialTable)
    {
        auto& legacy = values.*(c.legacy);
        auto& inEffect = this->*(c.inEffect);
        if (root != nullptr && root->hasAttribute (c.legacyAttribute))
        {
            inEffect = legacy;
            juce::String readBack;
            const bool moved = store.write (c.storeName, legacy) && store.read (c.storeName, readBack) && readBack == legacy;
            if (!moved)
                unconfirmedLegacy.set (c.legacyAttribute, legacy);
            AppLog::write (juce::String ("[Settings] ") + c.legacyAttribute
                           + (moved ? " moved into the credential store" : " kept in the settings file: the credential store refused it"));
        }
        else
        {
            juce::String stored;
            if (store.read (c.storeName, stored))
                inEffect = stored;
        }
        legacy = {};
    }
    CloudSamplesClient::instance().setSessionToken (cloudSessionToken);
    return report;
}

bool SettingsFile::save (const SettingsValues& values, const SettingsContext& context)
{
    const auto folder = file.getParentDirectory();
    folder.createDirectory();
    AppLog::verbose ("[Settings] saveSettings() file=" + file.getFullPathName());

    auto current = values;
    current.duRedivLastSysExFile = DURediv::getLastSysExFile();
    current.duRedivLastRomDirectory = DURediv::getLastRomDirectory();
    current.zezarEzozoLastProfileFile = ZezarEzozo::getLastProfileFile();
    current.zezarEzozoLastSysExFile = ZezarEzozo::getLastSysExFile();
    auto root = writeSettings (current, context);

    for (const auto& c : credentialTable)
    {
        const auto& inEffect = this->*(c.inEffect);
        juce::String readBack;
        const bool stored = store.write (c.storeName, inEffect) && store.read (c.storeName, readBack) && readBack == inEffect;
        if (stored)
            unconfirmedLegacy.remove (c.legacyAttribute);
        else if (unconfirmedLegacy.containsKey (c.legacyAttribute))
            root->setAttribute (c.legacyAttribute, unconfirmedLegacy[c.legacyAttribute]);
    }

    // Written beside the file and moved into place, so a crash or a full disk
    // never leaves a truncated settings file.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    bool ok = root->writeTo (temp.getFile(), {});
    ok = ok && temp.overwriteTargetFileWithTemporary();
    const auto line = juce::String ("[Settings] writeTo returned ") + (ok ? "true" : "false")
                      + ", bytes=" + juce::String (file.getSize());
    if (ok)
        AppLog::verbose (line);
    else
        AppLog::write (line);
    return ok;
}
} // namespace Virodad
