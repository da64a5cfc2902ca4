/*
 * A press outside the rows arrives through the onPress callbacks wired here and becomes a popup
 * menu, a marquee or a cleared clip selection. The menu runs asynchronously, and its result goes
 * to a handler that either sends an intent or opens the preset picker, whose choice is then sent
 * as an intent too. The preset list moves along that path, so the picker offers the same presets
 * that enabled the menu entry. Both callbacks hold a SafePointer, because the panel can be deleted
 * while the menu or the picker is still open.
 */
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "browser/TrackPresetPicker.h"

#include <algorithm>

// The empty-area menu below the rows and the track preset pickers it and
// the headers open.
namespace Arr = Virodad::Arrangement;
using PresetList = std::vector<Virodad::TrackPresetManager::PresetEntry>;

namespace
{
// The ids start at 1 because JUCE reports a dismissed menu as 0.
enum EmptyAreaItem
{
    addTrackItem = 1,
    collapseAllItem = 2,
    loadPresetItem = 3
};
} // namespace

void TracksArrangementPanel::wireEmptyAreas()
{
    const auto press = [this] (const juce::MouseEvent& e, bool inLanes)
    {
        if (e.mods.isPopupMenu())
        {
            const auto at = e.getScreenPosition();
            showEmptyAreaAddTrackMenu ({at.x, at.y, 1, 1});
        }
        else if (inLanes && e.mods.isLeftButtonDown())
        {
            // The lanes content clears this flag just before calling onPress, so it has to be set
            // in here; its mouseDrag and mouseUp feed the marquee only while the flag is up.
            lanesContent->marqueeGesture = true;
            beginMarquee (e.position);
        }
        else if (! inLanes)
            clearClipSelection (true);
    };
    infoContent->onPress = [press] (const juce::MouseEvent& e) { press (e, false); };
    lanesContent->onPress = [press] (const juce::MouseEvent& e) { press (e, true); };
}

juce::PopupMenu TracksArrangementPanel::makeEmptyAreaAddTrackMenu (bool havePresets) const
{
    juce::PopupMenu menu;
    menu.addItem (addTrackItem, TRANS ("Add track..."));
    menu.addItem (loadPresetItem, TRANS ("Load preset..."), havePresets);
    // Collapsing is done purely by sending an intent, so with no receiver the entry is left out.
    if (onIntent != nullptr)
    {
        menu.addSeparator();
        menu.addItem (collapseAllItem, allRowsCollapsed() ? TRANS ("Expand all tracks") : TRANS ("Collapse all tracks"));
    }
    return menu;
}

void TracksArrangementPanel::showEmptyAreaAddTrackMenu (juce::Rectangle<int> targetArea)
{
    // Read once; the choice keeps the list.
    auto presets = Virodad::TrackPresetManager::listPresets();
    juce::Component::SafePointer<TracksArrangementPanel> safe (this);
    makeEmptyAreaAddTrackMenu (!presets.empty())
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (targetArea),
                        [safe, targetArea, presets = std::move (presets)] (int result) mutable
                        {
                            if (safe != nullptr)
                                safe->handleEmptyAreaMenuResult (result, targetArea, std::move (presets));
                        });
}

void TracksArrangementPanel::handleEmptyAreaMenuResult (int result, juce::Rectangle<int> targetArea, PresetList presets)
{
    // A dismissed menu has to stop here, or it would fall through to the last branch and ask for
    // the add-track dialog.
    if (result == 0)
        return;
    if (result == loadPresetItem)
        showTrackPresetPickerForNewTrack (targetArea, std::move (presets));
    else if (result == collapseAllItem)
        send (Arr::ToggleAllTracksCollapsedIntent{});
    else
        send (Arr::ShowAddTrackDialogIntent{});
}

void TracksArrangementPanel::showTrackPresetPickerForNewTrack (juce::Rectangle<int> targetArea, PresetList presets)
{
    Virodad::TrackPresetPicker::Request request;
    request.presets = std::move (presets);
    request.target = this;
    request.area = targetArea;
    request.onChosen = [safe = juce::Component::SafePointer<TracksArrangementPanel> (this)] (
                           const Virodad::TrackPresetManager::PresetEntry& e)
    {
        if (safe != nullptr)
            safe->send (Arr::AddTrackFromPresetIntent{e.file});
    };
    Virodad::TrackPresetPicker::show (std::move (request));
}
