#include "Common/MatchedNotePairs.h"

#include <array>
#include <vector>

namespace Virodad
{
void updateMatchedNotePairs (juce::MidiMessageSequence& sequence)
{
    // Open note-ons per channel (16) and note (128), last in first out.
    std::array<std::vector<juce::MidiMessageSequence::MidiEventHolder*>, 16 * 128> open;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        auto* holder = sequence.getEventPointer (i);
        const auto& m = holder->message;
        // A damaged file can carry a note number with the top bit set: it names no key.
        if (!m.isNoteOnOrOff() || m.getNoteNumber() > 127)
            continue;

        auto& stack = open[(size_t)((m.getChannel() - 1) * 128 + m.getNoteNumber())];
        if (m.isNoteOn())
        {
            holder->noteOffObject = nullptr;
            stack.push_back (holder);
        }
        else if (!stack.empty())
        {
            stack.back()->noteOffObject = holder;
            stack.pop_back();
        }
    }
}
} // namespace Virodad
