#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The key the AI service is called with: the one the user stored, else the
// "VIRODAD_OPENAI_APIKEY" environment variable, both trimmed. The variable's
// value is never written to the settings nor shown in the preferences, so a
// key kept in the environment stays there.
juce::String effectiveAiServiceKey (const juce::String& storedKey);
} // namespace Virodad
