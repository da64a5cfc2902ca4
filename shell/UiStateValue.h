#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The "ui.state" topic's value; the browser toggle names the visibility first.
inline juce::var makeUiStateValue (const juce::String& activePanel, bool browserVisible, bool visibilityFirst = false)
{
    auto* state = new juce::DynamicObject();
    if (visibilityFirst)
        state->setProperty ("browserVisible", browserVisible);
    state->setProperty ("activePanel", activePanel);
    if (!visibilityFirst)
        state->setProperty ("browserVisible", browserVisible);
    return juce::var (state);
}
} // namespace Virodad
