#pragma once

#include <juce_core/juce_core.h>

// Small text codecs the shell shares: follow-playhead mode names, the
// automation target ids of MIDI controllers, the toolbar volume knob's
// mapping id and the MIDI router's target keys.
namespace Virodad
{
enum FollowPlayheadMode
{
    followOff = 0,
    followPage = 1,
    followContinuous = 2
};

// 0 "Off", 2 "Continuous", anything else "Page".
juce::String followPlayheadModeName (int mode);
// "Off" and "Continuous" (any case) give 0 and 2; everything else 1.
int parseFollowPlayheadMode (const juce::String& text);
// A name the control command accepts: one of the three, in any case.
bool isFollowPlayheadModeName (const juce::String& text);

bool isMidiControllerAutomationTarget (const juce::String& id);
// Controller 1 is the mod wheel; others are clamped to 0..127.
juce::String midiControllerAutomationTarget (int controller);

inline const char* const masterVolumeMappingId = "master/volume";

// The MIDI router's target combo items: property "targetKey_<item id>" with
// "track:<id>" (kind 0) or "device:<id>" (kind 1).
juce::String routerTargetKey (int kind, const juce::String& targetId);
juce::Identifier routerTargetKeyProperty (int itemId);
} // namespace Virodad
