#pragma once

#include "editors/PianoRollNotes.h"
#include "store/ContentState.h"
#include "store/DeviceSlotState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The one application clipboard every editor shares. It holds one kind of
// payload at a time, and its kind decides which paste is offered. Copied
// clips live in the state's own clip clipboard (undoable, shared with
// collaborators) and in the arrangement edit controller's copy list, so kind
// 1 carries no payload here. Message thread only.
struct AppClipboard
{
    // 0 empty, 1 track content, 2 piano-roll notes, 3 sample audio, 4 effect
    // slots, 5 MIDI-effect slots.
    int kind = 0;
    std::vector<Virodad::PianoRollNote> notes;
    double notesReference = 0.0; // the beat the copied notes are measured from
    std::vector<VirodadStore::EffectSlotState> effectSlots;
    std::vector<VirodadStore::MidiEffectSlotState> midiEffectSlots;
    // The sample editor's copied range and the rate it was recorded at.
    juce::AudioBuffer<float> audio;
    double audioSampleRate = 0.0;

    // Kind 3 with at least one channel, one sample and a rate: what a sample paste needs.
    bool hasAudio() const noexcept;
    // Kind 3: the sample editor's copy; every other payload is emptied.
    void setAudio (juce::AudioBuffer<float> copied, double sampleRate);

    // Kind 1; the notes and the audio are emptied, the slot lists stay (not
    // offered meanwhile).
    void markAsTrackContent();
    // Kind 0 and every payload emptied (a project load).
    void clearAll();
};

AppClipboard& appClipboard();
