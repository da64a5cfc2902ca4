#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// First form of one track's lane in the arrangement: so far only the list of
// its automation lanes and which of them are open.
class TrackLaneComponent : public juce::Component
{
public:
    struct AutomationLane
    {
        juce::String parameterId;
        bool shown = false;
    };
    std::vector<AutomationLane> automationLanes;

    // Whether an open automation lane has exactly this parameter id.
    bool showsAutomationLane (const juce::String& parameterId) const;
};
