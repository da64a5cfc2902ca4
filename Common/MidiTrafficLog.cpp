/*
 * Turns MIDI messages into entries of plain values and text; both directions meet in record(), the
 * lock guards the list, and snapshot() hands out a copy that a reader can walk without holding it.
 */
#include "Common/MidiTrafficLog.h"

#include "Common/MidiMessageText.h"

namespace Virodad::TestHostIo
{
void MidiTrafficLog::recordInput (const juce::MidiMessage& message, const juce::String& device, int port)
{
    record ("input", device, port, message);
}

void MidiTrafficLog::recordOutput (const juce::MidiMessage& message, const juce::String& device)
{
    record ("output", device, 1, message);
}

void MidiTrafficLog::record (const juce::String& direction, const juce::String& device, int port,
                             const juce::MidiMessage& message)
{
    MidiTrafficEntry e;
    // A running counter in seconds, not clock time or the message's own stamp. It is read before
    // the lock, so entries from two threads can sit slightly out of time order.
    e.timeSeconds = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    e.direction = direction;
    e.device = device;
    e.port = juce::jmax (1, port);
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    e.status = size > 0 ? raw[0] : 0;
    e.channel = message.getChannel();
    e.data1 = size > 1 ? raw[1] : 0;
    e.data2 = size > 2 ? raw[2] : 0;
    e.description = describeMidiMessage (message);

    const juce::ScopedLock sl (lock);
    // Dropping a batch leaves 1536 entries, so the shift of the rest to the front happens once per
    // 512 appends, not on each one.
    if (entries.size() >= capacity)
        entries.erase (entries.begin(), entries.begin() + static_cast<std::ptrdiff_t> (dropCount));
    entries.push_back (std::move (e));
}

void MidiTrafficLog::clear()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
}

std::vector<MidiTrafficEntry> MidiTrafficLog::snapshot() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

MidiTrafficLog& midiTrafficLog()
{
    static MidiTrafficLog log;
    return log;
}
} // namespace Virodad::TestHostIo
