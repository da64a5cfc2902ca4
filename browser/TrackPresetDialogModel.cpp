/*
 * Turns the flat preset list into what the dialog shows: category rows with match counts, and the
 * indices of the presets behind a chosen row. Both builders lower-case the search once, test
 * entries with presetMatchesSearch and resolve recent paths through firstEntryWithFile, so for the
 * same inputs a row's count equals the number of indices filterEntries returns for it. A change to
 * the rule in one builder has to be made in the other. Nothing is kept between calls.
 */
#include "browser/TrackPresetDialogModel.h"

#include <algorithm>

namespace Virodad::TrackPresetDialogModel
{
namespace
{
// Compares full paths exactly. -1 means that a recent path has no listed preset, and both callers
// then skip it.
int firstEntryWithFile (const std::vector<PresetEntry>& entries, const juce::String& path)
{
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].file.getFullPathName() == path)
            return i;
    return -1;
}
} // namespace

bool presetMatchesSearch (const PresetEntry& e, const juce::String& s)
{
    if (s.isEmpty())
        return true;
    // The search is one substring that must lie within a single field: "warm bass" does not find
    // an entry named "Bass" with the tag "warm".
    for (const auto* text : {&e.name, &e.category, &e.trackType, &e.description})
        if (text->toLowerCase().contains (s))
            return true;
    for (const auto& tag : e.tags)
        if (tag.toLowerCase().contains (s))
            return true;
    return false;
}

std::vector<Category> buildCategories (const std::vector<PresetEntry>& entries, const juce::String& search,
                                       const Favourite& isFavourite, const std::vector<juce::String>& recentPaths,
                                       bool favouritesAvailable)
{
    const auto s = search.toLowerCase();
    Category all{Category::all, juce::translate ("All Presets"), {}, 0};
    Category favourites{Category::favourites, juce::translate ("Favorites"), {}, 0};
    Category recent{Category::recent, juce::translate ("Recent"), {}, 0};
    Category other{Category::other, juce::translate ("Other"), {}, 0};
    std::vector<Category> named;
    bool otherNeeded = false;
    for (const auto& e : entries)
    {
        // Kept as a flag instead of skipping the entry, because a preset that fails the search
        // still has to create its category row, with a count of 0.
        const bool m = presetMatchesSearch (e, s);
        all.count += m ? 1 : 0;
        if (favouritesAvailable && m && isFavourite != nullptr && isFavourite (e))
            ++favourites.count;
        if (e.category.isEmpty())
        {
            otherNeeded = true;
            other.count += m ? 1 : 0;
            continue;
        }
        // Keys are compared with case, so "Bass" and "bass" give two rows.
        auto found = std::find_if (named.begin(), named.end(), [&] (const Category& c) { return c.key == e.category; });
        if (found != named.end())
            found->count += m ? 1 : 0;
        else
            named.push_back ({Category::named, e.category, e.category, m ? 1 : 0});
    }
    for (const auto& path : recentPaths)
        if (const int i = firstEntryWithFile (entries, path); i >= 0 && presetMatchesSearch (entries[(size_t) i], s))
            ++recent.count;

    // The rows are copies, so all counting has to be done before this point.
    std::vector<Category> rows{all};
    if (favouritesAvailable)
        rows.push_back (favourites);
    rows.push_back (recent);
    rows.insert (rows.end(), named.begin(), named.end());
    if (otherNeeded)
        rows.push_back (other);
    return rows;
}

std::vector<int> filterEntries (const std::vector<PresetEntry>& entries, const Category& category,
                                const juce::String& search, const Favourite& isFavourite,
                                const std::vector<juce::String>& recentPaths)
{
    const auto s = search.toLowerCase();
    std::vector<int> rows;
    // Handled apart from the other kinds because the order comes from recentPaths, not from
    // entries.
    if (category.kind == Category::recent)
    {
        for (const auto& path : recentPaths)
            if (const int i = firstEntryWithFile (entries, path); i >= 0 && presetMatchesSearch (entries[(size_t) i], s))
                rows.push_back (i);
        return rows;
    }
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& e = entries[(size_t) i];
        if (!presetMatchesSearch (e, s))
            continue;
        // The kind decides, and the key is read only for named rows, so a folder called "Recent"
        // is not mixed up with the built-in row.
        const bool keep = category.kind == Category::all
                          || (category.kind == Category::favourites && isFavourite != nullptr && isFavourite (e))
                          || (category.kind == Category::named && e.category == category.key)
                          || (category.kind == Category::other && e.category.isEmpty());
        if (keep)
            rows.push_back (i);
    }
    return rows;
}

juce::String countText (int shown)
{
    // The number goes in after translation, so a translated text can place it anywhere. 0 gives "0
    // presets".
    return shown == 1 ? juce::translate ("1 preset")
                      : juce::translate ("%N% presets").replace ("%N%", juce::String (shown));
}
} // namespace Virodad::TrackPresetDialogModel
