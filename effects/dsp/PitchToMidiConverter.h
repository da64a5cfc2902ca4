#pragma once

#include "effects/dsp/YinPitchTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Turns the tracked pitch of a monophonic input into notes on channel 1 at
// velocity 100. Dormant: it starts disabled and nothing in the program
// enables it yet.
// Threads: prepare on the message thread while the engine is stopped;
// process on the audio thread; the three published values from any thread.
class PitchToMidiConverter
{
public:
    void prepare (double sampleRate, int blockSize) noexcept;
    // Appends this block's note changes at position 0. The caller keeps room
    // in the buffer (ensureSize), so that appending never allocates.
    void process (const float* samples, int n, juce::MidiBuffer& midi) noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    float getCurrentFrequency() const noexcept { return currentFrequency.load (std::memory_order_relaxed); }
    int getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }
    bool isNoteSounding() const noexcept { return noteSounding.load (std::memory_order_relaxed); }
    const YinPitchTracker& getTracker() const noexcept { return tracker; }

private:
    YinPitchTracker tracker;
    std::atomic<bool> enabled{false};
    std::atomic<float> currentFrequency{0.0f};
    std::atomic<int> currentNote{-1};
    std::atomic<bool> noteSounding{false};
    int midiChannel = 1;
    int velocity = 100;
    double sampleRate = 44100.0;
    int blockSize = 512;
    int soundingNote = -1;
};
