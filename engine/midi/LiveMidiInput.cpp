/*
 * Keeps the list of live notes held down, and prepares device messages with a usable time stamp
 * and a packed 32-bit form. Each HeldNoteList method holds the list's lock for its whole run, so a
 * reader sees an update completely or not at all.
 */
#include "engine/midi/LiveMidiInput.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
void HeldNoteList::update (int32_t trackIndex, int32_t source, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        const int channel = message.getChannel();
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const HeldNoteEntry& e)
                                       { return e.trackIndex == trackIndex && e.channel == channel; }),
                       entries.end());
        return;
    }

    // A note-on with velocity 0 is a note-off by MIDI convention, and the two arguments make both
    // tests follow it.
    const bool noteOn = message.isNoteOn (false);
    if (!noteOn && !message.isNoteOff (true))
        return;

    const int note = message.getNoteNumber();
    if (note < 0 || note > 127)
        return;

    const int channel = std::clamp (message.getChannel(), 1, 16);
    // Runs for note-ons as well, so a repeated note-on leaves one entry, moved to the newest
    // place.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const HeldNoteEntry& e) {
                                       return e.trackIndex == trackIndex && e.source == source &&
                                              e.noteNumber == note && e.channel == channel;
                                   }),
                   entries.end());

    if (!noteOn)
        return;

    entries.push_back ({trackIndex, source, note, channel, std::clamp (message.getFloatVelocity(), 0.0f, 1.0f)});
    // The constructor reserves one place more than the limit, so this brief overflow does not
    // reallocate.
    if (entries.size() > maxEntries)
        entries.erase (entries.begin());
}

void HeldNoteList::read (int32_t trackIndex, int32_t highestSource, float* velocities, int32_t* channels,
                         float* velocitiesAll) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& e : entries)
    {
        if (e.trackIndex != trackIndex || e.source > highestSource || e.noteNumber < 0 || e.noteNumber > 127)
            continue;

        const auto n = (size_t)e.noteNumber;
        // Only a louder entry replaces the value, so on a tie the older entry keeps its channel.
        // The caller provides 128 elements per array and sets their starting values.
        if (velocities != nullptr && e.velocity > velocities[n])
        {
            velocities[n] = e.velocity;
            if (channels != nullptr)
                channels[n] = e.channel;
        }
        if (velocitiesAll != nullptr)
            velocitiesAll[n] = std::max (velocitiesAll[n], e.velocity);
    }
}

std::vector<HeldNoteEntry> HeldNoteList::copy() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

double deviceMidiTimestamp (const juce::MidiMessage& message, double nowSeconds) noexcept
{
    const double stamp = message.getTimeStamp();
    return std::isfinite (stamp) && stamp > 0.0 && stamp <= nowSeconds ? stamp : nowSeconds;
}

uint32_t packMidiRecordMessage (const uint8_t* bytes, int count) noexcept
{
    if (bytes == nullptr || count < 2)
        return 0;
    const uint32_t third = count >= 3 ? bytes[2] : 0u;
    // Note-on 0x90 with note 60 and velocity 100 gives 0x03643C90. The top byte is 2 or 3 for a
    // valid message, so 0 can only mean a rejected one.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | (third << 16) | ((count >= 3 ? 3u : 2u) << 24);
}
} // namespace Virodad
