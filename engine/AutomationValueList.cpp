/*
 * Collects one block's automation values in a fixed array, leaving out targets the write mask
 * claims, and turns the instrument MIDI kinds into messages. Each id is parsed once when it is
 * added, so the later step switches on the stored kind and not on text. Entries point at the id
 * strings, which must outlive them.
 */
#include "engine/AutomationValueList.h"

#include <cmath>

void AutomationValueList::clear() noexcept
{
    // Old entries stay in the array; count alone says which are live.
    count = 0;
    overflow = false;
}

bool AutomationValueList::isMaskedByWriteMask (const juce::String& id) const noexcept
{
    if (writeMask == nullptr)
        return false;

    const bool hasTrackPrefix = id.startsWith ("track:");
    for (const auto& e : writeMask->entries)
    {
        if (e.trackIndex != trackIndex)
            continue;
        if (id == e.id)
            return true;
        // Compares from the seventh character on, so "track:pan" meets a mask entry "pan" without
        // building a substring.
        if (hasTrackPrefix && (id.getCharPointer() + 6).compare (e.id.getCharPointer()) == 0)
            return true;
    }
    return false;
}

void AutomationValueList::add (const juce::String& id, float value) noexcept
{
    if (isMaskedByWriteMask (id))
        return;

    if (count >= capacity)
    {
        overflow = true;
        return;
    }

    auto& e = entries[(size_t)count++];
    e.id = &id;
    e.target = parseAutomationTarget (id);
    e.value = value;
}

namespace
{
// Rounds half to even and clamps; NaN lands on the low end.
int roundedClamped (float x, int hi) noexcept
{
    const auto r = std::nearbyint (x);
    if (!(r > 0.0f))
        return 0;
    // Compared before the cast, because converting a float too large for int is undefined.
    return r >= (float)hi ? hi : (int)r;
}
} // namespace

float addAutomationMidiMessage (const AutomationValueList::Entry& entry, int midiChannel, juce::MidiBuffer& buffer)
{
    const auto v = entry.value;
    // A value of 0.5 gives 63.5, which rounds to the even 64; on the pitch wheel it gives 8191.5
    // and so 8192, the wheel's centre.
    const auto c = roundedClamped (v * 127.0f, 127);
    const auto number = juce::jlimit (0, 127, entry.target.midiNumber);

    switch (entry.target.kind)
    {
    case ParsedAutomationTarget::midiPitchWheel:
        buffer.addEvent (juce::MidiMessage::pitchWheel (midiChannel, roundedClamped (v * 16383.0f, 16383)), 0);
        return 0.0f;
    case ParsedAutomationTarget::midiModWheel:
        buffer.addEvent (juce::MidiMessage::controllerEvent (midiChannel, 1, c), 0);
        return 0.0f;
    case ParsedAutomationTarget::midiAftertouch:
        buffer.addEvent (juce::MidiMessage::channelPressureChange (midiChannel, c), 0);
        return 0.0f;
    case ParsedAutomationTarget::midiPolyAftertouch:
        buffer.addEvent (juce::MidiMessage::aftertouchChange (midiChannel, number, c), 0);
        return 0.0f;
    case ParsedAutomationTarget::midiController:
        buffer.addEvent (juce::MidiMessage::controllerEvent (midiChannel, number, c), 0);
        return 0.0f;
    default:
        return v;
    }
}
