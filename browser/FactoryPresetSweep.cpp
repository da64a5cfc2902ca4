#include "browser/FactoryPresetSweep.h"

FactoryPresetSweepFolders defaultFactoryPresetSweepFolders()
{
    const auto data = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    return {data.getChildFile ("Presets"), {}, data.getChildFile ("Backup").getChildFile ("pre-2.0-migration")};
}

juce::File factoryPresetSweepMarker (const juce::File& userPresetsRoot)
{
    return userPresetsRoot.getChildFile (".pre20_factory_preset_sweep");
}

FactoryPresetSweepResult runFactoryPresetSweep (const FactoryPresetSweepFolders& folders,
                                                const FactoryPresetSweeper& sweeper)
{
    const auto marker = factoryPresetSweepMarker (folders.userPresetsRoot);
    if (!folders.userPresetsRoot.isDirectory() || marker.exists())
        return {};
    if (folders.installedPresetsRoot == juce::File()
        || !folders.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt").existsAsFile() || !sweeper)
        return {};

    auto result = sweeper (folders);
    if (!result.ran)
        return result;
    const auto time = juce::Time::getCurrentTime().toISO8601 (true);
    if (!result.messages.isEmpty())
    {
        folders.backupRoot.createDirectory();
        folders.backupRoot.getChildFile ("migration_log.txt")
            .appendText ("== Factory preset sweep " + time + "\n" + result.messages.joinIntoString ("\n") + "\n",
                         false, false, "\n");
    }
    const auto counts = "hashMatched=" + juce::String (result.hashMatched) + " factoryScope="
                        + juce::String (result.factoryScope) + " zezarEzozoMerged="
                        + juce::String (result.zezarEzozoMerged) + " favoritesRemapped="
                        + juce::String (result.favoritesRemapped);
    marker.replaceWithText ("Pre-2.0 factory preset sweep ran " + time + "\n" + counts + "\n" + "Moved files are under "
                                + folders.backupRoot.getFullPathName()
                                + " - delete this marker file to re-run the (hash-gated, re-run-safe) sweep." + "\n",
                            false, false, "\r\n");
    return result;
}

FactoryPresetSweepResult runFactoryPresetSweep()
{
    return runFactoryPresetSweep (defaultFactoryPresetSweepFolders(), {});
}

juce::String factoryPresetSweepLogLine (const FactoryPresetSweepResult& r)
{
    if (!r.ran)
        return {};
    return "[MIGRATE] Pre-2.0 factory preset sweep: " + juce::String (r.hashMatched) + " hash-matched, "
           + juce::String (r.factoryScope) + " factory-scope, " + juce::String (r.zezarEzozoMerged)
           + " zezar-ezozo merged, " + juce::String (r.favoritesRemapped) + " favorites remapped";
}
