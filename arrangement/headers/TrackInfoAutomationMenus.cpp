// The header's automation picker and hide-all pop-up. Both only gather a
// choice and hand it to the header's callbacks; their result handlers hold a
// weak reference to the header.

#include "arrangement/headers/TrackInfoComponent.h"

#include "widgets/AutomationParamSelectorComponent.h"

// Without a parameter callback an empty list goes in, and the builder falls back to volume and
// pan. The controller row is offered only while a callback exists to handle it.
std::vector<Virodad::TrackAutomationOption> TrackInfoComponent::automationOptions() const
{
    const auto params = getAutomatableParams ? getAutomatableParams (trackIndex) : std::vector<Virodad::AutomatableParam>{};
    return Virodad::buildAutomationOptions (params, automationLaneIds, visibleTrackLaneIds, visibleClipLaneIds, trackKind,
                                            isMaster, hasSelectedClip, onAddMidiCcAutomation != nullptr);
}

// Translates the rows into the picker's own option type and, after a choice, finds the row again
// by id and heading. The rows are captured by value, so the choice is matched against what was
// shown, even if lanes were opened or closed meanwhile.
void TrackInfoComponent::showAutomationMenu()
{
    const auto rows = automationOptions();
    std::vector<Virodad::AutomationParamOption> options;
    for (const auto& r : rows)
    {
        Virodad::AutomationParamOption o;
        o.id = r.id;
        o.name = r.label;
        o.group = r.heading;
        o.highlighted = r.hasAutomation;
        o.ticked = r.shown;
        options.push_back (o);
    }
    juce::Component::SafePointer<TrackInfoComponent> header (this);
    auto picker = std::make_unique<AutomationParamSelectorComponent> (
        std::move (options),
        [header, rows] (const Virodad::AutomationParamOption& chosen)
        {
            if (header == nullptr)
                return;
            for (const auto& r : rows)
                // Track and clip rows of one parameter differ in their heading.
                if (r.id == chosen.id && r.heading == chosen.group)
                {
                    header->handleAutomationChoice (r);
                    return;
                }
        });
    SelectorComponentBase::launchCallOut (std::move (picker), automationButton.getScreenBounds(), nullptr);
}

// Tests the three action ids first, since they would otherwise be passed on as parameter ids. What
// remains is a parameter whose lane is to be shown.
void TrackInfoComponent::handleAutomationChoice (const Virodad::TrackAutomationOption& chosen)
{
    // A local copy, so a callback that renumbers this header cannot send the rest of the loop to
    // another track.
    const int t = trackIndex;
    if (chosen.id == Virodad::addMidiCcOptionId())
    {
        if (onAddMidiCcAutomation)
            onAddMidiCcAutomation (t);
        return;
    }
    if (chosen.id == Virodad::hideAllOptionId())
    {
        if (onSetAutomationLanesVisible)
            onSetAutomationLanesVisible (t, false);
        return;
    }
    if (chosen.id == Virodad::showAllOptionId())
    {
        // The parameters as they are now; a callback may delete this header.
        const auto params = getAutomatableParams ? getAutomatableParams (t) : std::vector<Virodad::AutomatableParam>{};
        // Copies of the sets, because opening a lane may change the members during the loop.
        // Whether a lane was closed is judged as of the moment of the choice.
        const auto track = visibleTrackLaneIds, clip = visibleClipLaneIds;
        juce::Component::SafePointer<TrackInfoComponent> alive (this);
        for (const auto& p : params)
        {
            if (p.hasLaneData && track.count (p.id) == 0 && onShowTrackAutomationLane)
                onShowTrackAutomationLane (t, p.id);
            // Checked after either callback, since the next step reads members of this header
            // again.
            if (alive == nullptr)
                return;
            if (p.hasClipData && clip.count (p.id) == 0 && onShowClipAutomationLane)
                onShowClipAutomationLane (t, p.id);
            if (alive == nullptr)
                return;
        }
        return;
    }
    // Track and clip rows of one parameter share its id, so only the flag tells which kind of lane
    // to open.
    const auto& show = chosen.isClip ? onShowClipAutomationLane : onShowTrackAutomationLane;
    if (show)
        show (t, chosen.id);
}

void TrackInfoComponent::showHideAllAutomationPopup()
{
    // With no lane open there is nothing to hide, so no menu appears.
    if (visibleTrackLaneIds.empty() && visibleClipLaneIds.empty())
        return;
    juce::PopupMenu menu;
    menu.addItem (1, "Hide all automation");
    juce::Component::SafePointer<TrackInfoComponent> header (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (automationButton.getScreenBounds()),
                        [header] (int result)
                        {
                            // The result is 0 when the menu is dismissed, so only a real click on
                            // the item gets through.
                            if (result == 1 && header != nullptr && header->onSetAutomationLanesVisible)
                                header->onSetAutomationLanesVisible (header->trackIndex, false);
                        });
}
