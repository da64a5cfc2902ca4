#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The one parse of theme-file text: void with a reason in error when the
// text is not JSON.
juce::var parseThemeJson (const juce::String& text, juce::String& error);
} // namespace Virodad
