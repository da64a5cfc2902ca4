#pragma once

#include "browser/TrackPresetManager.h"

#include <functional>
#include <vector>

// What the track preset dialog lists: its category rows with their counts
// and the presets of the chosen row, from the presets, the search text, the
// favourite test and the recent files. Plain functions, any thread.
namespace Virodad::TrackPresetDialogModel
{
using PresetEntry = TrackPresetManager::PresetEntry;
using Favourite = std::function<bool (const PresetEntry&)>;

struct Category
{
    enum Kind
    {
        all = 0,
        favourites = 1,
        recent = 2,
        named = 3,
        other = 4
    };
    int kind = all;
    juce::String label, key;
    int count = 0;
};

// `lowerSearch` is already lower case and, unlike the list's, not trimmed.
bool presetMatchesSearch (const PresetEntry& entry, const juce::String& lowerSearch);

// Rows: "All Presets", "Favorites" (when available), "Recent", the named
// categories in order of appearance (kept while nothing in them matches),
// "Other" when some preset has no category.
std::vector<Category> buildCategories (const std::vector<PresetEntry>& entries, const juce::String& search,
                                       const Favourite& isFavourite, const std::vector<juce::String>& recentPaths,
                                       bool favouritesAvailable);

// Indices into entries, in display order ("Recent" in recent order).
std::vector<int> filterEntries (const std::vector<PresetEntry>& entries, const Category& category,
                                const juce::String& search, const Favourite& isFavourite,
                                const std::vector<juce::String>& recentPaths);

// "1 preset" or "%N% presets".
juce::String countText (int shown);
} // namespace Virodad::TrackPresetDialogModel
