#pragma once

#include "Common/FollowPlayheadMode.h"

#include <juce_core/juce_core.h>

// Small text codecs shared by the shell, the rack and the effect editors (and,
// through the header above, the follow-playhead mode names): the automation
// target ids of MIDI controllers, the master volume controls' mapping id and
// the MIDI router's target keys.
namespace Virodad
{
// The mod wheel or "instrument:midi:cc:<0..127>": a controller whose lane
// holds steps rather than smooth points.
bool isMidiControllerAutomationTarget (const juce::String& id);
// Controller 1 is the mod wheel; others are clamped to 0..127.
juce::String midiControllerAutomationTarget (int controller);

inline const char* const masterVolumeMappingId = "master/volume";

// The MIDI router's target combo items: property "targetKey_<item id>" with
// "track:<id>" (kind 0) or "device:<id>" (kind 1).
juce::String routerTargetKey (int kind, const juce::String& targetId);
juce::Identifier routerTargetKeyProperty (int itemId);
} // namespace Virodad
