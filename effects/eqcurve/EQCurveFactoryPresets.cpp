#include "effects/eqcurve/EQCurveFactoryPresets.h"

#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"
#include "effects/eqcurve/EQCurveState.h"

namespace Virodad
{
juce::File findInstalledPresetsRoot()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    for (int depth = 0; depth < 4 && folder != juce::File(); ++depth)
    {
        if (const auto presets = folder.getChildFile ("presets"); presets.isDirectory())
            return presets;
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

int installEqCurveFactoryPresets (const juce::String& typeId, const juce::File& installedPresetsRoot)
{
    if (installedPresetsRoot != juce::File() && installedPresetsRoot.getChildFile ("internal-" + typeId).isDirectory())
        return 0;
    const auto factory = getInternalEffectPresetFolder (typeId).getChildFile ("Factory");
    const auto& presets = eqCurveFactoryPresets();
    int written = 0;
    const auto write = [&] (const EQCurveFactoryPreset& p)
    {
        if (writePresetFile (typeId, p.name, "Factory", p.state.toVar()).isEmpty())
            ++written;
    };
    if (!factory.isDirectory())
        for (int i = 0; i < eqCurveFirstFactoryPresets; ++i)
            write (presets[(size_t) i]);
    for (size_t i = eqCurveFirstFactoryPresets; i < presets.size(); ++i)
        if (!factory.getChildFile (juce::String (presets[i].name) + ".json").existsAsFile())
            write (presets[i]);
    return written;
}
} // namespace Virodad
