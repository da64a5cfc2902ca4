#pragma once

#include <juce_core/juce_core.h>

// The drum voices' names and the keys of the device routing documents
// (drum machine, built-in instruments, audio router). The arrangement and
// the mixer both read these documents and neither may include the other,
// so the one table lives here.
namespace Virodad
{
// "Kick" .. "Cymbal2" for voices 0..9; any other index gives an empty string.
juce::String drumVoiceName (int voiceIndex);

namespace RoutingKeys
{
const juce::Identifier& activeScene();
const juce::Identifier& drumOutputTargets();
const juce::Identifier& drumTracks();
const juce::Identifier& enabled();
const juce::Identifier& groupOutputTargets();
const juce::Identifier& name();
const juce::Identifier& outputs();
const juce::Identifier& scene();
const juce::Identifier& targetId();
const juce::Identifier& voiceOutputTargets();
} // namespace RoutingKeys
} // namespace Virodad
