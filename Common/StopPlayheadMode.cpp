/*
 * Maps playhead modes to their stored texts and back through one table, whose index is the mode.
 */
#include "Common/StopPlayheadMode.h"

namespace Virodad
{
namespace
{
const char* const modeTexts[] = {"TwoStage", "ReturnToStart", "StayWhereStopped", "ReturnToPlayStart"};
}

int stopPlayheadModeFromText (const juce::String& text) noexcept
{
    // Mode 0 needs no comparison, as the fallback returns it anyway.
    for (int mode = 1; mode < 4; ++mode)
        if (text.equalsIgnoreCase (modeTexts[mode]))
            return mode;
    return 0;
}

juce::String stopPlayheadModeText (int mode)
{
    return modeTexts[mode >= 1 && mode <= 3 ? mode : 0];
}
} // namespace Virodad
