#pragma once

// An integer attribute of a settings element, read strictly: used only when
// its trimmed text is digits with at most a leading minus sign; anything
// else (empty, "+5", "1-0", "abc") gives the caller's default.

#include <juce_core/juce_core.h>

namespace Virodad
{
int readStrictIntAttribute (const juce::XmlElement& element, const char* name, int fallback);
} // namespace Virodad
