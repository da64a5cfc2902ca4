#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The identifier of a property name spelled as a literal. Each thread keeps the
// ones it has used, by the literal's address (checked against its text), so
// code writing thousands of objects does not look every name up in JUCE's
// locked global pool.
const juce::Identifier& propertyName (const char* literal);
} // namespace Virodad
