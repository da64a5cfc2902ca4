#pragma once

// Collects MIDI events in any order and makes a sequence with one sort.
// juce::MidiMessageSequence::addEvent scans back from the end for its place,
// so adding thousands of unsorted notes one by one takes quadratic time.
// Events at the same time keep the order they were added in, as addEvent
// keeps them. One thread at a time.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace Virodad
{
class MidiSequenceBuilder
{
public:
    void reserve (size_t count) { events.reserve (count); }
    void add (juce::MidiMessage message) { events.push_back (std::move (message)); }
    void add (juce::MidiMessage message, double timeStamp)
    {
        message.setTimeStamp (timeStamp);
        events.push_back (std::move (message));
    }

    // Appends everything, in time order, to `sequence` (whose events all lie at or before the first added).
    void appendTo (juce::MidiMessageSequence& sequence)
    {
        std::stable_sort (events.begin(), events.end(),
                          [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); });
        for (auto& e : events)
            sequence.addEvent (std::move (e));
        events.clear();
    }

private:
    std::vector<juce::MidiMessage> events;
};
} // namespace Virodad
