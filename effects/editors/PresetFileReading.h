#pragma once

#include <juce_core/juce_core.h>

#include <set>

// The pure readers and rules of device preset files, "favorites.txt" and the
// installed digest list: text in, values out, nothing touches a folder except
// readPresetFile. Any thread; no state.
namespace Virodad
{
// Void when the text does not parse or parses to nothing.
juce::var parsePresetFileText (const juce::String& text);
// Void for a missing file, a folder, or text that does not parse.
juce::var readPresetFile (const juce::File& file);

// The "device" part of a preset saved with its modulators, else the preset unchanged.
juce::var presetStateForDevice (const juce::var& preset);

// "Factory" or anything below "Factory/": read-only for the user.
bool isFactoryPresetCategory (const juce::String& category);

// A deep copy without any "presetName" or "stateVersion" property.
juce::var stripPresetMetadata (const juce::var& value);
// The text two states are compared by: stripped, one line, 15 decimal places.
juce::String presetComparisonText (const juce::var& value);
// A preset file's comparison text: without its top-level "presetType" and "presetVersion".
juce::String presetFileComparisonText (const juce::var& parsedFile);

// "favorites.txt": one full path per line; blank lines are dropped.
juce::StringArray parsePresetFavourites (const juce::String& text);
// Lines joined with CR LF, no break after the last.
juce::String presetFavouritesText (const juce::StringArray& favourites);

// The installed digest list: trimmed lines of exactly 64 characters not
// starting with "#", lower-cased.
std::set<juce::String> parseFactoryPresetHashes (const juce::String& text);
} // namespace Virodad
