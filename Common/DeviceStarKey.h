#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The favourites key of a device, the same wherever the device is offered
// (browser, pickers, plug-in manager): kind is "effect", "instrument" or
// "midi-effect"; a built-in id ("internal-...") names the device alone, a
// hosted plug-in's path or identifier goes with its name, and a device
// without an id is known by its name.
juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id);

// The kind of the plug-in type words "Instrument", "Effect" and "MidiEffect";
// empty for any other word.
juce::String deviceStarKind (const juce::String& typeWord);
} // namespace Virodad
