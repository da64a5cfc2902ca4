#pragma once

// A named pattern of the kit loaded on a drums track, in the shell's pattern
// form, with the kit's row names in row order. Message thread; reads the
// engine track, keeps nothing.

#include "shell/ops/DrumPatternTexts.h"

#include <juce_core/juce_core.h>

#include <optional>

class HostAudioProcessor;

namespace Virodad
{
// None when the track has no kit engine or its kit has no pattern of that
// name (ignoring case).
std::optional<DrumPattern> findKitPattern (HostAudioProcessor& engine, int trackIndex, const juce::String& name,
                                           juce::StringArray& drumRows);
} // namespace Virodad
