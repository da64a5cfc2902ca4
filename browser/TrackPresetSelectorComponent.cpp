/*
 * Turns a fixed list of presets into picker rows and reports one choice through a callback. A
 * preset row carries an index into presets, so that vector must keep its order while rows exist.
 * rebuildEntries derives the rows from the search text, sort order and star filter, and the item
 * methods map an index back to its preset. Stars are read into starredPaths at construction and
 * kept in step with the favourites hooks by toggleItemStar.
 */
#include "browser/TrackPresetSelectorComponent.h"

#include <algorithm>
#include <utility>

namespace Picker = Virodad::TrackPresetPicker;

TrackPresetSelectorComponent::TrackPresetSelectorComponent (std::vector<PresetEntry> p, Picker::ChosenCallback chosen,
                                                            Picker::StyleCallback style)
    : SelectorComponentBase (Picker::favouritesAvailable(), Picker::favouritesAvailable() && Picker::getStarredOnly(),
                             [] (bool on) { Picker::setStarredOnlyAndNotify (on); }, true),
      presets (std::move (p)), onChosen (std::move (chosen)), onStyle (std::move (style))
{
    // Filtering and painting ask this set instead of the hooks. Without favourites it stays empty,
    // and the star filter also starts off.
    if (Picker::favouritesAvailable())
        for (const auto& preset : presets)
            if (const auto path = preset.file.getFullPathName(); Picker::favouriteHooks().isFavourite (path))
                starredPaths.insert (path);
    if (onStyle != nullptr)
    {
        styleSwitch = std::make_unique<Picker::StyleSwitch>();
        // Set before onChange is attached, so preselecting List does not reach styleChosen.
        styleSwitch->setValue ((int) Picker::Style::List);
        styleSwitch->onChange = [this] (Picker::Style s) { styleChosen (s); };
        addAndMakeVisible (*styleSwitch);
    }
    // Pins the columns to this first list, so typing never changes the width.
    resetLayoutAndRebuild();
    // The base constructor ran before the switch existed, so the layout is done again now that
    // getHeaderExtraWidth has its final value.
    resized();
}

TrackPresetSelectorComponent::~TrackPresetSelectorComponent()
{
    // reset nulls the pointer before it deletes the switch, so a layout call set off by the
    // child's removal finds no switch.
    styleSwitch.reset();
}

int TrackPresetSelectorComponent::getHeaderExtraWidth()
{
    return styleSwitch != nullptr ? Picker::StyleSwitch::width : 0;
}

void TrackPresetSelectorComponent::layoutHeaderExtra (juce::Rectangle<int> r)
{
    if (styleSwitch == nullptr)
        return;
    const int h = juce::jmin (Picker::StyleSwitch::height, r.getHeight());
    styleSwitch->setBounds (r.getX() + (r.getWidth() - Picker::StyleSwitch::width) / 2,
                            r.getY() + (r.getHeight() - h) / 2, Picker::StyleSwitch::width, h);
}

// Expects a lower-case query, since only the preset's own texts are lowered here: "bass" finds
// "Synth Bass", "Bass" would not. The star filter comes first, so an empty query still hides
// unstarred presets.
bool TrackPresetSelectorComponent::matches (const PresetEntry& preset, const juce::String& query) const
{
    if (starFilterOn && starredPaths.count (preset.file.getFullPathName()) == 0)
        return false;
    if (query.isEmpty())
        return true;
    for (const auto* text : {&preset.name, &preset.category, &preset.trackType})
        if (text->toLowerCase().contains (query))
            return true;
    for (const auto& tag : preset.tags)
        if (tag.toLowerCase().contains (query))
            return true;
    return false;
}

