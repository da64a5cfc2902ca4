/*
 * Counts, per channel and note, the note-ons sent and not yet ended, and keeps their sum in
 * sounding. track follows what goes out; releaseAll writes the note-offs still owed and brings the
 * counts back to zero.
 */
#include "effects/framework/SoundingNotes.h"

void SoundingNotes::track (const juce::MidiBuffer& sent) noexcept
{
    for (const auto meta : sent)
    {
        const auto m = meta.getMessage();
        const int c = m.getChannel();
        // Messages without a channel, such as SysEx, report 0 and would index before the table.
        if (c < 1 || c > 16)
            continue;
        // JUCE takes a note-on with velocity 0 as a note-off, so it reaches the branch below.
        if (m.isNoteOn())
        {
            auto& n = counts[(size_t)((c - 1) * 128 + m.getNoteNumber())];
            // Count and sum move together or not at all, here and below, so the sum stays exact at
            // the limits.
            if (n < 255)
            {
                ++n;
                ++sounding;
            }
        }
        else if (m.isNoteOff())
        {
            auto& n = counts[(size_t)((c - 1) * 128 + m.getNoteNumber())];
            if (n > 0)
            {
                --n;
                --sounding;
            }
        }
        else if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
        {
            // The controller goes out too and silences the channel downstream.
            for (int k = 0; k < 128; ++k)
            {
                auto& n = counts[(size_t)((c - 1) * 128 + k)];
                sounding -= n;
                n = 0;
            }
        }
    }
}

void SoundingNotes::releaseAll (juce::MidiBuffer& out, int samplePosition)
{
    if (sounding == 0)
        return;
    // A note started twice gets two note-offs.
    for (int c = 1; c <= 16; ++c)
        for (int k = 0; k < 128; ++k)
            for (auto& n = counts[(size_t)((c - 1) * 128 + k)]; n > 0; --n)
                out.addEvent (juce::MidiMessage::noteOff (c, k), samplePosition);
    sounding = 0;
}
