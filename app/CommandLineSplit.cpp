/*
 * Splits a raw command line into arguments and renames the user-data folders left under the old
 * name. The two jobs share no state.
 */
#include "app/CommandLineSplit.h"

#include "Common/AppLog.h"

namespace Virodad
{
juce::StringArray splitCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    // The quotes stay in the tokens, which is why each one is unquoted below.
    tokens.addTokens (commandLine, " ", "\"");
    juce::StringArray arguments;
    for (auto token : tokens)
    {
        // The second trim removes blanks that stood inside the quotes, so a quoted blank is
        // dropped as empty.
        token = token.trim().unquoted().trim();
        if (token.isNotEmpty())
            arguments.add (token);
    }
    return arguments;
}

void migrateUserDataFolder (const juce::File& parent)
{
    const auto oldFolder = parent.getChildFile ("Harbinet");
    const auto newFolder = parent.getChildFile ("Virodad");
    // An existing target, even an empty folder or a file, stops the rename, so nothing is merged
    // or replaced and later calls do nothing.
    if (!oldFolder.isDirectory() || newFolder.exists())
        return;
    const bool moved = oldFolder.moveFileTo (newFolder);
    AppLog::write (juce::String (moved ? "[MIGRATE] Renamed user-data folder " : "[MIGRATE] FAILED to rename user-data folder ")
                   + oldFolder.getFullPathName() + " -> " + newFolder.getFullPathName());
}

void migrateUserDataFolders()
{
    migrateUserDataFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    migrateUserDataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}
} // namespace Virodad
