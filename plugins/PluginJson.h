#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The one JSON parse for plug-in files (the database, scanner results): void
// for text that is not JSON. Kept behind one function so the guarded parser
// can take its place.
juce::var parsePluginJson (const juce::String& text);
} // namespace Virodad
