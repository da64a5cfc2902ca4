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

bool bindPluginParameterModulation (ModulatorEngine::TargetTable& routes,
                                    VstModulationBridge* bridge,
                                    int modulatorIndex,
                                    int routeIndex,
                                    const ModulationTargetEntry& connection,
                                    const VstModulationBridge::Target* parameter)
{
    if (parameter == nullptr || parameter->target == nullptr)
        return false;

    routes.setModulationRoute (modulatorIndex, routeIndex, parameter->target, connection.amount, parameter->minimum,
                               parameter->maximum, parameter->ramp, parameter->scale);

    if (bridge != nullptr)
        if (const auto index = hostedParameterIndex (connection.targetId); index >= 0)
            bridge->setFlag (index, 1);

    return true;
}
