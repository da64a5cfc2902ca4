/*
 * Builds favourites keys for plug-ins; a row passes its effective type, so setting a type override
 * also changes the key it gets.
 */
#include "plugins/PluginInfo.h"

#include "Common/DeviceStarKey.h"

namespace Virodad
{
juce::String pluginStarKey (const juce::String& type, const juce::String& name, const juce::String& path)
{
    const auto kind = deviceStarKind (type);
    return kind.isEmpty() ? juce::String() : deviceStarKey (kind, name, path);
}
} // namespace Virodad

juce::String PluginInfo::starKey() const
{
    return Virodad::pluginStarKey (effectiveType(), name, path);
}
