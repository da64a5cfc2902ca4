#include "shell/AiServiceKey.h"

namespace Virodad
{
// Kept for tests: the program has no AI service client yet to hand the key to.
juce::String effectiveAiServiceKey (const juce::String& storedKey)
{
    const auto stored = storedKey.trim();
    if (stored.isNotEmpty())
        return stored;
    return juce::SystemStats::getEnvironmentVariable ("VIRODAD_OPENAI_APIKEY", {}).trim();
}
} // namespace Virodad
