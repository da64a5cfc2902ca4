#include "browser/TrackPresetTreeItems.h"

#include <algorithm>
#include <map>

namespace Virodad::Browser
{
namespace
{
const juce::String rootStarKey ("star:folder:track-presets"), categoryStarPrefix ("star:track-preset-cat:");

bool categoryMatches (const BrowserPanel& panel, const juce::String& category)
{
    return panel.getSearchText().isNotEmpty() && category.toLowerCase().contains (panel.getSearchText());
}

bool categoryStarred (const BrowserPanel& panel, const juce::String& category)
{
    return panel.isStarred (rootStarKey) || (category.isNotEmpty() && panel.isStarred (categoryStarPrefix + category));
}
} // namespace

bool trackPresetPassesFilter (const BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset,
                              const juce::String& category)
{
    return panel.isTrackPresetVisible (preset, categoryMatches (panel, category), categoryStarred (panel, category));
}

TrackPresetsRootItem::TrackPresetsRootItem (BrowserPanel& p)
    : StarredTreeItem (p, "track-presets-root", juce::translate ("Track Presets"), rootStarKey, true)
{
}

void TrackPresetsRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void TrackPresetsRootItem::rebuildChildren()
{
    clearSubItems();
    // Grouped by category in plain text order, the list's order kept inside each.
    std::map<juce::String, std::vector<TrackPresetManager::PresetEntry>> groups;
    for (auto& entry : panel.listTrackPresets())
        groups[entry.category].push_back (std::move (entry));
    if (const auto loose = groups.find ({}); loose != groups.end())
        for (const auto& preset : loose->second)
            if (trackPresetPassesFilter (panel, preset, {}))
                addSubItem (new TrackPresetLeafItem (panel, preset));
    const bool filtering = panel.getSearchText().isNotEmpty() || panel.isStarredOnly();
    for (auto& [category, presets] : groups)
    {
        if (category.isEmpty())
            continue;
        const bool shown = !filtering || std::any_of (presets.begin(), presets.end(), [&, c = category] (const auto& preset)
                                                      { return trackPresetPassesFilter (panel, preset, c); });
        if (shown)
            addSubItem (new TrackPresetCategoryItem (panel, category, std::move (presets)));
    }
}

TrackPresetCategoryItem::TrackPresetCategoryItem (BrowserPanel& p, const juce::String& c,
                                                  std::vector<TrackPresetManager::PresetEntry> list)
    : StarredTreeItem (p, "track-preset-cat-" + c, c, categoryStarPrefix + c, true), category (c),
      presets (std::move (list))
{
    rebuildChildren(); // listed at once: the tree shows a category's count of rows before it opens
}

void TrackPresetCategoryItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void TrackPresetCategoryItem::rebuildChildren()
{
    clearSubItems();
    for (const auto& preset : presets)
        if (trackPresetPassesFilter (panel, preset, category))
            addSubItem (new TrackPresetLeafItem (panel, preset));
}

TrackPresetLeafItem::TrackPresetLeafItem (BrowserPanel& p, const TrackPresetManager::PresetEntry& entry)
    : StarredTreeItem (p, "track-preset-" + entry.file.getFullPathName(), entry.name,
                       "star:track-preset:" + entry.file.getFullPathName()),
      preset (entry)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "browser_track_preset");
    o->setProperty ("name", preset.name);
    o->setProperty ("path", preset.file.getFullPathName());
    setDragDescription (juce::var (o));
    onContextMenu = [&p, file = preset.file] (juce::Point<int> at) { p.showFileSystemContextMenu (at, file); };
}
} // namespace Virodad::Browser
