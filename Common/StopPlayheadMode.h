#pragma once

#include <juce_core/juce_core.h>

// What the transport does with the playhead when playback stops, as the
// settings store it under "stopPlayheadMode". Pure functions, any thread.
namespace Virodad
{
// 0 "TwoStage", 1 "ReturnToStart", 2 "StayWhereStopped", 3 "ReturnToPlayStart".
// The mode whose text equals `text` without regard to case; 0 for any other.
int stopPlayheadModeFromText (const juce::String& text) noexcept;
// The text of modes 1 to 3; "TwoStage" for any other value.
juce::String stopPlayheadModeText (int mode);
} // namespace Virodad
