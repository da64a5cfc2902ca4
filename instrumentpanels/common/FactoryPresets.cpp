#include "instrumentpanels/common/FactoryPresets.h"

#include "Common/AppLog.h"
#include "effects/editors/PresetFolders.h"
#include "effects/eq/PresetFile.h"

namespace Virodad
{
int seedFactoryPresets (const juce::String& deviceId, const juce::Array<std::pair<juce::String, juce::var>>& presets)
{
    if (getInternalEffectPresetFolder (deviceId).exists())
        return 0;
    int written = 0;
    for (const auto& [name, state] : presets)
    {
        if (const auto error = writePresetFile (deviceId, name, "Factory", state); error.isNotEmpty())
            AppLog::write ("Factory preset \"" + name + "\" of " + deviceId + " not written: " + error);
        else
            ++written;
    }
    return written;
}

juce::var initPresetFromState (const juce::var& defaultState)
{
    auto* object = defaultState.getDynamicObject();
    if (object == nullptr)
        return defaultState;
    auto copy = object->clone();
    copy->removeProperty ("presetName");
    return juce::var (copy.get());
}
} // namespace Virodad
