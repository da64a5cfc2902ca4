#pragma once

#include "editors/PianoRollNotes.h"
#include "store/ContentState.h"
#include "store/DeviceSlotState.h"

#include <vector>

// The one application clipboard every editor shares. It holds one kind of
// payload at a time, and its kind decides which paste is offered. Copied
// clips live in the state's own clip clipboard (undoable, shared with
// collaborators); copiedContent only records what the last copy or cut took.
// Message thread only.
struct AppClipboard
{
    // 0 empty, 1 track content, 2 piano-roll notes, 3 sample audio (the sample
    // editor keeps its own), 4 effect slots, 5 MIDI-effect slots.
    int kind = 0;
    std::vector<Virodad::PianoRollNote> notes;
    double notesReference = 0.0; // the beat the copied notes are measured from
    std::vector<VirodadStore::EffectSlotState> effectSlots;
    std::vector<VirodadStore::MidiEffectSlotState> midiEffectSlots;

    struct CopiedClip
    {
        int trackIndex = -1;
        juce::int64 clipId = 0;
        VirodadStore::ContentState clip; // a copy of the record as it was copied
        double startBeat = 0.0;
    };
    // Filled by a successful copy or cut only, kept until the next one (also
    // across project loads).
    std::vector<CopiedClip> copiedContent;

    // Kind 1; the notes are emptied, the slot lists stay (not offered meanwhile).
    void markAsTrackContent();
    // Kind 0 and every payload emptied (a project load); copiedContent stays.
    void clear();
};

AppClipboard& appClipboard();
