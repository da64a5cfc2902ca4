/*
 * Keeps one finished view model per clip and hands out a copy of it with the currently held notes
 * drawn up to the playhead. The model is rebuilt when the clip's key differs from the stored one,
 * and the reference returned points at a single shared member that the next call or a forget
 * overwrites.
 */
#include "shell/ops/LiveTakeOverlays.h"

#include <algorithm>

namespace Virodad
{
LiveTakeOverlays::ClipKey LiveTakeOverlays::keyOf (const TrackContent& clip)
{
    ClipKey key;
    key.contentId = clip.uniqueId;
    key.notes = Arrangement::notesQuickKey (clip);
    key.startBeat = clip.startBeat;
    key.lengthBeats = clip.lengthBeats;
    key.contentStartOffset = clip.contentStartOffset;
    key.loopLengthBeats = clip.loopLengthBeats;
    key.audio = clip.processedAudio.get();
    key.audioSamples = clip.processedAudio != nullptr ? clip.processedAudio->getNumSamples() : 0;
    key.name = clip.name;
    return key;
}

const Arrangement::ClipVM& LiveTakeOverlays::overlayFor (const TrackContent& clip, double playheadBeat,
                                                         const HeldNotes& held)
{
    auto entry = std::find_if (built.begin(), built.end(), [&] (const Built& b) { return b.key.contentId == clip.uniqueId; });
    if (entry == built.end())
        entry = built.insert (built.end(), Built{});
    // A zero content id marks an entry just inserted, whose model has not been built yet.
    if (auto key = keyOf (clip); entry->model.contentId == 0 || ! (entry->key == key))
    {
        entry->key = std::move (key);
        // The cache keeps the recorded notes' miniature while only the playhead moves.
        entry->model = Arrangement::makeClipVM (clip, nullptr, nullptr, &miniNotes);
    }

    heldScratch.clear();
    for (const auto& note : held)
        heldScratch.push_back ({note.startBeat - clip.startBeat, note.note});
    // Held notes go onto a copy, so they never pile up in the cached model.
    shown = entry->model;
    shown.appendHeldNotes (playheadBeat - clip.startBeat, heldScratch);
    return shown;
}

void LiveTakeOverlays::forget()
{
    built.clear();
    miniNotes.clear();
    heldScratch.clear();
    shown = {};
}
} // namespace Virodad
