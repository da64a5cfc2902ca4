#pragma once

#include <juce_core/juce_core.h>

// Where device presets live. The user presets root (Documents, "Virodad",
// "Presets"; empty without a Documents folder) holds what the user saves, a
// built-in device's own folder below it ("internal-" and the device's type id).
// The installed presets root is the "presets" folder the program brings.
namespace Virodad
{
juce::File getUserPresetsRootFolder();
// The user device folder (not created).
juce::File getInternalEffectPresetFolder (const juce::String& typeId);

// The installed presets root: the first "presets" folder (holding "tracks" or
// an "internal-*" folder) in the executable's folder or up to 8 above it; an
// empty path when there is none. Searched once per run.
juce::File getPresetsRootFolder();
juce::File findInstalledPresetsRoot (const juce::File& executableFolder);
// Tests point the installed root at a fixture for as long as this lives.
class ScopedInstalledPresetsRoot
{
public:
    explicit ScopedInstalledPresetsRoot (const juce::File& root);
    ~ScopedInstalledPresetsRoot();

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedInstalledPresetsRoot)
};
} // namespace Virodad
