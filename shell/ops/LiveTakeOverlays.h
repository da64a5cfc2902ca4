#pragma once

// What the arrangement lanes show of a running take: each take clip's view
// model grown to the playhead, its held notes drawn as still sounding. A
// clip's model is rebuilt only when the engine clip changed, so a tick of a
// take whose notes stay put allocates nothing. Message thread only; the take
// clips are read there, where the recorder writes them.

#include "arrangement/presenter/ArrangementClipVM.h"
#include "shell/MidiRecordingController.h"

#include <vector>

namespace Virodad
{
class LiveTakeOverlays
{
public:
    using HeldNotes = std::vector<MidiRecordingController::HeldNoteInfo>;

    // The overlay of a take clip with the playhead and the held notes of its
    // track in timeline beats (none for an audio take).
    const Arrangement::ClipVM& overlayFor (const TrackContent& clip, double playheadBeat, const HeldNotes& held);
    // The take ended: its clips' models go.
    void forget();

private:
    struct ClipKey
    {
        juce::int64 contentId = 0;
        Arrangement::NotesQuickKey notes;
        double startBeat = 0.0, lengthBeats = 0.0, contentStartOffset = 0.0, loopLengthBeats = 0.0;
        const void* audio = nullptr;
        int audioSamples = 0;
        juce::String name;

        bool operator== (const ClipKey&) const = default;
    };
    struct Built
    {
        ClipKey key;
        Arrangement::ClipVM model; // as the presenter builds it, before the playhead
    };
    static ClipKey keyOf (const TrackContent& clip);

    std::vector<Built> built;
    Arrangement::MiniNotesCache miniNotes;
    std::vector<Arrangement::ClipVM::HeldNote> heldScratch;
    Arrangement::ClipVM shown;
};
} // namespace Virodad
