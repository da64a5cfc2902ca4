/*
 * Passes hint text through one shared handler, created on first use.
 */
#include "widgets/StatusHint.h"

namespace Virodad
{
std::function<void (const juce::String&)>& statusHintHandler()
{
    static std::function<void (const juce::String&)> handler;
    return handler;
}

void showStatusHint (const juce::String& text)
{
    // Called through a copy, so a handler may replace itself while it runs.
    if (auto handler = statusHintHandler())
        handler (text);
}
} // namespace Virodad
