/*
 * Supplies drum voice names, reads route targets out of loosely typed values and defines the
 * routing documents' property keys.
 */
#include "Common/DrumRoutingNames.h"

#include <cmath>

namespace Virodad
{
juce::String drumVoiceName (int voiceIndex)
{
    // The position in this list is the voice index, so reordering it would rename voices.
    static const juce::StringArray names{"Kick",   "Snare",  "Tom Lo", "Tom Mid", "Tom Hi",
                                         "HiHat1", "HiHat2", "HiHat3", "Cymbal1", "Cymbal2"};
    return juce::isPositiveAndBelow (voiceIndex, names.size()) ? names[voiceIndex] : juce::String();
}

std::optional<juce::int64> routeTargetId (const juce::var& value)
{
    // Booleans and strings match neither this test nor the next, so even "12" as text gives no id.
    if (value.isInt() || value.isInt64())
        return (juce::int64) value;
    if (value.isDouble())
        if (const auto d = (double) value; std::abs (d) < 9.0e18) // false for a NaN too
            return (juce::int64) d;
    return std::nullopt;
}

namespace RoutingKeys
{
// Each key is built on its function's first call and then returned by reference, so it does not
// depend on static initialisation order.
#define VIRODAD_ROUTING_KEY(fn, text)                                                                                  \
    const juce::Identifier& fn()                                                                                       \
    {                                                                                                                  \
        static const juce::Identifier id (text);                                                                       \
        return id;                                                                                                     \
    }
VIRODAD_ROUTING_KEY (activeScene, "activeScene")
VIRODAD_ROUTING_KEY (drumOutputTargets, "drumOutputTargets")
VIRODAD_ROUTING_KEY (drumTracks, "drumTracks")
VIRODAD_ROUTING_KEY (enabled, "enabled")
VIRODAD_ROUTING_KEY (groupOutputTargets, "groupOutputTargets")
VIRODAD_ROUTING_KEY (name, "name")
VIRODAD_ROUTING_KEY (outputs, "outputs")
VIRODAD_ROUTING_KEY (scene, "scene")
VIRODAD_ROUTING_KEY (targetId, "targetId")
VIRODAD_ROUTING_KEY (voiceOutputTargets, "voiceOutputTargets")
#undef VIRODAD_ROUTING_KEY
} // namespace RoutingKeys
} // namespace Virodad
