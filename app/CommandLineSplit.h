#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The raw command line as arguments: blanks separate them, a pair of double
// quotes keeps blanks inside one; each is trimmed and unquoted, empty ones dropped.
juce::StringArray splitCommandLine (const juce::String& commandLine);

// The user-data folder "Harbinet" under Documents and under the application-data
// folder becomes "Virodad" when only the old one exists; logged either way.
void migrateUserDataFolders();
void migrateUserDataFolder (const juce::File& parent);
} // namespace Virodad
