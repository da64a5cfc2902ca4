#pragma once

#include "engine/Track.h"
#include "engine/render/RenderRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// A track's MIDI for one segment: live input, clip notes with sample-exact
// timing, and the two held-note tables that let stops, jumps, loop wraps
// and flushes end exactly the notes that sound. Runs on the thread that
// renders the track; allocation-free while the buffers hold their reserve.
namespace Virodad
{
// 16 channels x 128 notes of note-ons not yet matched by a note-off.
using HeldNoteTable = std::array<std::array<uint8_t, 128>, 16>;

// Bit c - 1 set when channel c holds any note.
uint16_t heldChannelsMask (const HeldNoteTable& table) noexcept;

// Note-on +1 (at most 255), note-off -1 (not below 0), all notes / sound off
// clears the channel's row; channel-less messages count on channel 1.
void updateHeldNotesFromBuffer (const juce::MidiBuffer& buffer, HeldNoteTable& table) noexcept;
void updateHeldNotesFromMessage (const juce::MidiMessage& message, HeldNoteTable& table) noexcept;

// At `sample`: a note-off for every note whose clip count exceeds its live
// count (0 without a live table), then all notes off, all sound off and reset
// all controllers on every channel whose bit in keepMask is clear.
void addHeldNoteOffs (juce::MidiBuffer& buffer, int sample, HeldNoteTable& clipTable, const HeldNoteTable* liveTable,
                      uint16_t keepMask) noexcept;

// Whether a record-armed instrument or drums track takes a message from a MIDI
// input device: every device without filters, else a filter naming the
// device with channel 0 (any) or the message's channel. The filters change
// only under the engine lock, so the render reads them as they stand.
bool acceptsDeviceMidi (const Track& track, bool armed, const juce::String& deviceName,
                        const juce::MidiMessage& message) noexcept;

// What the MIDI record ring keeps: two- and three-byte channel messages,
// except program changes and the channel-mode controllers (120 and above).
bool isRecordableChannelMessage (const juce::MidiMessage& message) noexcept;

// The beat of a sample of the segment, for the record ring.
double recordRingBeat (const BlockTransport& transport, int sample) noexcept;

// Messages of MIDI input devices (entries with `deviceName` and `message`)
// for the track: accepted ones at sample 0 into the instrument MIDI and the
// live table; a refused note-off still lowers the live table, so a note
// started before the filter changed can end. Not offline.
// True when an accepted message was a note-on (the track's MIDI-in light).
template <typename Entry>
bool collectDeviceMidi (const TrackRenderJob& job, const Entry* entries, int count) noexcept
{
    if (job.transport->offline || entries == nullptr)
        return false;
    auto& track = *job.track;
    bool noteOn = false;
    for (int i = 0; i < count; ++i)
    {
        const auto& message = entries[i].message;
        if (acceptsDeviceMidi (track, job.entry->recordArmed, entries[i].deviceName, message))
        {
            job.scratch->instrumentMidi.addEvent (message, 0);
            updateHeldNotesFromMessage (message, track.liveHeldNotes);
            noteOn = noteOn || message.isNoteOn();
        }
        else if (message.isNoteOff())
        {
            updateHeldNotesFromMessage (message, track.liveHeldNotes);
        }
    }
    return noteOn;
}

// Whether the buffer holds a note-on with a velocity above 0. Reads the raw
// bytes, so it never builds a message.
bool holdsNoteOn (const juce::MidiBuffer& buffer) noexcept;

// The first input steps: the live table of a track that takes no live input
// is cleared, and the segment's flush (stop, jump) is prepared.
void beginTrackInputMidi (const TrackRenderJob& job, bool liveTarget) noexcept;
// The engine's live MIDI into an armed or targeted track; true when it held a note-on.
bool addLiveInputMidi (const TrackRenderJob& job, const juce::MidiBuffer* liveMidi, bool liveTarget) noexcept;

// A track's input MIDI in its order: the flush, the routed MIDI the render
// adds (`addRoutedMidi`), then the live input. True when the live input held a
// note-on.
template <typename AddRoutedMidi>
bool collectTrackInputMidi (const TrackRenderJob& job, const juce::MidiBuffer* liveMidi, bool liveTarget,
                            AddRoutedMidi&& addRoutedMidi) noexcept
{
    beginTrackInputMidi (job, liveTarget);
    addRoutedMidi();
    return addLiveInputMidi (job, liveMidi, liveTarget);
}

// The note events of the track's note clips for the segment, ending at a
// loop wrap inside it, with notes chased after a jump or a notes rebuild.
void collectClipNotes (const TrackRenderJob& job, int channelOverride) noexcept;

// Ends the clip-held notes at the loop-wrap sample and remembers how, so the
// second call after the MIDI-effect chain ends the same notes.
void endClipHeldNotes (const TrackRenderJob& job, int sample) noexcept;

// Puts note-offs for the clip notes beyond the live count, and the channel
// resets outside the keep mask, at sample 0 in front of every event of
// `buffer` (built in `scratchBuffer`, then swapped).
void endHeldNotesBefore (juce::MidiBuffer& buffer, juce::MidiBuffer& scratchBuffer, HeldNoteTable& clipTable,
                         const HeldNoteTable* liveTable, uint16_t keepChannelsMask) noexcept;

// After the MIDI-effect chain: the pending flush goes in front of every other
// event; the loop-wrap note-offs are added again; the clip table follows the
// instrument's MIDI.
void finishTrackMidi (const TrackRenderJob& job) noexcept;
} // namespace Virodad
