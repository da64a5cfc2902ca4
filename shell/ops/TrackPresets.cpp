/*
 * Reads a track from the preset's data, then overwrites what belongs to the place with the current
 * track's values.
 */
#include "shell/ops/TrackPresets.h"

#include "store/json/TrackJson.h"

namespace Virodad
{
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
    // The type tested here is the preset's, so an armed track that takes a bus preset ends up
    // disarmed.
    track.armed = track.type != VirodadStore::TrackState::Type::Bus && current.armed;
    track.colorIndex = current.colorIndex;
    track.customColor = current.customColor;
    // A preset saved from the engine's snapshot carries neither; the place keeps its own.
    if (!presetTrack.hasProperty ("name"))
        track.name = current.name;
    // Tests the preset data itself, because the parsed track cannot show whether a height was
    // given.
    if (!presetTrack.hasProperty ("height"))
        track.height = current.height;
    return track;
}
} // namespace Virodad
