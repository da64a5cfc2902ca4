/*
 * Returns the "device" value when "modulators" sits beside it, and otherwise the preset value
 * itself.
 */
#include "browser/PresetDeviceState.h"

namespace Virodad
{
juce::var presetStateForDevice (const juce::var& preset)
{
    if (auto* object = preset.getDynamicObject();
        object != nullptr && object->hasProperty ("device") && object->hasProperty ("modulators"))
        return object->getProperty ("device");
    return preset;
}
} // namespace Virodad
