#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The one JSON parse for plug-in files (the database, scanner results): the
// guarded parse, so nesting deep enough to exhaust the stack is refused; void
// for text that is not JSON.
juce::var parsePluginJson (const juce::String& text);
} // namespace Virodad
