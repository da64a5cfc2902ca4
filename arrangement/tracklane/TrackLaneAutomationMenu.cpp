// The right-click menu of a track automation row: hide, clear, delete,
// quantize, simplify, copy, paste and the process-wide row size. The result
// handler holds only a weak reference to the lane and the row's parameter id,
// so rows that change while the menu is open never shift the target.

#include "arrangement/tracklane/TrackLaneComponent.h"

namespace
{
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

int TrackLaneComponent::automationRowAt (int y) const
{
    if (collapsed || automationRows.empty())
        return -1;
    const int top = effectiveClipAreaHeight();
    if (y < top)
        return -1;
    const int row = (y - top) / automationRowHeight;
    return row < (int) automationRows.size() ? row : -1;
}

std::vector<TrackLaneComponent::MenuItem> TrackLaneComponent::automationMenuItems (int row) const
{
    if (row < 0 || row >= (int) automationRows.size())
        return {};
    const int points = (int) automationRows[(size_t) row].lane.points.size();
    const bool canPaste = hasAutomationClipboard && hasAutomationClipboard();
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
        MenuItem size{sizeSmall + i, sizes[i], true, automationLaneSize == i, i == 0};
        size.subMenu = "Automation lane size";
        items.push_back (size);
    }
    return items;
}

void TrackLaneComponent::handleAutomationMenuResult (int result, const juce::String& parameterId)
{
    const int t = trackIndex;
    const auto call = [&] (const std::function<void (int, const juce::String&)>& f)
    {
        if (f)
            f (t, parameterId);
    };
    switch (result)
    {
        case hideLane: call (onAutomationLaneHidden); break;
        case clearLane: call (onAutomationLaneCleared); break;
        case deleteLane: call (onAutomationLaneDeleted); break;
        case copyLane: call (onAutomationCopy); break;
        case pasteLane: call (onAutomationPaste); break;
        case simplifyLane: call (onAutomationSimplify); break;
        case quantizeLane:
            if (onAutomationQuantize)
                onAutomationQuantize (t, parameterId, gridBeats);
            break;
        case sizeSmall:
        case sizeMedium:
        case sizeLarge:
            if (onAutomationLaneSizeChanged)
                onAutomationLaneSizeChanged (result - sizeSmall);
            break;
        default: break;
    }
}

void TrackLaneComponent::showAutomationContextMenu (int row, juce::Point<int> screenPosition)
{
    const auto items = automationMenuItems (row);
    if (items.empty())
        return;
    juce::Component::SafePointer<TrackLaneComponent> lane (this);
    makePopupMenu (items).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
        [lane, parameterId = automationRows[(size_t) row].parameterId] (int result)
        {
            if (lane != nullptr && result != 0)
                lane->handleAutomationMenuResult (result, parameterId);
        });
}
