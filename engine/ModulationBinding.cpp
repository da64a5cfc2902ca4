/*
 * Links modulator routes to hosted plug-in parameters: a target id is parsed into a parameter
 * index, which selects the bridge flag raised once the route is set.
 */
#include "engine/ModulationBinding.h"

int hostedParameterIndex (const juce::String& targetId)
{
    if (!targetId.startsWith (VstModulationBridge::targetPrefix))
        return -1;

    const auto digits = targetId.substring (juce::String (VstModulationBridge::targetPrefix).length());
    // Nine digits at most keeps the number within an int, and digits only rules out a sign, so -1
    // can only mean "no index".
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly ("0123456789"))
        return -1;

    return digits.getIntValue();
}

bool bindPluginParameterModulation (ModulatorEngine::TargetTable& host, VstModulationBridge* bridge, int modulator,
                                    int route, const RackSlotStyle::ModulatorConnection& connection,
                                    const VstModulationBridge::Target* parameter)
{
    // Returns before the route or the flag is touched.
    if (parameter == nullptr || parameter->target == nullptr)
        return false;
    host.setModulationRoute (modulator, route, parameter->target, connection.depth, parameter->minimum,
                             parameter->maximum, parameter->ramp, parameter->scale);
    if (bridge != nullptr)
        if (const int index = hostedParameterIndex (connection.paramId); index >= 0)
            bridge->setFlag (index, 1);
    return true;
}
