// The right-click menu of an automation row (a track lane, or one clip's
// curve): hide, clear, delete, quantize, simplify, copy, paste and the
// process-wide row size. The result handler holds only a weak reference to
// the lane, the clip id and the row's parameter id, so rows that change while
// the menu is open never shift the target.

#include "arrangement/tracklane/TrackLaneComponent.h"

namespace
{
// Ids start at 1 because a dismissed popup reports 0, which the menu callback ignores. The three
// size ids must stay consecutive and in this order: `result - sizeSmall` turns 10, 11 and 12 into
// 0, 1 and 2, the same indexes that pick the tick mark.
enum AutomationAction
{
    clearLane = 1,
    deleteLane = 2,
    copyLane = 3,
    pasteLane = 4,
    simplifyLane = 5,
    quantizeLane = 6,
    sizeSmall = 10,
    sizeMedium = 11,
    sizeLarge = 12,
    hideLane = 20
};
} // namespace

// An empty list means there is no such row, and showAutomationContextMenu then opens nothing.
std::vector<TrackLaneComponent::MenuItem> TrackLaneComponent::automationMenuItems (int row, juce::int64 clipId) const
{
    if (row < 0 || row >= (int) automationRows.size())
        return {};
    const auto& r = automationRows[(size_t) row];
    const ::AutomationLane* lane = nullptr;
    // A clip id selects that clip's curve and 0 the row's own lane. Either may be missing, which
    // counts as zero points and disables Quantize and Simplify.
    if (clipId != 0)
        lane = findClipAutomation (clipId, r.parameterId);
    else if (r.lane)
        lane = &*r.lane;
    const int points = lane != nullptr ? (int) lane->points.size() : 0;
    const bool canPaste = hasAutomationClipboard && hasAutomationClipboard();
    // Quantize needs at least one point and a grid, as gridBeats is 0 when snapping is off.
    // Simplify needs three points.
    std::vector<MenuItem> items{
        {hideLane, "Hide automation"},
        {clearLane, "Clear automation", true, false, true},
        {deleteLane, "Delete automation"},
        {quantizeLane, "Quantize", points > 0 && gridBeats > 0.0},
        {simplifyLane, "Simplify", points > 2},
        {copyLane, "Copy automation", true, false, true},
        {pasteLane, "Paste automation", canPaste},
    };
    const char* sizes[]{"Small", "Medium", "Large"};
    for (int i = 0; i < 3; ++i)
    {
        MenuItem size{sizeSmall + i, sizes[i], true, (int) automationLaneSize == i, i == 0};
        size.subMenu = "Automation lane size";
        items.push_back (size);
    }
    return items;
}

void TrackLaneComponent::handleAutomationMenuResult (int result, juce::int64 clipId, const juce::String& parameterId)
{
    const int t = trackIndex;
    // The clip id alone decides between the track and the clip callback, and an unset callback
    // makes the choice do nothing.
    const auto call = [&] (const std::function<void (int, const juce::String&)>& trackRow,
                           const std::function<void (int, juce::int64, const juce::String&)>& clipRow)
    {
        if (clipId == 0 && trackRow)
            trackRow (t, parameterId);
        else if (clipId != 0 && clipRow)
            clipRow (t, clipId, parameterId);
    };
    switch (result)
    {
        case hideLane: call (onAutomationLaneHidden, onClipAutomationHidden); break;
        case clearLane: call (onAutomationLaneCleared, onClipAutomationCleared); break;
        case deleteLane: call (onAutomationLaneDeleted, onClipAutomationDeleted); break;
        case copyLane: call (onAutomationCopy, onClipAutomationCopy); break;
        case pasteLane: call (onAutomationPaste, onClipAutomationPaste); break;
        case simplifyLane: call (onAutomationSimplify, onClipAutomationSimplify); break;
        // Handled apart from `call` because these callbacks also take the grid size.
        case quantizeLane:
            if (clipId == 0 && onAutomationQuantize)
                onAutomationQuantize (t, parameterId, gridBeats);
            else if (clipId != 0 && onClipAutomationQuantize)
                onClipAutomationQuantize (t, clipId, parameterId, gridBeats);
            break;
        case sizeSmall:
        case sizeMedium:
        case sizeLarge:
            if (onAutomationLaneSizeChanged)
                onAutomationLaneSizeChanged (static_cast<Virodad::AutomationLaneSize> (result - sizeSmall));
            // A chosen size gives the rows their share again.
            if (automationAreaHeight >= 0)
            {
                // Back to -1, so clipAreaHeight divides by weight again; the carry goes too, since
                // it is the rounding rest of the old fixed height. A lane already at -1 skips this
                // and only reports the size.
                automationAreaHeight = -1;
                automationAreaCarry = 0.0;
                repaintLane();
                if (onAutomationAreaHeightChanged)
                    onAutomationAreaHeightChanged (t);
            }
            break;
        default: break;
    }
}

void TrackLaneComponent::showAutomationContextMenu (int row, juce::Point<float> position, juce::int64 clipId)
{
    const auto items = automationMenuItems (row, clipId);
    if (items.empty())
        return;
    // The menu is asynchronous, so the lane may be deleted before an answer arrives; the
    // SafePointer is null by then.
    juce::Component::SafePointer<TrackLaneComponent> lane (this);
    const auto screen = localPointToGlobal (position).roundToInt();
    // Reading the row here is within bounds because a non-empty item list proves the index valid.
    // The parameter id is copied now, as the index may mean another row later.
    makePopupMenu (items).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
        [lane, clipId, parameterId = automationRows[(size_t) row].parameterId] (int result)
        {
            if (lane != nullptr && result != 0)
                lane->handleAutomationMenuResult (result, clipId, parameterId);
        });
}
