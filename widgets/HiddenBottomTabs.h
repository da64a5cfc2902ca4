#pragma once

// The bottom tabs the user may hide, and their text in the settings file:
// plain text work, kept apart from the tab set so readers of settings need no window code.
#include <juce_core/juce_core.h>

namespace Virodad
{
const juce::StringArray& hideableBottomTabNames();
// True for the bottom tabs the user may close; the name is compared exactly.
bool isHideableBottomTab (const juce::String& name);
juce::String canonicalHideableBottomTabName (const juce::String& name);
juce::StringArray parseHiddenBottomTabs (const juce::String& text);
juce::String joinHiddenBottomTabs (const juce::StringArray& names);
juce::StringArray withBottomTabHidden (const juce::StringArray& names, const juce::String& name, bool hidden);
} // namespace Virodad