void TrackPresetSelectorComponent::rebuildEntries()
{
    entries.clear();
    const auto query = getSearchText();
    bool anyPreset = false;
    if (isSortAlphabetical())
    {
        std::vector<int> order;
        for (int i = 0; i < (int) presets.size(); ++i)
            if (matches (presets[(size_t) i], query))
                order.push_back (i);
        // The natural, case-blind compare puts "Pad 2" before "pad 10". Equal names keep the order
        // they arrived in.
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b)
                          { return presets[(size_t) a].name.compareNatural (presets[(size_t) b].name, false) < 0; });
        for (const int i : order)
            entries.push_back ({2, i, presets[(size_t) i].name});
        anyPreset = !order.empty();
    }
    else
    {
        // Presets arrive sorted by category: one heading per run.
        bool headed = false;
        juce::String lastCategory;
        for (int i = 0; i < (int) presets.size(); ++i)
        {
            const auto& preset = presets[(size_t) i];
            if (preset.category.isEmpty() || !matches (preset, query))
                continue;
            // A heading is added just before a preset that passed, so no category stands empty.
            // Input out of order, such as Bass, Keys, Bass, would give Bass two headings.
            if (!headed || preset.category != lastCategory)
                entries.push_back ({0, -1, preset.category.toUpperCase()});
            headed = true;
            lastCategory = preset.category;
            entries.push_back ({2, i, preset.name});
            anyPreset = true;
        }
        // A second pass puts the uncategorised presets last, wherever they stood in the input.
        bool otherHeaded = false;
        for (int i = 0; i < (int) presets.size(); ++i)
        {
            const auto& preset = presets[(size_t) i];
            if (preset.category.isNotEmpty() || !matches (preset, query))
                continue;
            if (!std::exchange (otherHeaded, true))
                entries.push_back ({0, -1, juce::translate ("OTHER")});
            entries.push_back ({2, i, preset.name});
            anyPreset = true;
        }
    }
    // Index -1 fails valid(), so this row and the headings can be neither chosen nor starred.
    if (!anyPreset)
        entries.push_back ({0, -1, juce::translate ("(no matches)")});
    updateColumnCount();
}

bool TrackPresetSelectorComponent::isItemStarred (int item)
{
    return valid (item) && starredPaths.count (presets[(size_t) item].file.getFullPathName()) > 0;
}

bool TrackPresetSelectorComponent::canStarItem (int item)
{
    return valid (item) && Picker::favouritesAvailable();
}

// Returns the new star state; false also means that the item cannot be starred.
bool TrackPresetSelectorComponent::toggleItemStar (int item)
{
    if (!canStarItem (item))
        return false;
    const auto path = presets[(size_t) item].file.getFullPathName();
    const bool wasStarred = starredPaths.count (path) > 0;
    Picker::favouriteHooks().setFavourite (path, !wasStarred);
    if (wasStarred)
        starredPaths.erase (path);
    else
        starredPaths.insert (path);
    // Removing a star under the filter takes the row out of the list; any other toggle changes
    // just the star's look.
    if (starFilterOn && wasStarred)
        rebuildEntries();
    else
        repaint();
    return !wasStarred;
}

void TrackPresetSelectorComponent::itemChosen (int item)
{
    if (!valid (item))
        return;
    // Preset and callback are moved to locals first, because closing the call-out can destroy this
    // component. Emptying onChosen keeps a second click from reporting again.
    const auto preset = presets[(size_t) item];
    auto callback = std::exchange (onChosen, nullptr);
    dismissEnclosingCallOutBox (this);
    if (callback != nullptr)
        callback (preset);
}

void TrackPresetSelectorComponent::styleChosen (Picker::Style style)
{
    if (style == Picker::Style::List)
        return;
    // Same order as in itemChosen: take the callback, close, then call it without touching
    // members.
    auto callback = std::exchange (onStyle, nullptr);
    Picker::closeEnclosingCallOut (this, 0);
    if (callback != nullptr)
        callback (style);
}

namespace Virodad::TrackPresetPicker
{
void showListStyle (PresetList presets, ChosenCallback onChosen, juce::Rectangle<int> anchor, StyleCallback onStyle)
{
    SelectorComponentBase::launchCentredCallOut (
        std::make_unique<TrackPresetSelectorComponent> (std::move (presets), std::move (onChosen), std::move (onStyle)),
        anchor);
}
} // namespace Virodad::TrackPresetPicker
