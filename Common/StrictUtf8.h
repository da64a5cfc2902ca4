#pragma once

// Whether bytes from outside are well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF). JUCE's own check lets
// overlong forms through, which its string code then measures unevenly, so
// outside text is tested here before it becomes, or is parsed as, a juce::String.
#include <cstddef>

namespace Virodad
{
bool isStrictUtf8 (const void* data, std::size_t size);
} // namespace Virodad
