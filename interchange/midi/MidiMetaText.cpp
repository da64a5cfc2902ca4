/*
 * Turns a text meta event into a string by holding its declared length to the bytes the message
 * really has, then choosing between UTF-8 and Latin-1.
 */
#include "interchange/midi/MidiMetaText.h"

#include "Common/StrictUtf8.h"

#include <algorithm>

namespace Virodad
{
juce::String midiMetaEventText (const juce::MidiMessage& message)
{
    if (! message.isMetaEvent())
        return {};
    const auto* raw = message.getRawData();
    const auto* text = message.getMetaEventData();
    const auto available = static_cast<std::ptrdiff_t> (message.getRawDataSize()) - (text - raw);
    if (available <= 0)
        return {};
    // A declared length of 20 with 5 bytes left gives 5; a negative length gives 0 and so an empty
    // string.
    const auto size = static_cast<size_t> (std::min<std::ptrdiff_t> (available, std::max (0, message.getMetaEventLength())));
    if (isStrictUtf8 (text, size))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (text), static_cast<int> (size));
    juce::String latin;
    latin.preallocateBytes (size * 2);
    for (size_t i = 0; i < size; ++i)
        latin += juce::String::charToString (static_cast<juce::juce_wchar> (text[i]));
    return latin;
}
} // namespace Virodad
