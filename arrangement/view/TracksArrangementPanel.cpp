#include "arrangement/view/TracksArrangementPanel.h"

bool TracksArrangementPanel::isAutomationLaneShown (int trackIndex, const juce::String& parameterId) const
{
    if (trackIndex < 0 || trackIndex >= trackCount || (size_t)trackIndex >= trackLanes.size())
        return false;
    const auto& lane = trackLanes[(size_t)trackIndex];
    return lane != nullptr && lane->showsAutomationLane (parameterId);
}
