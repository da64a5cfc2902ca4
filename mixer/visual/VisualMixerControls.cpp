// The visual mixer's controls for controller links: a volume and a pan per
// track, keyed by engine slot, and the master's two. Message thread.
#include "mixer/visual/VisualMixerPanel.h"

#include "store/StateStore.h"

namespace M = Virodad::Mixer;
namespace S = VirodadStore;

namespace
{
// Matches the track's index field, not its position in the list. The result points into the given
// state, so it is for immediate use only.
const S::TrackState* trackWithIndex (const S::AppState& state, int index)
{
    for (const auto& t : state.tracks)
        if (t.index == index)
            return &t;
    return nullptr;
}
} // namespace

void VisualMixerPanel::wireCcUndoGroup (MixerMappedControl& control, const juce::String& label)
{
    control.groupRunsAsUndoSteps (store, label);
}

void VisualMixerPanel::applyControllerValue (int trackIndex, bool pan, float value)
{
    if (pan)
        sendTrackPan (trackIndex, value);
    else
        sendTrackVolume (trackIndex, value);
}

// Brings the two control maps in line with the store's tracks: adds controls for new indexes, then
// drops those whose index is gone.
void VisualMixerPanel::updateTrackMappedControls()
{
    getChannels();
    // Without a channel source the stored revision stays as it was, so a later call tries again.
    if (channelSource == nullptr || channelSource->version == lastControlsRevision)
        return;
    lastControlsRevision = channelSource->version;

    std::set<int> seen;
    for (const auto& t : store.getState().tracks)
    {
        const int i = t.index;
        seen.insert (i);
        // The label counts from 1 and the target id from 0: index 0 gives "Track 1" and
        // "track/0/volume".
        const auto prefix = "MIDI: Visual Mixer Track " + juce::String (i + 1) + " ";
        const auto ti = juce::String (i);
        // An existing control is left untouched and is not configured again. Controls belong to
        // the index, so another track that takes over an index also takes over its control.
        if (auto [it, added] = trackVolumeControls.try_emplace (i); added)
        {
            it->second.configure (
                this,
                [this, i] {
                    // Looked up anew at each read, since a pointer kept from an earlier state
                    // could dangle. A missing track reads as the default, 1 for volume and 0 for
                    // pan.
                    const auto* x = trackWithIndex (store.getState(), i);
                    return x != nullptr ? x->volume : 1.0f;
                },
                [this, i] (float v) { applyControllerValue (i, false, v); }, 0.0f, 2.0f, 1.0f);
            it->second.setControllerTargetId ("track/" + ti + "/volume");
            wireCcUndoGroup (it->second, prefix + "Volume");
        }
        if (auto [it, added] = trackPanControls.try_emplace (i); added)
        {
            it->second.configure (
                this,
                [this, i] {
                    const auto* x = trackWithIndex (store.getState(), i);
                    return x != nullptr ? x->pan : 0.0f;
                },
                [this, i] (float v) { applyControllerValue (i, true, v); }, -1.0f, 1.0f, 0.0f);
            it->second.setControllerTargetId ("track/" + ti + "/pan");
            wireCcUndoGroup (it->second, prefix + "Pan");
        }
    }
    // erase() returns the next valid iterator, so the loop must not advance again after removing
    // an entry.
    for (auto* map : {&trackVolumeControls, &trackPanControls})
        for (auto it = map->begin(); it != map->end();)
            it = seen.count (it->first) == 0 ? map->erase (it) : std::next (it);
}

// Null when the index has no control. The pointer dies when updateTrackMappedControls() removes
// the entry, so fetch it again rather than keep it.
MixerMappedControl* VisualMixerPanel::trackVolumeControl (int trackIndex)
{
    const auto it = trackVolumeControls.find (trackIndex);
    return it != trackVolumeControls.end() ? &it->second : nullptr;
}

MixerMappedControl* VisualMixerPanel::trackPanControl (int trackIndex)
{
    const auto it = trackPanControls.find (trackIndex);
    return it != trackPanControls.end() ? &it->second : nullptr;
}

std::optional<juce::int64> VisualMixerPanel::trackIdAtIndex (int trackIndex)
{
    // With no channel source the index is taken as a position in the store's track list; otherwise
    // it is matched against each channel's trackIndex, leaving out the master.
    if (channelSource == nullptr)
    {
        const auto& tracks = store.getState().tracks;
        if (trackIndex >= 0 && trackIndex < (int)tracks.size())
            return tracks[(size_t)trackIndex].trackId;
        return std::nullopt;
    }
    for (const auto& c : getChannels())
        if (!c.isMaster && c.trackIndex == trackIndex)
            return c.trackId;
    return std::nullopt;
}
