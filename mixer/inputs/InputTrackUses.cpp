/*
 * Finds which tracks listen to the shown inputs, and shortens device channel names. Track fields
 * are copied into plain views for buildInputRoutingMap, and its entries are then joined by track
 * index with the track's colours.
 */
#include "mixer/inputs/InputTrackUses.h"

#include "engine/inputs/DeviceInputs.h"
#include "store/AppState.h"

namespace Virodad::InputsModel
{
TrackUses buildInputTrackUses (const VirodadStore::AppState& state, const std::vector<StripInfo>& shownInputs)
{
    if (shownInputs.empty())
        return {};
    std::vector<InputTrackView> views;
    views.reserve (state.tracks.size());
    // Points into state.tracks and is used only within this call. If two tracks share an index,
    // the later one wins.
    std::map<int, const VirodadStore::TrackState*> byIndex;
    for (const auto& t : state.tracks)
    {
        byIndex[t.index] = &t;
        InputTrackView v;
        v.trackIndex = t.index;
        v.name = t.name;
        v.isAudioTrack = t.type == VirodadStore::TrackState::Type::Audio;
        v.armed = t.armed;
        v.monitoring = t.monitor;
        v.inputChannel = t.audioInputChannelIndex;
        v.stereo = t.audioInputStereo;
        views.push_back (v);
    }
    std::vector<int32_t> channels;
    for (const auto& in : shownInputs)
        channels.push_back (in.channel);

    TrackUses uses;
    for (const auto& [channel, entries] : buildInputRoutingMap (views, channels))
        for (const auto& e : entries)
        {
            // operator[] adds a null pointer for an unknown index, so the colours below fall back
            // to 0 and empty text.
            const auto* track = byIndex[e.trackIndex];
            uses[channel].push_back ({e.trackIndex, e.trackName, track != nullptr ? track->colorIndex : 0,
                                      track != nullptr ? track->customColor : juce::String(), e.role, e.armed,
                                      e.monitoring, e.automaticInput});
        }
    return uses;
}

juce::String defaultInputName (const juce::String& text)
{
    // " channel " is 9 characters long, hence at + 9. "Mic channel 3" becomes "Mic", while "Mic
    // channel A" stays whole because its tail is not all digits.
    const auto trimmed = text.trim();
    const int at = trimmed.lastIndexOf (" channel ");
    if (at > 0)
    {
        const auto tail = trimmed.substring (at + 9).trim();
        if (tail.isNotEmpty() && tail.containsOnly ("0123456789"))
            return trimmed.substring (0, at).trim();
    }
    return trimmed;
}
} // namespace Virodad::InputsModel
