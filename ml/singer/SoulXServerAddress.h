#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The address of the local singing server, process-wide under its own lock.
// Stored trimmed and without trailing "/"; empty when no server runs.
void setSoulXServerAddress (const juce::String& address);
// Only tests read it back: the runtime only stores the address.
juce::String soulXServerAddress();
} // namespace Virodad
