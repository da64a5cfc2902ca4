#pragma once

#include <juce_core/juce_core.h>

// Typography choices as stored in settings, menus and older versions: keys or
// menu labels, all mapped to canonical keys here.
namespace Virodad
{
// The interface family key of a text ("firaSans", "systemUi", ...);
// "defaultSans" for the empty text and every text not known.
juce::String normaliseFontFamilyKey (const juce::String& text);

// "inherit" for the follow-the-global texts and the empty text, else the
// family key.
juce::String normaliseTypographyPreset (const juce::String& text);

// The display-font key of the playback-time display ("orbitron", ...);
// "interface" for anything not listed.
juce::String resolveFontFamilyKey (const juce::String& text);

// The typography preset of themed dialogs and combo boxes ("inherit" at
// first). Message thread only.
const juce::String& getGlobalTypographyPreset();
void setGlobalTypographyPreset (const juce::String& value);
} // namespace Virodad
