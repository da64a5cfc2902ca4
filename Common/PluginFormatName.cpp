#include "Common/PluginFormatName.h"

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
} // namespace Virodad
