// Automation lane JSON: a lane object (both the engine's and the state's
// reader) or a clip's array of lanes; what is read is evaluated as the audio
// thread would, and must give values in 0..1.

#include "fuzz/FuzzInput.h"

#include "Common/AutomationLane.h"
#include "store/json/AutomationLaneJson.h"

#include <cmath>

namespace
{
void evaluate (const AutomationLane& lane)
{
    const double beats[] = {-1.0, 0.0, 0.5, 1.0, 3.999, 16.0, 1.0e9};
    for (const auto beat : beats)
    {
        const auto value = lane.valueAtBeat (beat);
        if (!(value >= 0.0f && value <= 1.0f))
            VirodadFuzz::fail ("lane value " + juce::String (value) + " at beat " + juce::String (beat));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);

    auto lane = AutomationLane::fromVar (document);
    evaluate (lane);
    evaluate (AutomationLane::fromVar (lane.toVar()));

    auto thinned = lane;
    simplifyAutomationPoints (thinned, 0.01, true);
    evaluate (thinned);
    lane.quantizePoints (0.25);
    evaluate (lane);

    const auto stateLane = VirodadStore::automationLaneFromVar (document);
    VirodadStore::automationLaneFromVar (VirodadStore::automationLaneToVar (stateLane));

    for (const auto& clipLane : VirodadStore::automationLanesFromVar (document))
        evaluate (clipLane);
    return 0;
}
