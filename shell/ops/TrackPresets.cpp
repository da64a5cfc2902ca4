#include "shell/ops/TrackPresets.h"

#include "Common/OutsideText.h"
#include "Common/SafeJson.h"
#include "store/json/TrackJson.h"

namespace Virodad
{
juce::var readPresetTrackJson (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::var json;
    if (parseJsonSafely (readTextFile (file), json).failed() || !json.isObject())
        return {};
    const auto format = json.getProperty ("format", {}).toString();
    if (format != "virodad-track-preset" && format != "harbinet-track-preset")
        return {};
    const auto track = json.getProperty ("track", {});
    return track.isObject() ? track : juce::var();
}

VirodadStore::TrackState trackFromPreset (const juce::var& presetTrack, const VirodadStore::TrackState& current,
                                          int targetIndex)
{
    auto track = VirodadStore::trackStateFromVar (presetTrack);
    track.trackId = current.trackId;
    track.index = targetIndex;
    track.trackUid = current.trackUid;
    track.contentIds = current.contentIds;
    track.mute = current.mute;
    track.solo = current.solo;
    track.monitor = current.monitor;
    track.armed = track.type != VirodadStore::TrackState::Type::Bus && current.armed;
    track.colorIndex = current.colorIndex;
    track.customColor = current.customColor;
    // A preset saved from the engine's snapshot carries neither; the place keeps its own.
    if (!presetTrack.hasProperty ("name"))
        track.name = current.name;
    if (!presetTrack.hasProperty ("height"))
        track.height = current.height;
    return track;
}
} // namespace Virodad
