#pragma once

#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsValues.h"
#include "platform/CredentialStore.h"

namespace Virodad
{
// The preferences: the credential store that keeps the settings' secrets,
// the settings file over it, the values read from it and their context.
// Built in this order and gone in reverse, so the file outlives the values.
struct ShellPreferencesState
{
    ShellPreferencesState() : credentials (defaultCredentialFile()), settings (settingsFile(), credentials) {}

    FileCredentialStore credentials;
    SettingsFile settings;
    SettingsValues values;
    SettingsContext context;
};
} // namespace Virodad
