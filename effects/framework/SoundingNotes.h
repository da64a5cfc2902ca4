#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The notes a MIDI effect has sent that have not been ended yet, counted per
// channel and note, so that a reset, a bypass, a removal or a transport stop
// or loop can end every one of them. Audio thread only.
class SoundingNotes
{
public:
    SoundingNotes() { counts.fill (0); }

    // Follows what the effect sent in a block.
    void track (const juce::MidiBuffer& sent) noexcept;

    // Adds a note-off for every sounding note at samplePosition and forgets them.
    void releaseAll (juce::MidiBuffer& out, int samplePosition);

    int total() const noexcept { return sounding; }
    int count (int channel, int note) const noexcept { return counts[(size_t)((channel - 1) * 128 + note)]; }
    void clear() noexcept
    {
        counts.fill (0);
        sounding = 0;
    }

private:
    std::array<std::uint8_t, 16 * 128> counts;
    int sounding = 0;
};
