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
class TrackPresetsRootItem : public StarredToggleTreeItem
{
public:
    explicit TrackPresetsRootItem (BrowserPanel& panel);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "track-presets-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Track Presets"); }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemOpennessChanged (bool isNowOpen) override;
    // Reads the preset folders again and lists what passes the search and star filters.
    void rebuildChildren();

private:
    BrowserPanel& panel;
};

class TrackPresetCategoryItem : public StarredToggleTreeItem
{
public:
    TrackPresetCategoryItem (BrowserPanel& panel, const juce::String& category,
                             std::vector<TrackPresetManager::PresetEntry> presets);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "track-preset-cat-" + category; }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return category; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemOpennessChanged (bool isNowOpen) override;
    void rebuildChildren();
    const juce::String& getCategory() const noexcept { return category; }

private:
    BrowserPanel& panel;
    juce::String category;
    std::vector<TrackPresetManager::PresetEntry> presets;
};

// Dragged as "browser_track_preset" with its name and path.
class TrackPresetLeafItem : public StarredTreeItem
{
public:
    TrackPresetLeafItem (BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "track-preset-" + preset.file.getFullPathName(); }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return preset.name; }
    void itemSelectionChanged (bool) override {}
    void itemClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    const TrackPresetManager::PresetEntry& getPreset() const noexcept { return preset; }

private:
    TrackPresetManager::PresetEntry preset;
};

// Whether a preset of the category shows: the category matched the search
// or is starred (under the star filter), else the preset itself passes.
bool presetRowPasses (const BrowserPanel& panel, const TrackPresetManager::PresetEntry& preset,
                      const juce::String& category);
} // namespace Virodad::Browser
