#pragma once

#include "engine/AutomationTargets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace Virodad
{
// Targets the user is recording right now; playback leaves them alone.
struct AutomationWriteMask
{
    struct Entry
    {
        juce::String id;
        int trackIndex = -1;
    };

    std::vector<Entry> entries;
};
} // namespace Virodad

// The automation values gathered for one track (or the master) in one block.
// Fixed capacity, so filling it on the audio thread never allocates.
struct AutomationValueList
{
    static constexpr int capacity = 256;

    struct Entry
    {
        const juce::String* id = nullptr; // the lane's id text; the lane outlives the block
        ParsedAutomationTarget target;
        float value = 0.0f;
    };

    std::array<Entry, capacity> entries{};
    int count = 0;
    bool overflow = false;
    const Virodad::AutomationWriteMask* writeMask = nullptr;
    int trackIndex = -1;

    // Starts a new block: no entries, no overflow.
    void clear() noexcept;

    // Appends a value unless the user is writing that target on this track or
    // the list is full (then overflow is set and the value dropped).
    void add (const juce::String& id, float value) noexcept;

    bool isMaskedByWriteMask (const juce::String& id) const noexcept;
};

// For the instrument MIDI kinds (pitch wheel, mod wheel, aftertouch, poly
// aftertouch, controller) adds the message at sample 0 and returns 0;
// otherwise adds nothing and returns the entry's value. The buffer's storage
// must be reserved beforehand when called on the audio thread.
float addAutomationMidiMessage (const AutomationValueList::Entry& entry, int midiChannel, juce::MidiBuffer& buffer);
