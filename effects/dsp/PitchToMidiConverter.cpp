/*
 * Tracks the pitch of each block, rounds it to the nearest MIDI note and emits events only when
 * that note changes, with `soundingNote` carrying the last one between blocks.
 */
#include "effects/dsp/PitchToMidiConverter.h"

#include <cmath>

void PitchToMidiConverter::prepare (double rate, int block) noexcept
{
    sampleRate = rate;
    blockSize = block;
    tracker.prepare (rate);
    soundingNote = -1;
    noteSounding.store (false, std::memory_order_relaxed);
    currentFrequency.store (0.0f, std::memory_order_relaxed);
    currentNote.store (-1, std::memory_order_relaxed);
}

void PitchToMidiConverter::process (const float* samples, int n, juce::MidiBuffer& midi) noexcept
{
    if (!isEnabled() || samples == nullptr || n <= 0)
        return;
    const float f = tracker.process (samples, n);
    currentFrequency.store (f, std::memory_order_relaxed);
    // 440 Hz gives 69 and 466.16 Hz gives 70; no pitch, or a note outside 0 to 127, counts as -1.
    int note = f > 0.0f ? (int)std::round (12.0 * std::log2 (f / 440.0) + 69.0) : -1;
    if (note < 0 || note > 127)
        note = -1;
    currentNote.store (note, std::memory_order_relaxed);
    if (note == soundingNote)
        return;
    // The old note ends before the new one starts; `soundingNote` must keep its old value until
    // then.
    if (noteSounding.load (std::memory_order_relaxed))
    {
        midi.addEvent (juce::MidiMessage::noteOff (midiChannel, soundingNote), 0);
        noteSounding.store (false, std::memory_order_relaxed);
    }
    if (note >= 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (midiChannel, note, (juce::uint8)velocity), 0);
        noteSounding.store (true, std::memory_order_relaxed);
    }
    soundingNote = note;
}
