#pragma once

#include "instruments/zezarezozo/ToneSysEx.h"

#include <juce_core/juce_core.h>

#include <utility>

namespace Virodad::ZezarEzozo
{
// The tone a new instrument starts from: one plain saw through an open
// filter, with a short release, so that the first note played sounds.
Tone initTone();
// The factory presets: "Init" only.
juce::Array<std::pair<juce::String, juce::var>> factoryPresets();
} // namespace Virodad::ZezarEzozo
