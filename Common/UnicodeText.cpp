/*
 * Wraps ICU's per-character functions for JUCE characters and strings.
 */
#include "Common/UnicodeText.h"

#include <unicode/uchar.h>

namespace Virodad
{
bool isUnicodeLetterOrDigit (juce::juce_wchar c) noexcept
{
    // Letters (general category L) and decimal digits (Nd).
    return u_isalnum ((UChar32) c) != 0;
}

juce::juce_wchar toUnicodeLowerCase (juce::juce_wchar c) noexcept
{
    return (juce::juce_wchar) u_tolower ((UChar32) c);
}

juce::String toUnicodeLowerCase (const juce::String& text)
{
    juce::String lower;
    lower.preallocateBytes (text.getNumBytesAsUTF8());
    // Steps by code point, not by byte, so multi-byte characters reach ICU whole. Each maps to
    // exactly one character, whatever its neighbours.
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        lower += toUnicodeLowerCase (*p);
    return lower;
}
} // namespace Virodad
