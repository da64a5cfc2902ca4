#include "plugins/PluginInfo.h"

namespace Virodad
{
juce::String pluginStarKey (const juce::String& type, const juce::String& name, const juce::String& path)
{
    juce::String kind;
    if (type == "Instrument")
        kind = "instrument";
    else if (type == "Effect")
        kind = "effect";
    else if (type == "MidiEffect")
        kind = "midi-effect";
    else
        return {};

    if (path.isEmpty())
        return "star:" + kind + "-name:" + name;
    if (path.startsWith ("internal-"))
        return "star:" + kind + ":" + path;
    return "star:" + kind + ":" + path + ":" + name;
}
} // namespace Virodad

juce::String PluginInfo::starKey() const
{
    return Virodad::pluginStarKey (effectiveType(), name, path);
}
