#include "effects/framework/PresetFolders.h"

#include <mutex>

namespace Virodad
{
juce::File getPresetsRootFolder()
{
    // The lookup reads the user folders file, so it is kept; it is made again
    // when the home folder changes (tests give each case a home of its own).
    static std::mutex lock;
    static juce::String cachedHome;
    static juce::File cachedRoot;
    static bool cached = false;

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const std::scoped_lock guard (lock);
    if (! cached || home != cachedHome)
    {
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        cachedRoot = documents == juce::File() ? juce::File() : documents.getChildFile ("Virodad").getChildFile ("Presets");
        cachedHome = home;
        cached = true;
    }
    return cachedRoot;
}

juce::File getInternalEffectPresetFolder (const juce::String& typeId)
{
    const auto root = getPresetsRootFolder();
    return root == juce::File() ? juce::File() : root.getChildFile ("internal-" + typeId);
}
} // namespace Virodad
