/*
 * Seeds a device's factory presets as files: nothing where the installation already carries them,
 * otherwise the first-use set behind one folder test and the later ones behind a test per file.
 */
#include "effects/editors/FactoryPresetInstall.h"

#include "Common/AppLog.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"

namespace Virodad
{
int installFactoryPresets (const juce::String& deviceId, const FactoryPresetSet& presets)
{
    if (const auto installed = getPresetsRootFolder();
        installed != juce::File() && installed.getChildFile ("internal-" + deviceId).isDirectory())
        return 0;
    const auto deviceFolder = getInternalEffectPresetFolder (deviceId);
    const auto factory = deviceFolder.getChildFile ("Factory");
    const auto guard = presets.guard == FactorySeedGuard::factoryFolder ? factory : deviceFolder;
    int written = 0;
    const auto write = [&] (const std::pair<juce::String, juce::var>& preset)
    {
        if (const auto error = writePresetFile (deviceId, preset.first, "Factory", preset.second); error.isNotEmpty())
            AppLog::write ("Factory preset \"" + preset.first + "\" of " + deviceId + " not written: " + error);
        else
            ++written;
    };
    // Tested once, before the loop and before the later presets, because a folder created by one
    // of those writes would count as an earlier set-up and stop the rest.
    if (!guard.exists())
        for (const auto& preset : presets.firstUse)
            write (preset);
    // The file itself is the test here, so a later preset that the user deletes comes back on the
    // next call.
    for (const auto& preset : presets.addedLater)
        if (!factory.getChildFile (preset.first + ".json").exists())
            write (preset);
    return written;
}
} // namespace Virodad
