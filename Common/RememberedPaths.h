#pragma once

#include <juce_core/juce_core.h>

// Paths the hardware-synth panels remember between runs (saved in the
// settings file only when not empty). Each pair shares one lock.
namespace Virodad::DURediv
{
juce::String getLastRomDirectory();
void setLastRomDirectory (const juce::String& path);
juce::String getLastSysExFile();
void setLastSysExFile (const juce::String& path);
} // namespace Virodad::DURediv

namespace Virodad::ZezarEzozo
{
juce::String getLastProfileFile();
void setLastProfileFile (const juce::String& path);
juce::String getLastSysExFile();
void setLastSysExFile (const juce::String& path);
} // namespace Virodad::ZezarEzozo
