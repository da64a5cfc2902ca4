#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// Preview-note requests of an engine. The message thread sets note bits with
// atomic read-modify-writes; the audio thread takes them all at the start of a
// block with `inject`. The timed preview fields are plain ints: the message
// thread writes them, the audio thread counts them down.
struct PendingNoteMask
{
    std::atomic<std::uint64_t> noteOnBits[2] {};
    std::atomic<std::uint64_t> noteOffBits[2] {};
    int timedPreviewNote = -1;
    int timedPreviewSamplesLeft = 0;

    void clear() noexcept
    {
        for (auto& w : noteOnBits)
            w.store (0);
        for (auto& w : noteOffBits)
            w.store (0);
        timedPreviewNote = -1;
        timedPreviewSamplesLeft = 0;
    }

    void noteOn (int note) noexcept
    {
        if (note < 0 || note > 127)
            return;
        noteOnBits[note >> 6].fetch_or (bitOf (note));
    }

    // A note-on and a note-off that arrive before the next block cancel out.
    void noteOff (int note) noexcept
    {
        if (note < 0 || note > 127)
            return;
        auto& word = noteOnBits[note >> 6];
        const auto bit = bitOf (note);
        auto current = word.load();
        while ((current & bit) != 0)
            if (word.compare_exchange_weak (current, current & ~bit))
                return;
        noteOffBits[note >> 6].fetch_or (bit);
    }

    // Audio thread. Returns true when a note-on was taken.
    bool inject (juce::MidiBuffer& midi, int numSamples) noexcept
    {
        std::uint64_t ons[2], offs[2];
        for (int w = 0; w < 2; ++w)
        {
            ons[w] = noteOnBits[w].exchange (0);
            offs[w] = noteOffBits[w].exchange (0);
        }
        for (int n = 0; n < 128; ++n)
            if ((offs[n >> 6] & bitOf (n)) != 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, n, (juce::uint8)0), 0);
        bool anyOn = false;
        for (int n = 0; n < 128; ++n)
            if ((ons[n >> 6] & bitOf (n)) != 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8)100), 0);
                anyOn = true;
            }
        if (timedPreviewSamplesLeft > 0)
        {
            timedPreviewSamplesLeft -= numSamples;
            if (timedPreviewSamplesLeft < 1)
            {
                if (timedPreviewNote >= 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, timedPreviewNote, (juce::uint8)0),
                                   numSamples < 2 ? 0 : numSamples - 1);
                timedPreviewSamplesLeft = 0;
            }
        }
        return anyOn;
    }

private:
    static std::uint64_t bitOf (int note) noexcept { return std::uint64_t (1) << (note & 63); }
};
