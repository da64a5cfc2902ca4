/*
 * Builds the preset rows of the browser tree in three levels. The root asks the panel for the
 * presets, groups them and hands each category its own group; a category makes leaves from that
 * copy. Both levels filter through presetRowPasses, so a folder is shown under a filter when at
 * least one of its rows would be. Each rebuild deletes the old child items, so pointers to them
 * must not be kept across one.
 */
#include "browser/TrackPresetTreeItems.h"

#include <algorithm>
#include <map>

namespace Virodad::Browser
{
namespace
{
// categoryStarPrefix is used both to set a folder's star key and to look it up in categoryStarred,
// so the two must stay the same: "Bass" gives "star:track-preset-cat:Bass".
const juce::String rootStarKey ("star:folder:track-presets"), categoryStarPrefix ("star:track-preset-cat:");

bool categoryMatches (const BrowserPanel& panel, const juce::String& category)
{
    // Without the empty check each category would match, as every string contains the empty one.
    // The search text has to be lower case already.
    return panel.getSearchText().isNotEmpty() && category.toLowerCase().contains (panel.getSearchText());
}

// Under the star filter a starred category shows all its presets; the loose ones at the top count on their own stars.
bool categoryStarred (const BrowserPanel& panel, const juce::String& category)
{
    return panel.isStarredOnly() && category.isNotEmpty() && panel.isStarred (categoryStarPrefix + category);
}
} // namespace

bool presetRowPasses (const BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset,
                      const juce::String& category)
{
    return panel.isTrackPresetVisible (preset, categoryMatches (panel, category), categoryStarred (panel, category));
}

TrackPresetsRootItem::TrackPresetsRootItem (BrowserPanel& p) : StarredToggleTreeItem (&p), panel (p)
{
    setStarKey (rootStarKey);
    setDrawsInLeftMargin (true);
}

void TrackPresetsRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    // The root passes false where a category passes isSelected(), so it is not painted as
    // selected.
    paintFolderRowBackground (g, *this, width, height, false, hovered);
    const auto icon = loadTintedIcon ("track_presets.png");
    drawRowIcon (g, height, icon, 4, 16);
    drawRowText (g, width, height, juce::translate ("Track Presets"), rowTextColour (hovered), true, icon.isValid() ? 24 : 4,
                 35, 13.0f);
    paintStar (g, width, height);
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
    // The category is copied in as the map key before push_back moves the entry away.
    for (auto& entry : panel.listTrackPresets())
        groups[entry.category].push_back (std::move (entry));
    // Presets without a category sit under the empty key and are added first, above the folders.
    // find does not create that group when there is none.
    if (const auto loose = groups.find ({}); loose != groups.end())
        for (const auto& preset : loose->second)
            if (presetRowPasses (panel, preset, {}))
                addSubItem (new TrackPresetLeafItem (panel, preset));
    const bool filtering = panel.getSearchText().isNotEmpty() || panel.isStarredOnly();
    for (auto& [category, presets] : groups)
    {
        if (category.isEmpty())
            continue;
        // Without a filter each category is listed; with one, a single passing preset is enough. A
        // search for "pad" keeps the folder "Keys" if it holds "Soft Pad". The name is captured as
        // a copy because C++17 lambdas cannot capture a structured binding.
        const bool shown = !filtering || std::any_of (presets.begin(), presets.end(), [&, c = category] (const auto& preset)
                                                      { return presetRowPasses (panel, preset, c); });
        // The group is moved out, so it must not be read after this; the check above has to come
        // first.
        if (shown)
            addSubItem (new TrackPresetCategoryItem (panel, category, std::move (presets)));
    }
}

TrackPresetCategoryItem::TrackPresetCategoryItem (BrowserPanel& p, const juce::String& c,
                                                  std::vector<TrackPresetManager::PresetEntry> list)
    : StarredToggleTreeItem (&p), panel (p), category (c), presets (std::move (list))
{
    setStarKey (categoryStarPrefix + c);
    setDrawsInLeftMargin (true);
    rebuildChildren(); // listed at once: the tree shows a category's count of rows before it opens
}

void TrackPresetCategoryItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintFolderRowBackground (g, *this, width, height, isSelected(), hovered);
    drawFolderIcon (g, height);
    drawRowText (g, width, height, category, rowTextColour (hovered), false, 24, 35, 13.0f);
    paintStar (g, width, height);
}

void TrackPresetCategoryItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

// Filters the entries received at construction and does not read the disk. Preset files added
// since then appear once the root rebuilds.
void TrackPresetCategoryItem::rebuildChildren()
{
    clearSubItems();
    for (const auto& preset : presets)
        if (presetRowPasses (panel, preset, category))
            addSubItem (new TrackPresetLeafItem (panel, preset));
}

TrackPresetLeafItem::TrackPresetLeafItem (BrowserPanel& p, const TrackPresetManager::PresetEntry& entry)
    : StarredTreeItem (&p), preset (entry)
{
    // The star belongs to the full path: two presets with the same name have separate stars, and a
    // moved or renamed file gets a new key.
    setStarKey ("star:track-preset:" + entry.file.getFullPathName());
}

juce::var TrackPresetLeafItem::getDragSourceDescription()
{
    // The var takes shared ownership of the object, so nothing deletes it here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "browser_track_preset");
    o->setProperty ("name", preset.name);
    o->setProperty ("path", preset.file.getFullPathName());
    return juce::var (o);
}

void TrackPresetLeafItem::itemClicked (const juce::MouseEvent& e)
{
    // The right button returns early, so it does not also reach the star handling.
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
            owner->showFileSystemContextMenu (juce::Desktop::getMousePosition(), preset.file);
        return;
    }
    handleStarClick (e);
}

void TrackPresetLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintRowBackground (g, width, height, isSelected(), hovered);
    const auto icon = loadTintedIcon ("track_presets.png");
    drawRowIcon (g, height, icon, 6, 14);
    // Without a loaded icon the text moves left from 24 to 6, where the icon would have been.
    drawRowText (g, width, height, preset.name, rowTextColour (hovered), false, icon.isValid() ? 24 : 6, 21, 13.0f);
    paintStar (g, width, height);
}
} // namespace Virodad::Browser
