/*
 * Writes event records straight onto the end of a juce::MidiBuffer's byte array, in the layout its
 * iterator reads. Nothing here sorts or checks the order, so callers must supply events in time
 * order; the merge keeps it by taking the earlier head of two ordered buffers.
 */
#include "engine/midi/OrderedMidiAppend.h"

#include <cstring>
#include <limits>

namespace Virodad
{
namespace
{
constexpr int headerBytes = (int)(sizeof (juce::int32) + sizeof (juce::uint16));
}

void appendMidiInOrder (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes, int sample) noexcept
{
    if (bytes == nullptr || numBytes <= 0 || numBytes > std::numeric_limits<juce::uint16>::max())
        return;
    auto& data = buffer.data;
    const int at = data.size();
    data.insertMultiple (at, 0, headerBytes + numBytes);
    // Fetched after the insert, which may have moved the storage. A 3-byte note takes 6 + 3 = 9
    // bytes.
    auto* d = data.getRawDataPointer() + at;
    juce::writeUnaligned<juce::int32> (d, sample);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16)numBytes);
    std::memcpy (d + headerBytes, bytes, (size_t)numBytes);
}

void appendMidiInOrder (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int sample) noexcept
{
    appendMidiInOrder (buffer, message.getRawData(), message.getRawDataSize(), sample);
}

void appendAllMidiInOrder (juce::MidiBuffer& buffer, const juce::MidiBuffer& source) noexcept
{
    buffer.data.addArray (source.data);
}

void mergeMidiInOrder (const juce::MidiBuffer& first, const juce::MidiBuffer& second, juce::MidiBuffer& into) noexcept
{
    // Cleared before the sources are read, so `into` must be neither of them.
    into.clear();
    into.data.ensureStorageAllocated (first.data.size() + second.data.size());
    auto a = first.cbegin();
    auto b = second.cbegin();
    while (a != first.cend() || b != second.cend())
    {
        // `first` wins a tie: 0, 10 merged with 10, 20 gives 0, 10 (first), 10 (second), 20.
        const bool fromFirst = b == second.cend() || (a != first.cend() && (*a).samplePosition <= (*b).samplePosition);
        const auto event = fromFirst ? *a : *b;
        appendMidiInOrder (into, event.data, event.numBytes, event.samplePosition);
        if (fromFirst)
            ++a;
        else
            ++b;
    }
}
} // namespace Virodad
