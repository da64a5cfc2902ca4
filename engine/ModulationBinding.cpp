#include "engine/ModulationBinding.h"

int hostedParameterIndex (const juce::String& targetId)
{
    if (!targetId.startsWith (VstModulationBridge::targetPrefix))
        return -1;

    const auto digits = targetId.substring (juce::String (VstModulationBridge::targetPrefix).length());
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly ("0123456789"))
        return -1;

    return digits.getIntValue();
}
