/*
 * Pairs note-ons with note-offs through one first-in, first-out queue per channel and key, and
 * copies a sequence together with its links. The links are raw pointers between event holders of
 * the same sequence, so a copy has to translate them to its own holders.
 */
#include "Common/MatchedNotePairs.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace Virodad
{
namespace
{
// Note-ons still open for one channel and note, oldest first.
struct OpenNotes
{
    std::vector<juce::MidiMessageSequence::MidiEventHolder*> held;
    // Index of the oldest open note; advancing it spares shifting the vector on each pop.
    size_t first = 0;

    void push (juce::MidiMessageSequence::MidiEventHolder* holder) { held.push_back (holder); }
    juce::MidiMessageSequence::MidiEventHolder* pop()
    {
        if (first == held.size())
            return nullptr;
        auto* oldest = held[first++];
        // Once drained, the queue restarts at index 0 and reuses its storage.
        if (first == held.size())
        {
            held.clear();
            first = 0;
        }
        return oldest;
    }
};
} // namespace

void updateMatchedNotePairs (juce::MidiMessageSequence& sequence)
{
    std::array<OpenNotes, 16 * 128> open;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        auto* holder = sequence.getEventPointer (i);
        const auto& m = holder->message;
        // A damaged file can carry a note number with the top bit set: it names no key.
        if (!m.isNoteOnOrOff() || m.getNoteNumber() > 127)
            continue;

        // Channel 10, note 36 gives 9 * 128 + 36 = 1188.
        auto& notes = open[(size_t)((m.getChannel() - 1) * 128 + m.getNoteNumber())];
        if (m.isNoteOn())
        {
            holder->noteOffObject = nullptr;
            notes.push (holder);
        }
        else if (auto* on = notes.pop())
            on->noteOffObject = holder;
    }
}

juce::MidiMessageSequence copyWithNoteLinks (const juce::MidiMessageSequence& source)
{
    using Holder = juce::MidiMessageSequence::MidiEventHolder;
    juce::MidiMessageSequence copy;
    // Maps original holders to their copies. It is filled completely before linking, because a
    // note-off normally comes after its note-on.
    std::unordered_map<const Holder*, Holder*> copyOf;
    copyOf.reserve ((size_t)source.getNumEvents());
    for (const auto* holder : source)
        copyOf.emplace (holder, copy.addEvent (holder->message));
    for (const auto* holder : source)
        if (holder->noteOffObject != nullptr)
            if (const auto found = copyOf.find (holder->noteOffObject); found != copyOf.end())
                copyOf[holder]->noteOffObject = found->second;
    return copy;
}
} // namespace Virodad
