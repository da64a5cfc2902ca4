#pragma once

#include <juce_core/juce_core.h>

// The follow-playhead modes by name, as the settings and the control
// commands spell them.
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
} // namespace Virodad
