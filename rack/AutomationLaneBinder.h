#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// Gives every knob of a panel the callbacks its "Add track automation" and
// "Add clip automation" items need: the knob's parameter id behind a prefix,
// and the track named by the provider at the time of the click. A temporary:
// the knobs keep their own copies. Message thread only.
struct AutomationLaneBinder
{
    juce::String prefix;
    std::function<int()> trackIndex;
    std::function<void (int trackIndex, const juce::String& targetId)> toggleLane;
    std::function<void (int trackIndex, const juce::String& targetId)> addClipLane;
    std::function<bool (int trackIndex)> canAddClipLane;
    std::function<bool (int trackIndex, const juce::String& targetId)> hasLane;

    // Knobs with an empty parameter id are left alone (their children are not).
    void bind (juce::Component& root) const;
};
} // namespace Virodad
