/*
 * Orders two names through JUCE's natural string comparison, ignoring case.
 */
#include "shell/PluginFormatNames.h"

namespace Virodad
{
int compareNamesNaturally (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace Virodad
