#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The drum voices' names and the keys of the device routing documents
// (drum machine, built-in instruments, audio router). The arrangement and
// the mixer both read these documents and neither may include the other,
// so the one table lives here.
namespace Virodad
{
// "Kick" .. "Cymbal2" for voices 0..9; any other index gives an empty string.
juce::String drumVoiceName (int voiceIndex);

// A stored route target as an id: a whole number as it is, a fractional one
// cut to its whole part; none for what is no number or a number no 64-bit id
// can be (NaN, infinite, beyond 9e18), which a plain cast would wrap.
std::optional<juce::int64> routeTargetId (const juce::var& value);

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
