#pragma once

// The Library tab's track preset rows: the root lists the presets without a
// category and one folder per category; a folder lists its presets when it
// is made and again each time it opens. Items hold copies of the entries.
// Message thread.

#include "browser/BrowserTreeItems.h"
#include "browser/TrackPresetManager.h"

#include <vector>

namespace Virodad::Browser
{
class TrackPresetsRootItem : public StarredTreeItem
{
public:
    explicit TrackPresetsRootItem (BrowserPanel& panel);
    void itemOpennessChanged (bool isNowOpen) override;
    // Reads the preset folders again and lists what passes the search and star filters.
    void rebuildChildren();
};

class TrackPresetCategoryItem : public StarredTreeItem
{
public:
    TrackPresetCategoryItem (BrowserPanel& panel, const juce::String& category,
                             std::vector<TrackPresetManager::PresetEntry> presets);
    void itemOpennessChanged (bool isNowOpen) override;
    void rebuildChildren();
    const juce::String& getCategory() const noexcept { return category; }

private:
    juce::String category;
    std::vector<TrackPresetManager::PresetEntry> presets;
};

// Dragged as "browser_track_preset" with its name and path.
class TrackPresetLeafItem : public StarredTreeItem
{
public:
    TrackPresetLeafItem (BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset);
    const TrackPresetManager::PresetEntry& getPreset() const noexcept { return preset; }

private:
    TrackPresetManager::PresetEntry preset;
};

// Whether a preset of the category shows: the category matched the search
// or is starred (with its root), else the preset itself passes.
bool trackPresetPassesFilter (const BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset,
                              const juce::String& category);
} // namespace Virodad::Browser
