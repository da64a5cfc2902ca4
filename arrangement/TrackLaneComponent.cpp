/*
 * Scans the lanes one by one for an open lane with the given id; a closed lane never matches.
 */
#include "arrangement/TrackLaneComponent.h"

bool TrackLaneComponent::showsAutomationLane (const juce::String& parameterId) const
{
    for (const auto& lane : automationLanes)
        if (lane.shown && lane.parameterId == parameterId)
            return true;
    return false;
}
