/*
 * Builds a device's user preset path from its id, without checking that the folder exists.
 */
#include "effects/editors/PresetFolders.h"

juce::File getInternalEffectPresetFolder (const juce::String& deviceId)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Presets")
        .getChildFile ("internal-" + deviceId);
}
