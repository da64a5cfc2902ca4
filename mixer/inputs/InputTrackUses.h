#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace VirodadStore
{
struct AppState;
}

namespace Virodad::InputsModel
{
// One shown input: its device channel (its identity), its engine input
// (meters, trims, listen mask; the engine serves 0..31) and its name, the key
// under which the shell keeps its name, colour and trim.
struct StripInfo
{
    int channel = 0;
    int engineIndex = 0;
    juce::String name;
};

// One audio track listening to an input; side 0 the whole input, 1 the left
// of a stereo pair, 2 the right.
struct TrackUse
{
    int trackIndex = 0;
    juce::String name;
    int colorIndex = 0;
    juce::String customColor; // hexadecimal text, or empty
    int side = 0;
    bool armed = false, monitor = false, autoInput = false;
    bool operator== (const TrackUse&) const = default;
};

using TrackUses = std::map<int, std::vector<TrackUse>>;

// The audio tracks that are armed, monitoring or on a fixed input, by the
// shown channels they listen to (a stereo pair under both of its channels),
// in track order; empty when no input is shown.
TrackUses buildInputTrackUses (const VirodadStore::AppState& state, const std::vector<StripInfo>& shownInputs);

// The device's channel name without a trailing " channel <digits>".
juce::String defaultInputName (const juce::String& text);
} // namespace Virodad::InputsModel
