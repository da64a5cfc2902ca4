#include "shell/AiServiceKey.h"

namespace Virodad
{
juce::String effectiveAiServiceKey (const juce::String& storedKey)
{
    const auto stored = storedKey.trim();
    if (stored.isNotEmpty())
        return stored;
    return juce::SystemStats::getEnvironmentVariable ("VIRODAD_OPENAI_APIKEY", {}).trim();
}
} // namespace Virodad
