#include "effects/framework/PresetFolders.h"

namespace Virodad
{
juce::File getPresetsRootFolder()
{
    static const juce::File root = []
    {
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        return documents == juce::File() ? juce::File() : documents.getChildFile ("Virodad").getChildFile ("Presets");
    }();
    return root;
}

juce::File getInternalEffectPresetFolder (const juce::String& typeId)
{
    const auto root = getPresetsRootFolder();
    return root == juce::File() ? juce::File() : root.getChildFile ("internal-" + typeId);
}
} // namespace Virodad
