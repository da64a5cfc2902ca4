#include "shell/PluginFormatNames.h"

namespace Virodad
{
juce::String pluginFormatNameForPath (const juce::String& path)
{
    if (path.startsWith ("AudioUnit:"))
        return "AU";
    if (path.endsWithIgnoreCase (".vst3"))
        return "VST3";
    if (path.endsWithIgnoreCase (".clap"))
        return "CLAP";
    if (path.endsWithIgnoreCase (".lv2"))
        return "LV2";
    return {};
}

int compareNamesNaturally (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace Virodad
