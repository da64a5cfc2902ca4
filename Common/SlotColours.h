#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// The theme colours that seed new effect slots. The state model reads them
// here rather than from the theme, which is GUI; the theme pushes its palette
// in with the setters whenever it loads one. Until then the built-in defaults
// apply.
namespace Virodad::SlotColours
{
juce::Colour primaryAccent();
juce::Colour secondaryAccent();

// The colour of a built-in effect type; the default effect colour for a type
// without one of its own.
juce::Colour effectColour (const juce::String& typeId);
juce::Colour defaultEffectColour();

void setAccentColours (juce::Colour primary, juce::Colour secondary);
void setEffectColour (const juce::String& typeId, juce::Colour colour);
void setDefaultEffectColour (juce::Colour colour);

// Back to the built-in defaults (tests, theme reset).
void resetToDefaults();
} // namespace Virodad::SlotColours
