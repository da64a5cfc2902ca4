#pragma once

#include "app/settings/SettingsValues.h"
#include "platform/CredentialStore.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// "settings.xml" in the application-data folder "Virodad".
juce::File settingsFile();

struct SettingsLoadReport
{
    bool existed = false;
    bool damaged = false;  // set aside under setAsideAs; the values stayed as they were
    juce::File setAsideAs;
    juce::String notice;   // for the user; empty when there is nothing to tell
};

// Loads and saves the settings file and keeps the three credentials in the
// credential store. Message thread only.
class SettingsFile
{
public:
    SettingsFile (juce::File file, CredentialStore& credentials);

    SettingsLoadReport load (SettingsValues& values, const SettingsContext& context);

    // Rewrites the whole file through a temporary file beside it; false when
    // the write failed (the previous file is then untouched).
    bool save (const SettingsValues& values, const SettingsContext& context);

    // The credentials in effect for this run.
    juce::String remotePassword, cloudSessionToken, aiServiceToken;

    const juce::File& getFile() const noexcept { return file; }

private:
    struct Credential
    {
        const char* storeName;
        const char* legacyAttribute;
        juce::String SettingsFile::*inEffect;
        juce::String SettingsValues::*legacy;
    };
    static const Credential credentialTable[3];

    juce::File file;
    CredentialStore& store;
    // Legacy values that the store has not confirmed yet: saves keep them in
    // the file so that a failing store never loses them.
    juce::StringPairArray unconfirmedLegacy;
};
} // namespace Virodad
