/*
 * Converts between plug-in state and JUCE's own MemoryBlock text form, which starts with the byte
 * count and a dot and is not interchangeable with standard Base64.
 */
#include "engine/PluginStateText.h"

void restorePluginStateFromBase64 (juce::AudioProcessor* plugin, const juce::String& base64)
{
    if (plugin == nullptr || base64.isEmpty())
        return;

    juce::MemoryBlock data;
    if (data.fromBase64Encoding (base64))
        plugin->setStateInformation (data.getData(), (int)data.getSize());
}

juce::String pluginStateToBase64 (juce::AudioProcessor* plugin)
{
    if (plugin == nullptr)
        return {};

    juce::MemoryBlock data;
    plugin->getStateInformation (data);
    return data.toBase64Encoding();
}
