/*
 * Turns a failed guarded parse into a void var, dropping any partial result.
 */
#include "plugins/PluginJson.h"

#include "Common/SafeJson.h"

namespace Virodad
{
juce::var parsePluginJson (const juce::String& text)
{
    juce::var result;
    if (parseJsonSafely (text, result).failed())
        return {};
    return result;
}
} // namespace Virodad
