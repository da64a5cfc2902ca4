#pragma once

#include "arrangement/tracklane/TrackLaneComponent.h"

#include <memory>
#include <vector>

// First form of the arrangement's track area: the project's track count and
// one lane per track. The lane list may lag the count while it is rebuilt,
// so questions about a track check both.
class TracksArrangementPanel : public juce::Component
{
public:
    int trackCount = 0;
    std::vector<std::unique_ptr<TrackLaneComponent>> trackLanes;

    bool isAutomationLaneShown (int trackIndex, const juce::String& parameterId) const;
};
