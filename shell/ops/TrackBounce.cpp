/*
 * Puts a rendered file into the project through store dispatches. Both refusals come before the
 * first change, so a false return leaves the store untouched. After that either a new track is
 * added and named, or the old clips are deleted and the effect chain bypassed; the same helper
 * makes the clip in both cases, inside one transaction.
 */
#include "shell/ops/TrackBounce.h"
#include "shell/ops/WrittenSampleClip.h"

#include "store/actions/ClipActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
bool hasTrackCapacity (const VirodadStore::AppState& state, int adding)
{
    // With 127 tracks one more fits; with 128 it doesn't.
    return (int)state.tracks.size() + adding <= maxProjectTracks;
}

juce::String bounceName (const juce::String& trackName)
{
    return trackName.isNotEmpty() ? trackName + " (bounce)" : juce::String ("Bounce");
}

bool applyBounceResult (VirodadStore::StateStore& store, int trackIndex, bool toNewTrack, const juce::File& file,
                        double sampleRate, double lengthSeconds, const std::function<double (double)>& secondsToBeat)
{
    const auto& state = store.getState();
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return false;
    // A copy, because the dispatches below change the store while the clip ids and the frozen flag
    // are still needed.
    const auto track = state.tracks[(size_t)trackIndex];
    const auto name = bounceName (track.name);
    // The clip starts at beat 0, so the beat at the render's end is also its length. Very short
    // renders are raised to one beat: 0.25 s at 120 BPM is half a beat and becomes 1.
    const double lengthBeats = juce::jmax (1.0, secondsToBeat (lengthSeconds));
    if (toNewTrack && !hasTrackCapacity (state, 1))
        return false;

    auto makeClip = [&] (int target)
    {
        store.dispatch (writtenSampleClip (target, 0.0, lengthBeats, name, file, sampleRate, lengthSeconds,
                                           store.nextEntityId()));
    };

    if (toNewTrack)
    {
        const VirodadStore::StateStore::ScopedTransaction group (store, "Bounce track to new track");
        VirodadStore::AddTrackAction add;
        add.trackType = (int)VirodadStore::TrackState::Type::Audio;
        add.insertIndex = trackIndex + 1;
        add.trackId = store.nextEntityId();
        add.colorIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
        VirodadStore::SetTrackNameAction rename;
        // The add must come first: this index refers to the track just inserted below the source.
        rename.trackIndex = trackIndex + 1;
        rename.name = name;
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        store.dispatch (rename);
        makeClip (trackIndex + 1);
        return true;
    }

    const VirodadStore::StateStore::ScopedTransaction group (store, "Bounce track in place");
    // Walks the copied id list, so deleting clips can't disturb the loop.
    for (const auto id : track.contentIds)
    {
        VirodadStore::DeleteContentAction del;
        del.contentId = id;
        del.undo = VirodadStore::makeActionUndoInfo ("Delete clip", true, false);
        store.dispatch (del);
    }
    makeClip (trackIndex);
    VirodadStore::SetTrackEffectChainBypassedAction bypass;
    bypass.trackIndex = trackIndex;
    bypass.bypassed = true;
    bypass.undo = VirodadStore::makeActionUndoInfo ("Toggle track effect chain bypass", true, false);
    store.dispatch (bypass);
    if (track.frozen)
    {
        VirodadStore::SetTrackFrozenAction thaw;
        thaw.trackIndex = trackIndex;
        thaw.undo = VirodadStore::makeActionUndoInfo ("Freeze track", true, false);
        VirodadStore::dispatchSetTrackFrozenAction (store, thaw);
    }
    return true;
}
} // namespace Virodad
