#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// Character classes and case by the Unicode character database, the same
// under every process locale (the C library's wide-character functions
// follow the locale, and the C locale knows only ASCII).
bool isUnicodeLetterOrDigit (juce::juce_wchar c) noexcept;
juce::juce_wchar toUnicodeLowerCase (juce::juce_wchar c) noexcept;
juce::String toUnicodeLowerCase (const juce::String& text);
} // namespace Virodad
