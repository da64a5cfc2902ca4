/*
 * Joins all inputs into one text and hashes it. Stored pitch edits are compared with the result,
 * so a change to the JSON format, the flag order or the separators would make existing edits stop
 * matching.
 */
#include "engine/ProcessingSignature.h"

#include <cstdint>

namespace
{
std::uint64_t fnv1a64 (const char* bytes, size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        // The unsigned cast keeps UTF-8 bytes from 0x80 up from being sign-extended into the upper
        // bits of the hash.
        h ^= (std::uint64_t) (unsigned char)bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

juce::String lowerHex (std::uint64_t v)
{
    if (v == 0)
        return "0";
    // Filled from the end, with the last element left as the terminator; 0x1f gives "1f", without
    // leading zeros.
    char digits[17] = {};
    int pos = 16;
    while (v != 0)
    {
        digits[--pos] = "0123456789abcdef"[v & 0xf];
        v >>= 4;
    }
    return juce::String (digits + pos);
}

juce::String signatureText (const juce::var& editOps, bool reverse, bool removeDc, bool reversePolarity, bool normalize,
                            const juce::String& samplePath, juce::int64 sourceSampleCount)
{
    auto flag = [] (bool b) { return b ? "1" : "0"; };
    juce::String text = juce::JSON::toString (editOps, true, 15);
    text << "|" << flag (reverse) << flag (removeDc) << flag (reversePolarity) << flag (normalize) << "|" << samplePath
         << "|" << juce::String (sourceSampleCount);
    return text;
}
} // namespace

juce::String pitchSourceSignature (const juce::var& editOps, bool reverse, bool removeDc, bool reversePolarity,
                                      bool normalize, const juce::String& samplePath, juce::int64 sourceSampleCount)
{
    const auto text =
        signatureText (editOps, reverse, removeDc, reversePolarity, normalize, samplePath, sourceSampleCount);
    return lowerHex (fnv1a64 (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
