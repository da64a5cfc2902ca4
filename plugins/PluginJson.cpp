#include "plugins/PluginJson.h"

namespace Virodad
{
juce::var parsePluginJson (const juce::String& text)
{
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace Virodad
