#pragma once

#include "browser/TrackPresetPicker.h"
#include "widgets/SelectorComponentBase.h"

#include <memory>
#include <set>

// The list style of the track preset picker: presets under their category
// headings (uncategorised ones under "OTHER") or A-Z, searched on name,
// category, track type and tags, with stars, the "starred only" filter and
// the style switch. A choice is reported once, after the call-out closes.
// Message thread only.
class TrackPresetSelectorComponent : public SelectorComponentBase
{
public:
    using PresetEntry = Virodad::TrackPresetManager::PresetEntry;

    TrackPresetSelectorComponent (std::vector<PresetEntry> presets, Virodad::TrackPresetPicker::ChosenCallback onChosen,
                                  Virodad::TrackPresetPicker::StyleCallback onStyle);
    ~TrackPresetSelectorComponent() override;

    int getHeaderExtraWidth() override;
    void layoutHeaderExtra (juce::Rectangle<int> area) override;
    void rebuildEntries() override;
    bool isItemEmphasised (int) override { return false; }
    bool isItemStarred (int item) override;
    void itemChosen (int item) override;
    bool toggleItemStar (int item) override;
    bool canStarItem (int item) override;

    Virodad::TrackPresetPicker::StyleSwitch* getStyleSwitch() noexcept { return styleSwitch.get(); }

private:
    bool valid (int item) const noexcept { return item >= 0 && item < (int) presets.size(); }
    bool matches (const PresetEntry& preset, const juce::String& query) const;
    void styleChosen (Virodad::TrackPresetPicker::Style style);

    std::vector<PresetEntry> presets;
    std::set<juce::String> starredPaths;
    Virodad::TrackPresetPicker::ChosenCallback onChosen;
    Virodad::TrackPresetPicker::StyleCallback onStyle;
    std::unique_ptr<Virodad::TrackPresetPicker::StyleSwitch> styleSwitch;
};
